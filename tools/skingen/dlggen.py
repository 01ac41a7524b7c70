#!/usr/bin/env python3
"""Writes the main window's dialog template (102) from the control-id tables.

The main window holds over a thousand controls, nearly all of them members
of a family that res/control_ids.h lists in channel, band or routing order.
Generating the template from those tables keeps the two from drifting: every
id of every table becomes exactly one control of the right class, and every
IDC_ name of res/resource.h that is not marked "// dialog:N" becomes one of
the single controls below. Positions are rough: the window's layout places
every control for the device type and DPI band at run time. Sizes are not
all rough: the connection text and the high-level mix and preset captions
are only moved, so their template sizes must hold their texts.

The input mix-level dialog (308) is generated the same way from the MIX_
tables: one template of its own, every control of it from those tables.

Usage:
    dlggen.py --controls res/control_ids.h --resource res/resource.h --out main_dialog.rc
              [--mix-out mix_dialog.rc]

Standard library only.
"""
import argparse
import re
import sys

from idtables import read_tables

# Control classes and styles. The window's edit boxes are centred, its
# sliders vertical without ticks, its buttons all owner-drawn.
BUTTON = ("Button", "BS_OWNERDRAW | WS_TABSTOP")
EDIT = ("Edit", "ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP")
# The level, master and band sliders' own thumb is given its length (across the
# track) by the window, which the trackbar takes only with a fixed length
# from creation.
TRACKBAR_FIXED = ("msctls_trackbar32", "TBS_VERT | TBS_BOTH | TBS_NOTICKS | TBS_FIXEDLENGTH | WS_TABSTOP")
COMBO = ("ComboBox", "CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP")
STATIC = ("Static", "SS_LEFT")
STATIC_CENTRE = ("Static", "SS_CENTER")
STATIC_CLICK = ("Static", "SS_LEFT | SS_NOTIFY")
# Row captions: one line, centred on the row they stand beside.
STATIC_ROW = ("Static", "SS_LEFT | SS_CENTERIMAGE")

INPUT_NAMES = ["Hi.1", "Hi.2", "Hi.3", "Hi.4", "Hi.5", "Hi.6", "AUX1", "AUX2", "Opt-L", "Opt-R",
               "BT-L", "BT-R", "Hi.7", "Hi.8", "AUX3", "AUX4", "Hi.9", "Hi.10", "Hi.11", "Hi.12"]


def strip_x(k):
    return 6 + k * 46


# Families: table -> (kind, text(index), rect(index) in dialog units).
# Two-dimensional tables get (output, input) as index.
FAMILIES = {
    "CHANNEL_BUTTON_IDS": (BUTTON, lambda k: f"CH{k + 1}", lambda k: (strip_x(k), 262, 42, 12)),
    "GAIN_EDIT_IDS": (EDIT, lambda k: "", lambda k: (strip_x(k), 276, 30, 9)),
    "LEVEL_SLIDER_IDS": (TRACKBAR_FIXED, lambda k: "", lambda k: (strip_x(k), 287, 30, 50)),
    "MUTE_BUTTON_IDS": (BUTTON, lambda k: "非静音", lambda k: (strip_x(k), 340, 12, 9)),
    "PHASE_BUTTON_IDS": (BUTTON, lambda k: "  0°", lambda k: (strip_x(k) + 14, 340, 18, 9)),
    "LINK_BUTTON_IDS": (BUTTON, lambda k: "Link", lambda k: (strip_x(k), 351, 30, 9)),
    "DELAY_LABEL_IDS": (STATIC, lambda k: "Del", lambda k: (strip_x(k), 363, 14, 7)),
    "DELAY_UNIT_BUTTON_IDS": (BUTTON, lambda k: "ms", lambda k: (strip_x(k) + 16, 362, 12, 8)),
    "DELAY_EDIT_IDS": (EDIT, lambda k: "", lambda k: (strip_x(k), 372, 30, 9)),
    "CURVE_BUTTON_IDS": (BUTTON, lambda k: f"CH{k + 1}", lambda k: (566, 16 + k * 9, 18, 7)),
    "BRIDGE_BUTTON_IDS": (BUTTON, lambda p: "BTL", lambda p: (strip_x(2 * p) + 20, 252, 50, 8)),
    "BAND_NUMBER_LABEL_IDS": (STATIC_CENTRE, lambda b: str(b + 1), lambda b: (26 + b * 17, 150, 16, 8)),
    "BAND_FREQ_EDIT_IDS": (EDIT, lambda b: "", lambda b: (26 + b * 17, 159, 16, 9)),
    "BAND_Q_EDIT_IDS": (EDIT, lambda b: "", lambda b: (26 + b * 17, 169, 16, 9)),
    "BAND_GAIN_EDIT_IDS": (EDIT, lambda b: "", lambda b: (26 + b * 17, 179, 16, 9)),
    "BAND_SLIDER_IDS": (TRACKBAR_FIXED, lambda b: "", lambda b: (26 + b * 17, 190, 16, 48)),
    "BAND_RESET_BUTTON_IDS": (BUTTON, lambda b: "", lambda b: (27 + b * 17, 240, 14, 7)),
    "ROUTING_CELL_IDS": (BUTTON, lambda oi: "",
                         lambda oi: (8 + oi[0] * 34, 16 + oi[1] * 6, 6, 6)),
    "ROUTING_LABEL_IDS": (None, lambda oi: INPUT_NAMES[oi[1]],
                          lambda oi: (15 + oi[0] * 34, 16 + oi[1] * 6, 26, 6)),
}

