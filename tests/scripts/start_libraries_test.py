#!/usr/bin/env python3
"""The program loads the display, font, printing and TIFF libraries when it first uses them, not at
start: none of them (nor what they bring) is among the libraries the dynamic loader maps before main.

    start_libraries_test.py PROGRAM...
"""
import subprocess
import sys

LOADED_WHEN_USED = ("libX11.so", "libXext.so", "libXinerama.so", "libxcb.so", "libfreetype.so",
                    "libfontconfig.so", "libcups.so", "libcairo.so", "libtiff.so")


def main() -> int:
    failures = 0
    for program in sys.argv[1:]:
        listing = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
        names = [line.split()[0] for line in listing.splitlines() if line.strip()]
        early = [n for n in names if n.startswith(LOADED_WHEN_USED)]
        if early:
            print(f"{program} loads at start: {', '.join(early)}")
            failures += 1
        elif not any(n.startswith("libc.so") for n in names):
            print(f"{program}: ldd listed no libraries:\n{listing}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
