#!/usr/bin/python3
"""Reads an .xlsx with openpyxl and checks that its cells hold the figures they show:
every number cell must be the double nearest to the text its number format shows
(a cell shown as 0.558 under "0.000" must equal float("0.558")), and no text cell may
be a figure padded with blanks. Prints one line per cell that fails:
   number <sheet> <cell> <value> <shown>
   padded <sheet> <cell> <text>
then "numbers <count>".
"""
import re
import sys

import openpyxl

FIGURE = re.compile(r"^[+-]?(0|[1-9][0-9]*)(\.[0-9]+)?$")

wb = openpyxl.load_workbook(sys.argv[1])
count = 0
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if isinstance(v, (int, float)) and not isinstance(v, bool):
                count += 1
                positive = c.number_format.split(";")[0]
                decimals = len(positive.split(".")[1]) if "." in positive else 0
                shown = f"{float(v):.{decimals}f}"
                if float(shown) != float(v):
                    print("number", ws.title, c.coordinate, repr(float(v)), shown)
            elif isinstance(v, str):
                figure = v.strip(" ")
                negative_zero = figure.startswith("-") and FIGURE.match(figure) and float(figure) == 0
                if figure != v and FIGURE.match(figure) and not negative_zero:
                    print("padded", ws.title, c.coordinate, repr(v))
print("numbers", count)