# Only the labels of the inputs the main window shows answer clicks: CH1 to
# CH12, inputs 0 to 13.
def routing_label_kind(oi):
    return STATIC_CLICK if oi[0] < 12 and oi[1] < 14 else STATIC


# Hidden in the template (and in the window, unless a routine shows them).
HIDDEN_FAMILIES = {"COMBO_BOX_IDS": range(0, 5)}
HIDDEN_SINGLES = {"IDC_SAVE_MODE_LABEL", "IDC_SOURCE_MODE_LABEL", "IDC_NET_STATE_ICON",
                  "IDC_LINK_TYPE_ICON", "IDC_VERSION_TEXT", "IDC_DEVICE_VERSION_TEXT",
                  "IDC_FIRMWARE_STATUS"}

# Buttons the window has always carried but never shows: no code handles
# them, so they have no names, only their ids.
NEVER_SHOWN_BUTTONS = [(1258, (500, 26, 40, 14)), (1269, (500, 44, 40, 14)), (1270, (500, 62, 40, 14)),
                       (1271, (500, 80, 40, 14)), (1272, (500, 98, 40, 14)), (1273, (500, 116, 40, 14)),
                       (1274, (500, 134, 40, 14)), (1408, (664, 76, 40, 14))]

COMBO_RECTS = [(560, 260, 40, 60), (604, 260, 40, 60), (648, 260, 40, 60), (692, 260, 40, 60),
               (736, 260, 20, 60), (620, 158, 56, 60), (620, 196, 56, 60), (686, 158, 56, 60),
               (686, 196, 56, 60), (230, 3, 60, 80)]
MODE_LABEL_RECTS = [(300, 4, 60, 8), (360, 4, 80, 8), (440, 4, 60, 8)]

