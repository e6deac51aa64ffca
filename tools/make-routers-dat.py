#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds routers.dat, the router preset file, from a readable table.

    python3 tools/make-routers-dat.py data/routers.csv data/routers.dat

The table is CSV with '#' comment lines and eight columns: maker, model,
router address, telnet login name, telnet password, needs a command to enter
the shell (0 or 1), shell command, CLI prefix.

routers.dat is a file of 106-byte records without a header. Each text field is
one byte holding the number of characters used, then a fixed slot of 8-bit
characters (unused bytes are zero):

    offset  size  field
         0  1+16  maker
        17  1+16  model
        34  1+16  router address
        51  1+16  telnet login name
        68  1+16  telnet password
        85     1  needs a shell command: 0 no, anything else yes
        86   1+8  shell command
        95  1+10  CLI prefix

The program reads at most 50 records.
"""

import csv
import sys

RECORD_SIZE = 106
MAX_RECORDS = 50
TEXT_SLOTS = [("maker", 16), ("model", 16), ("address", 16), ("login name", 16), ("password", 16)]


def text_field(value, capacity, what, line):
    data = value.encode("latin-1")
    if len(data) > capacity:
        sys.exit(f"line {line}: {what} '{value}' is longer than {capacity} characters")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def record(row, line):
    if len(row) != 8:
        sys.exit(f"line {line}: expected 8 columns, found {len(row)}")
    out = b""
    for (what, capacity), value in zip(TEXT_SLOTS, row[:5]):
        out += text_field(value, capacity, what, line)
    if row[5] not in ("0", "1"):
        sys.exit(f"line {line}: the shell flag must be 0 or 1")
    out += bytes([int(row[5])])
    out += text_field(row[6], 8, "shell command", line)
    out += text_field(row[7], 10, "CLI prefix", line)
    assert len(out) == RECORD_SIZE
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    records = []
    with open(sys.argv[1], newline="", encoding="utf-8") as table:
        for line, row in enumerate(csv.reader(table), start=1):
            if not row or row[0].startswith("#"):
                continue
            records.append(record(row, line))
    if len(records) > MAX_RECORDS:
        sys.exit(f"{len(records)} presets: the program reads only {MAX_RECORDS}")
    with open(sys.argv[2], "wb") as out:
        out.write(b"".join(records))


if __name__ == "__main__":
    main()
