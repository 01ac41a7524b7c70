#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: real frames of both links."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
VERSION = b"KSG__1220905_0"


def s8(b):
    return sum(b) & 0xFF


def serial(start, payload):
    return bytes([start, len(payload)]) + payload + bytes([s8(payload)])


def report(payload):
    r = bytes([0, len(payload)]) + payload + bytes([s8(payload)])
    return r + bytes(65 - len(r))


def fw_frame(n, data):
    p = bytes([0xFD, n >> 8, n & 0xFF]) + data + bytes([0xFF] * (512 - len(data)))
    return bytes([0x5A, 0xFF]) + p + bytes([s8(p)])


INFO = bytes([1, 2, 0]) + VERSION + bytes([1, 0, 0, 0x03, 0x3D, 0x00, 0x09])
CHUNK = bytes([4, 0]) + bytes(range(32))
LAST_CHUNK = bytes([4, 98]) + bytes(range(27))
CHUNK2 = bytes([14, 0]) + bytes(range(56))
GROUP = bytes([19, 0]) + bytes(36)
NAME = bytes([13, 6]) + b"Late" + bytes(16)
CHANNEL = bytes([15, 3]) + b"Sub" + bytes(17)
BACKUP = bytes([17, 0, 0]) + bytes(range(32))
ACK = bytes([18, 5, 0])
FW_REQ = bytes([0xFF, 0, 1])
FW_DONE = bytes([0xFF, 0xFF, 0xFF])

COMMANDS = [
    bytes([1, 2]), bytes([0x0F, 99, 0xFF]), bytes([0x13]), bytes([0x1A]),
    bytes([0x11, 0, 0, 4, 1, 2, 3, 4]), bytes([0x16, 1, 0x50, 5, 9, 9, 9, 9, 9]),
    bytes([0x1E, 0, 0, 36]) + bytes(36), bytes([0x12, 2]) + b"Club" + bytes(16), bytes([0x0D, 2]),
    bytes([0x19, 3]) + b"Sub" + bytes(17), bytes([0x1B, 0x12, 0]), bytes([0x1C, 1, 0]) + bytes(32),
    bytes([0x10, 3]), bytes([0x1D, 0xA7]), bytes([0x1F, 3, 0x3D, 0]), bytes([0x20, 5]), bytes([0x17]),
]


def write(name, seeds):
    folder = os.path.join(HERE, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, "seed%02d" % i), "wb") as f:
            f.write(data)


def records(route, payloads):
    return b"".join(bytes([route, len(p)]) + p for p in payloads)


write("tcp_parser", [
    bytes([0xA5, 2, 1, 2, 3]),
    serial(0xA5, INFO) + serial(0xA5, CHUNK),
    b"\x00\x13" + serial(0xA5, LAST_CHUNK) + bytes([0xA5, 0x3F]) + serial(0xA5, CHUNK2),
    serial(0x5A, bytes([1, 2])) + serial(0x5A, bytes([0x0F, 99, 0xFF])),
    fw_frame(0, bytes(range(200))),
])
write("hid_report", [report(INFO), report(CHUNK2), report(bytes([1, 2]))[:4] + b"\x04" + bytes(60)])
write("dispatcher", [
    b"\x00" + records(0, [INFO, CHUNK, LAST_CHUNK, CHUNK2, GROUP, NAME, CHANNEL]),
    b"\x02" + records(1, [INFO, CHUNK, CHUNK2, GROUP]),
    b"\x00" + records(2, [serial(0xA5, INFO), serial(0xA5, CHUNK), serial(0xA5, NAME)]),
    b"\x01" + records(6, [bytes([0xFE]), bytes([0xFF, 0, 0]), FW_REQ, bytes([0xFF, 0, 2]), FW_DONE]),
    b"\x03" + records(1, [bytes([0xFE]), bytes([0xFF, 0, 0]), FW_REQ, FW_DONE]),
    b"\x00" + records(0, [INFO, BACKUP, bytes([17, 1, 0]) + bytes(32), ACK]),
])
write("emulator", [
    b"\x08" + b"".join(serial(0x5A, c) for c in COMMANDS),
    b"\x09" + b"".join(report(c) for c in COMMANDS),
    b"\x08" + serial(0x5A, bytes([0x18, 0])),
    b"\x18" + serial(0x5A, bytes([0xFC])) + fw_frame(0, bytes(range(100))) + serial(0x5A, bytes([0xFE, s8(bytes(range(100)))])) + serial(0x5A, bytes([0xFF])),
    b"\x11" + report(bytes([0xFC])) + report(bytes([0xFD, 0, 0]) + bytes(range(56))) + report(bytes([0xFE, s8(bytes(range(56)))])),
])


def utf16_lines(lines, nul=True):
    return "".join(l + "\r\n" for l in lines).encode("utf-16-le") + (b"\0\0" if nul else b"")


BASES = [14 + 99 * c for c in range(6)] + [610, 711] + [957 + 101 * c for c in range(4)] + [1443 + 101 * c for c in range(4)]
Q_LINES = {b + 62 + k for b in BASES for k in range(31)}
PRESET = ["2"] + ["4.320000" if n in Q_LINES else str(n % 61) for n in range(1, 1991)]
write("preset_text", [
    utf16_lines(PRESET),
    utf16_lines(PRESET[:40], nul=False),
    utf16_lines(["2", "849", " -1", "1241", "nan", "2147483648"]),
    "\ufeff".encode("utf-16-le") + utf16_lines(PRESET[:5]),
])
write("all_presets_check", [
    b"\x00" + utf16_lines(["2", "16706"] + [str(i & 0xFF) for i in range(32 * 522)]),
    b"\x01" + utf16_lines(["2", "21698"] + [str(i & 0xFF) for i in range(32 * 3)]),
    b"\x02" + utf16_lines(["2", "22594", "256"]),
])

# Language file places: flags of C:, D: and the working folder, the selection,
# the system language, then each file's length and bytes.
write("language_file", [
    bytes([1, 0, 0, 3, 0x09, 0x04, 2, 0x07, 0x04, 0, 0]),
    bytes([3, 1, 1, 0, 0x07, 0x04, 2, 0x04, 0x08, 1, 0x0C, 2, 0x10, 0x04]),
    bytes([5, 4, 1, 2, 0x10, 0x04, 3, 0x09, 0x04, 0xFF, 0, 2, 0x0C, 0x04]),
])