# Single controls: IDC name -> (kind, text, rect).
SINGLES = {
    "IDC_HPF_FREQ": (EDIT, "", (620, 180, 56, 9)),
    "IDC_LPF_FREQ": (EDIT, "", (686, 180, 56, 9)),
    "IDC_MASTER_EDIT": (EDIT, "", (712, 40, 26, 9)),
    "IDC_MASTER_MUTE": (BUTTON, "非静音", (712, 136, 26, 10)),
    "IDC_MASTER_SLIDER": (TRACKBAR_FIXED, "", (712, 52, 26, 80)),
    "IDC_SPECTRUM": (STATIC_CLICK, "", (8, 16, 550, 128)),
    "IDC_BYPASS_EQ": (BUTTON, "Bypass EQ", (620, 76, 80, 14)),
    "IDC_EQ_MODE": (BUTTON, "PEQ", (620, 26, 80, 14)),
    "IDC_RESET_EQ": (BUTTON, "Reset EQ", (620, 51, 80, 14)),
    "IDC_SAVE_MODE_LABEL": (STATIC, "SaveMode: 1", MODE_LABEL_RECTS[0]),
    "IDC_PRESET_LABEL": (STATIC, "Default", MODE_LABEL_RECTS[1]),
    "IDC_SOURCE_MODE_LABEL": (STATIC, "SRC: ", MODE_LABEL_RECTS[2]),
    "IDC_NET_STATE_ICON": (STATIC, "", (70, 3, 16, 10)),
    "IDC_LINK_TYPE_ICON": (STATIC, "", (90, 3, 16, 10)),
    "IDC_MINIMIZE": (BUTTON, "", (715, 0, 22, 18)),
    "IDC_CLOSE": (BUTTON, "", (737, 0, 22, 18)),
    "IDC_SETUP": (BUTTON, "", (693, 0, 22, 18)),
    "IDC_VERSION_TEXT": (STATIC, "20_02_220905", (500, 4, 60, 8)),
    "IDC_DEVICE_VERSION_TEXT": (STATIC, "", (500, 12, 60, 8)),
    "IDC_FIRMWARE_STATUS": (STATIC, "", (440, 12, 60, 8)),
    "IDC_INPUT_VOL": (BUTTON, "Input Vol", (620, 100, 40, 14)),
    "IDC_PRESET_MANAGER": (BUTTON, "Preset", (664, 100, 40, 14)),
    "IDC_DELAY_CALC": (BUTTON, "Delay Calc", (620, 118, 40, 14)),
    "IDC_SUB_SETUP": (BUTTON, "Sub Setup", (664, 118, 40, 14)),
    "IDC_DELAY_GROUP": (BUTTON, "Delay Group", (664, 136, 40, 14)),
    "IDC_HIGH_MIX_CHECK": (BUTTON, "", (250, 6, 6, 6)),
    "IDC_FREQ_CAPTION": (STATIC_ROW, "Freq", (4, 159, 20, 8)),
    "IDC_ID_CAPTION": (STATIC_ROW, "ID", (4, 150, 20, 8)),
    "IDC_Q_CAPTION": (STATIC_ROW, "Q", (4, 169, 20, 8)),
    "IDC_GAIN_CAPTION": (STATIC_ROW, "Gain", (4, 179, 20, 8)),
    "IDC_SCALE_TOP": (STATIC_ROW, "15", (4, 190, 20, 8)),
    "IDC_SCALE_MIDDLE": (STATIC_ROW, "0", (4, 210, 20, 8)),
    "IDC_SCALE_BOTTOM": (STATIC_ROW, "-15", (4, 230, 20, 8)),
    "IDC_BYPASS_CAPTION": (STATIC_ROW, "Bypass", (4, 240, 20, 8)),
    "IDC_SOURCE_CAPTION": (STATIC, "SRC: ", (200, 4, 28, 8)),
    "IDC_HIGH_MIX_LABEL": (STATIC_CLICK, "Hi.Level Mixing", (258, 4, 64, 8)),
    "IDC_BTL_CAPTION": (STATIC_ROW, "BTL", (4, 252, 20, 8)),
    "IDC_LINK_CAPTION": (STATIC_ROW, "Link", (4, 351, 20, 8)),
    "IDC_CONNECTION_TEXT": (STATIC, "Disconnect", (110, 4, 50, 8)),
    "IDC_MASTER_CAPTION": (STATIC_CENTRE, "Master Volume", (700, 28, 58, 8)),
    "IDC_MODEL_NAME": (STATIC, "", (40, 4, 28, 8)),
    "IDC_HPF_TITLE": (STATIC, "Highpass Filter", (620, 148, 56, 8)),
    "IDC_LPF_TITLE": (STATIC, "Lowpass Filter", (686, 148, 56, 8)),
    "IDC_FILTER_TYPE_CAPTION": (STATIC, "Type", (600, 158, 18, 8)),
    "IDC_FILTER_FREQ_CAPTION": (STATIC, "Freq", (600, 180, 18, 8)),
    "IDC_FILTER_SLOPE_CAPTION": (STATIC, "Oct", (600, 196, 18, 8)),
    "IDC_INPUT_ROW_TITLE": (STATIC, "IN", (4, 16, 20, 8)),
}

