#!/usr/bin/env python3
"""Finds the response graph and the curve buttons in a picture of the main
window (binary PPM), from what the window paints: the plot's solid frame and
the graph's background. Prints shell assignments in window pixels:
plot_left, plot_right, plot_top (the +15 dB line), plot_bottom, px5db,
zero_db_y, button_x (centre of the curve-button column) and button_y
(centres of its buttons, top to bottom, the
lowest one perhaps left out). Exits 1 when the picture holds no
graph."""
import sys

FRAME = (44, 99, 56)
BACKGROUND = (26, 24, 24)


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("find_graph: not a binary 8-bit PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def main():
    w, h, pixels = read_ppm(sys.argv[1])

    def px(x, y):
        i = 3 * (y * w + x)
        return tuple(pixels[i:i + 3])

    def count(points):
        return sum(p == FRAME for p in points)

    # The +15 dB line and the bottom edge: the rows mostly of the frame's
    # colour (the dotted grid lines start on the bottom edge).
    rows = [y for y in range(h) if count(px(x, y) for x in range(w)) >= w // 3]
    if len(rows) < 2:
        sys.exit("find_graph: no plot frame in the picture")
    top, bottom = min(rows), max(rows)
    # 20 Hz and 20 kHz: the columns of the frame between them.
    cols = [x for x in range(w) if count(px(x, y) for y in range(top, bottom + 1)) >= (bottom - top) * 2 // 3]
    if len(cols) < 2:
        sys.exit("find_graph: no plot edges in the picture")
    left, right = min(cols), max(cols)
    if (bottom - top) % 6:
        sys.exit("find_graph: the gain lines are not evenly spaced")
    px5db = (bottom - top) // 6

    # The graph ends where its background does; the curve buttons stand in
    # the panel to its right, each a run of rows that differ from the panel.
    y = top + px5db // 2
    x = right + 1
    while x < w and px(x, y) == BACKGROUND:
        x += 1
    fill = px(x + 1, y)
    column = None
    for bx in range(x + 1, min(w, x + 120)):
        if sum(px(bx, yy) != fill for yy in range(top, bottom)) > (bottom - top) // 2:
            column = bx
            break
    if column is None:
        sys.exit("find_graph: no curve buttons beside the graph")
    # The buttons' runs, from the graph's own top edge down (the lowest may
    # run on into the panel's frame and is not told).
    graph_top = top
    while graph_top > 0 and px(right + 2, graph_top - 1) == BACKGROUND:
        graph_top -= 1
    probe = column + 3
    buttons, start = [], None
    for yy in range(graph_top, h):
        inside = px(probe, yy) != fill
        if inside and start is None:
            start = yy
        if not inside and start is not None:
            if yy - start >= 5:
                buttons.append((start + yy - 1) // 2)
            start = None
        if len(buttons) == 16:
            break
    if len(buttons) < 3:
        sys.exit("find_graph: fewer than three curve buttons beside the graph")
    right_edge = probe
    while right_edge < w and px(right_edge, buttons[0]) != fill:
        right_edge += 1

    print(f"plot_left={left} plot_right={right} plot_top={top} plot_bottom={bottom}")
    print(f"px5db={px5db} zero_db_y={bottom - 3 * px5db}")
    print(f"button_x={(column + right_edge) // 2} button_y=({' '.join(map(str, buttons))})")


main()
