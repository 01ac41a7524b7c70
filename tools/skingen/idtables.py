"""Reads the id tables of res/*.h (shared by skingen.py and dlggen.py).

The headers keep every table in the shape
    inline constexpr <type> NAME = {...};
with one brace group per row; that shape is all this reads.
"""
import re

TABLE = re.compile(r"inline\s+constexpr\s+(.+?)\s+(\w+)\s*=\s*(\{.*?\})\s*;", re.S)


def read_tables(path):
    """{name: (type, rows)}: rows is a list of int lists, one per innermost
    brace group (a one-dimensional table has one row)."""
    with open(path, encoding="utf-8") as f:
        src = re.sub(r"//[^\n]*", "", f.read())
    tables = {}
    for ctype, name, init in TABLE.findall(src):
        rows = [[int(v) for v in re.findall(r"\b\d+\b", r)] for r in re.findall(r"\{([^{}]*)\}", init)]
        tables[name] = (" ".join(ctype.split()), rows)
    if not tables:
        raise SystemExit(f"{path}: no id tables found")
    return tables