DEFINE = re.compile(r"^#define\s+(IDC_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*(//\s*dialog:(\d+))?", re.M)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def parse_tables(path):
    return {name: rows[0] if len(rows) == 1 else rows for name, (_t, rows) in read_tables(path).items()}


# ---- The input mix-level dialog (308) -------------------------------------------
MIX_PREFIX = "MIX_"
MIX_TITLE_ID = 1738
MIX_EDIT = ("Edit", "ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP")
MIX_TRACKBAR = ("msctls_trackbar32", "TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP")
MIX_LABEL = ("Static", "SS_CENTER | SS_NOPREFIX")
MIX_TITLE = ("Static", "SS_LEFT | SS_NOPREFIX")
MIX_DEFAULT = ("Button", "BS_DEFPUSHBUTTON")
MIX_CLOSE = ("Button", "BS_OWNERDRAW | WS_TABSTOP")


def split_mix(tables):
    """(main window tables, mix dialog tables)."""
    main = {n: t for n, t in tables.items() if not n.startswith(MIX_PREFIX)}
    mix = {n: t for n, t in tables.items() if n.startswith(MIX_PREFIX)}
    return main, mix


def mix_controls(mix):
    """[(id, kind, text, rect, visible)] of template 308. Every place but the
    title's and the hidden default button's is replaced when the dialog opens;
    the row labels keep their template size, which holds the longest label."""
    need = ("MIX_EDIT_IDS", "MIX_SLIDER_IDS", "MIX_COLUMN_LABEL_IDS", "MIX_ROW_LABEL_IDS",
            "MIX_ROW_LABEL_TEMPLATE_SIZE")
    missing = [n for n in need if n not in mix]
    if missing:
        raise SystemExit("dlggen: missing " + ", ".join(missing))
    label_w, label_h = mix["MIX_ROW_LABEL_TEMPLATE_SIZE"]
    rows = mix["MIX_ROW_LABEL_IDS"]
    if any(sorted(order) != sorted(rows[0]) for order in rows):
        raise SystemExit("dlggen: the row orders of MIX_ROW_LABEL_IDS name different labels")
    out = [(MIX_TITLE_ID, MIX_TITLE, "", (10, 6, 305, 9), True),
           (1, MIX_DEFAULT, "", (10, 20, 40, 12), False),
           (2, MIX_CLOSE, "", (660, 0, 33, 21), True)]
    for o, cid in enumerate(mix["MIX_COLUMN_LABEL_IDS"]):
        out.append((cid, MIX_LABEL, "", (50 + o * 40, 28, 38, 9), True))
    for b, cid in enumerate(rows[0]):
        out.append((cid, MIX_LABEL, "", (4, 40 + b * 16, label_w, label_h), True))
    for table, kind, dx, w in (("MIX_EDIT_IDS", MIX_EDIT, 0, 16), ("MIX_SLIDER_IDS", MIX_TRACKBAR, 17, 22)):
        for o, row in enumerate(mix[table]):
            for b, cid in enumerate(row):
                out.append((cid, kind, "", (50 + o * 40 + dx, 40 + b * 16, w, 10), True))
    seen = set()
    for entry in out:
        if entry[0] in seen:
            raise SystemExit(f"dlggen: control id {entry[0]} is used twice in template 308")
        seen.add(entry[0])
    return out


def mix_template(entries):
    lines = [
        "// Generated by tools/skingen/dlggen.py from the MIX_ tables of",
        "// res/control_ids.h; do not edit. Every text comes from the string tables.",
        "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED",
        "IDD_INPUT_VOL DIALOGEX 0, 0, 700, 380",
        "STYLE DS_SETFONT | WS_POPUP | WS_SYSMENU",
        'FONT 8, "MS Shell Dlg", 400, 0, 0x1',
        "BEGIN",
    ]
    return lines + control_lines(entries) + ["END"]


