#!/usr/bin/env python3
"""An independent reader and writer of the comma texts of the picture selector's settings.

Comma text: entries separated by commas; an entry holding a blank, a control character, a comma
or a double quote (or an empty one) stands in double quotes with its inner quotes doubled; when
read, an unquoted entry ends at a comma or a blank, and blanks around entries are passed over.

  comma_text.py read INI SECTION KEY        prints one entry a line (hex of its UTF-8 bytes)
  comma_text.py write INI SECTION KEY HEX...  writes the entries (hex) as the key's value
"""
import sys


def parse(text):
    entries = []
    i, n = 0, len(text)

    def blanks(j):
        while j < n and 0 < text[j] <= 32:
            j += 1
        return j

    i = blanks(i)
    while i < n:
        if text[i] == ord('"'):
            i += 1
            entry = bytearray()
            while i < n:
                if text[i] == ord('"'):
                    if i + 1 < n and text[i + 1] == ord('"'):
                        entry.append(ord('"'))
                        i += 2
                        continue
                    i += 1
                    break
                entry.append(text[i])
                i += 1
        else:
            start = i
            while i < n and text[i] != ord(',') and not (0 < text[i] <= 32):
                i += 1
            entry = bytearray(text[start:i])
        entries.append(bytes(entry))
        i = blanks(i)
        if i < n and text[i] == ord(','):
            i += 1
            if i == n:
                entries.append(b"")
            i = blanks(i)
    return entries


def quote(entry):
    if entry == b"" or any(c <= 32 or c in b',"' for c in entry):
        return b'"' + entry.replace(b'"', b'""') + b'"'
    return entry


def ini_value(path, section, key):
    current = None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r")
            if line.startswith(b"[") and line.rstrip().endswith(b"]"):
                current = line.strip()[1:-1].decode()
            elif current is not None and current.lower() == section.lower() and b"=" in line:
                name, value = line.split(b"=", 1)
                if name.strip().decode().lower() == key.lower():
                    return value
    return None


def main():
    mode, path, section, key = sys.argv[1:5]
    if mode == "read":
        value = ini_value(path, section, key)
        if value is None:
            sys.exit(2)
        for entry in parse(value):
            print(entry.hex())
    else:
        entries = [bytes.fromhex(h) for h in sys.argv[5:]]
        text = b",".join(quote(e) for e in entries)
        with open(path, "wb") as f:
            f.write(b"[" + section.encode() + b"]\r\n" + key.encode() + b"=" + text + b"\r\n")


if __name__ == "__main__":
    main()
