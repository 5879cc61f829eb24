#!/usr/bin/env python3
"""Prints every key of a settings file as "section/key=value", one a line, in file order, as
Python's configparser reads it (keys keep their case)."""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str
parser.read(sys.argv[1], encoding="latin-1")
for section in parser.sections():
    for key, value in parser.items(section):
        print(f"{section}/{key}={value}")