def parse_singles(path):
    return {name: int(value, 0) for name, value, _m, dialog in DEFINE.findall(read(path)) if not dialog}


def rc_text(s):
    return '"' + s.replace('"', '""') + '"'


def control_lines(entries):
    lines = []
    for cid, (cls, style), text, (x, y, w, h), visible in entries:
        vis = "WS_VISIBLE" if visible else "NOT WS_VISIBLE"
        lines.append(f'    CONTROL {rc_text(text)}, {cid}, "{cls}", {style} | WS_CHILD | {vis}, {x}, {y}, {w}, {h}')
    return lines


def controls(tables, singles):
    """[(id, kind, text, rect, visible)] in template order. A single name
    whose id also lies in a table only names that control (the combo boxes);
    a single with an entry in SINGLES takes the place of its table entry (the
    mode labels)."""
    out = []
    stale = sorted(set(SINGLES) - set(singles))
    if stale:
        raise SystemExit("dlggen: not in resource.h: " + ", ".join(stale))
    for name, cid in singles.items():
        if name in SINGLES:
            kind, text, rect = SINGLES[name]
            out.append((cid, kind, text, rect, name not in HIDDEN_SINGLES))
    for cid, rect in NEVER_SHOWN_BUTTONS:
        out.append((cid, BUTTON, "", rect, False))
    placed = {entry[0] for entry in out}
    combos = set(tables.get("COMBO_BOX_IDS", []))
    for name, ids in tables.items():
        if name != "COMBO_BOX_IDS" and not isinstance(ids[0], list) and set(ids) <= combos:
            # A table of some of the combo boxes (the hidden pair boxes) names
            # controls their own table places.
            continue
        if name == "COMBO_BOX_IDS":
            for i, cid in enumerate(ids):
                out.append((cid, COMBO, "", COMBO_RECTS[i], i not in HIDDEN_FAMILIES[name]))
            continue
        if name == "MODE_LABEL_IDS":
            missing = [cid for cid in ids if cid not in placed]
            if missing:
                raise SystemExit(f"dlggen: mode labels {missing} have no IDC_ name")
            continue
        if name not in FAMILIES:
            raise SystemExit(f"dlggen: no control class for table {name}")
        kind, text, rect = FAMILIES[name]
        if isinstance(ids[0], list):
            for o, row in enumerate(ids):
                for j, cid in enumerate(row):
                    k = kind or routing_label_kind((o, j))
                    out.append((cid, k, text((o, j)), rect((o, j)), True))
        else:
            for i, cid in enumerate(ids):
                out.append((cid, kind, text(i), rect(i), True))
    seen = set()
    for entry in out:
        if entry[0] in seen:
            raise SystemExit(f"dlggen: control id {entry[0]} is used twice")
        seen.add(entry[0])
    unplaced = sorted(n for n, cid in singles.items() if cid not in seen)
    if unplaced:
        raise SystemExit("dlggen: no control class for " + ", ".join(unplaced))
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--controls", required=True)
    ap.add_argument("--resource", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--mix-out")
    args = ap.parse_args(argv)
    tables, mix = split_mix(parse_tables(args.controls))
    entries = controls(tables, parse_singles(args.resource))
    if args.mix_out:
        with open(args.mix_out, "w", encoding="utf-8") as f:
            f.write("\n".join(mix_template(mix_controls(mix))) + "\n")
    lines = [
        "// Generated by tools/skingen/dlggen.py from res/control_ids.h and",
        "// res/resource.h; do not edit.",
        "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED",
        "IDD_KESTRA_DIALOG DIALOGEX 0, 0, 759, 414",
        "STYLE DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_VISIBLE | WS_SYSMENU",
        "EXSTYLE WS_EX_APPWINDOW",
        'FONT 8, "MS Shell Dlg", 400, 0, 0x1',
        "BEGIN",
    ]
    lines += control_lines(entries)
    lines.append("END")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
