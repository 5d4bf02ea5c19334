#!/usr/bin/env python3
"""Writes the sample project of the HVAC application stand-in: data/sample/sample.epj and its
two drawings ground.dxf and upper.dxf (ASCII DXF, parts as extended data of the application
ZENTIVO). Run from anywhere; the files are committed, so this only needs running after a change.

With --parts N --out FOLDER it writes a large project of the same structure into FOLDER instead:
the sample with N more return pipes of HS1 chained on from the radiator 10B on the ground floor,
so that the network the command walks holds every one of them (the benchmarks' projects).
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "sample")

PROJECT = """<?xml version="1.0" encoding="windows-1252"?>
<!-- Sample project: a small building with a boiler room on the ground floor. -->
<ZentivoProject Version="1" Name="Sample building">
  <Floors>
    <Floor ID="0" Name="Ground floor" Position="0 0 0"/>
    <Floor ID="1" Name="First floor" Position="0 0 3000"/>
    <Floor ID="2" Name="Second floor" Position="0 0 6000"/>
  </Floors>
  <Heating>
    <TransferMedia ID="W" Name="Water"/>
    <TransferMedia ID="EG30" Name="Ethylene glycol 30%"/>
    <System ID="1" Name="Radiators" UserCode="H1" LiquidID="W" TempSupply="70" TempReturn="50"
            SupplyTypeID="20" ReturnTypeID="21"/>
    <System ID="2" Name="Air heater" UserCode="H2" LiquidID="EG30" TempSupply="55" TempReturn="45"
            SupplyTypeID="20" ReturnTypeID="21"/>
  </Heating>
  <Cooling>
    <System ID="3" Name="Fan coils" UserCode="K1" LiquidID="W" TempSupply="6" TempReturn="12"
            SupplyTypeID="30" ReturnTypeID="31"/>
  </Cooling>
  <Products>
    <QPDClass Name="hOtherComponentType">
      <Part Usercode="VORN1" ProductFamilyKey="VESSEL" ProductKey="VORN-18"/>
      <Part Usercode="VORN3" ProductFamilyKey="VESSEL" ProductKey="VORN-25"/>
      <Part Usercode="vorn2" ProductFamilyKey="DEAERATOR"/>
    </QPDClass>
  </Products>
  <Drawings>
    <Drawing File="ground.dxf" FloorID="0" FloorPosition="0 0 0"/>
    <Drawing File="upper.dxf" FloorID="1" FloorPosition="0 0 0"/>
  </Drawings>
</ZentivoProject>
"""


def pipe(h, a, b, system, side, d, conns):
    return ("LINE", h, [a, b], dict(TYPE=68, SYSTEM=system, SIDE=side, DIAMETER=d, CONNECTIONS=conns))


def part(h, at, type_, system=None, side=None, litres=None, package=None, conns=None, node=None):
    data = dict(TYPE=type_)
    if system: data["SYSTEM"] = system
    if side: data["SIDE"] = side
    if litres is not None: data["CONTENT"] = litres
    if package: data["PACKAGE"] = package
    if conns: data["CONNECTIONS"] = conns
    if node: data["NODE"] = node
    return ("POINT" if type_ in (90, 99) else "CIRCLE", h, [at], data)


# System ids are whole numbers, as the application numbers its systems: 1 is HS1 (radiators),
# 2 is HS2 (air heater), 3 is CS1 (fan coils).
HS1, HS2, CS1 = "1", "2", "3"

GROUND = [
    # HS1: boiler package (boiler and its untyped fitting), supply up to the first floor.
    part("100", (1000, 1000, 300), 92, HS1, "SUPPLY", litres=25.0, package="PKB", conns=["101", "105"]),
    part("10A", (1000, 1000, 500), 90, HS1, "SUPPLY", package="PKB"),
    pipe("101", (1000, 1000, 500), (5000, 1000, 500), HS1, "SUPPLY", 20.0, ["100", "102"]),
    part("102", (5000, 1000, 500), 69, HS1, "SUPPLY", conns=["101", "103"]),
    pipe("103", (5000, 1000, 500), (5000, 1000, 3000), HS1, "SUPPLY", 20.0, ["102", "110"]),
    part("110", (5000, 1000, 3000), 99, HS1, "SUPPLY", conns=["103"], node=("upper.dxf", "210")),
    # HS1 return from the first floor, with a radiator on a branch.
    part("111", (5200, 1000, 3000), 99, HS1, "RETURN", conns=["104"], node=("upper.dxf", "211")),
    pipe("104", (5200, 1000, 3000), (5200, 1000, 300), HS1, "RETURN", 20.0, ["111", "106"]),
    part("106", (5200, 1000, 300), 69, HS1, "RETURN", conns=["104", "107"]),
    pipe("107", (5200, 1000, 300), (3000, 1000, 300), HS1, "RETURN", 20.0, ["106", "108"]),
    part("108", (3000, 1000, 300), 82, HS1, "RETURN", conns=["107", "105", "109"]),
    pipe("105", (3000, 1000, 300), (1000, 1000, 300), HS1, "RETURN", 20.0, ["108", "100"]),
    pipe("109", (3000, 1000, 300), (3000, 3000, 300), HS1, "RETURN", 15.0, ["108", "10B"]),
    part("10B", (3000, 3000, 300), 93, HS1, "RETURN", litres=10.0, conns=["109", "0"]),
    # HS2 (glycol): heat exchanger package at 500, up to an air heater under the ceiling and back.
    part("120", (8000, 250, 500), 92, HS2, "SUPPLY", litres=3.0, package="PKH", conns=["121", "127"]),
    part("12A", (8000, 250, 500), 90, HS2, "SUPPLY", package="PKH"),
    pipe("121", (8000, 0, 500), (8000, 0, 2500), HS2, "SUPPLY", 25.0, ["120", "124"]),
    part("124", (8000, 0, 2500), 69, HS2, "SUPPLY", conns=["121", "125"]),
    pipe("125", (8000, 0, 2500), (12000, 0, 2500), HS2, "SUPPLY", 25.0, ["124", "123"]),
    part("123", (12000, 250, 2500), 91, HS2, "SUPPLY", litres=5.0, conns=["125", "122"]),
    pipe("122", (12000, 500, 2500), (8000, 500, 2500), HS2, "RETURN", 25.0, ["123", "126"]),
    part("126", (8000, 500, 2500), 69, HS2, "RETURN", conns=["122", "127"]),
    pipe("127", (8000, 500, 2500), (8000, 500, 500), HS2, "RETURN", 25.0, ["126", "120"]),
]

UPPER = [
    # HS1 on the first floor: the two nodes back to the ground floor, a riser to 2400 and a
    # high-level radiator.
    part("210", (5000, 1000, 0), 99, HS1, "SUPPLY", conns=["201"], node=("ground.dxf", "110")),
    part("211", (5200, 1000, 0), 99, HS1, "RETURN", conns=["206"], node=("ground.dxf", "111")),
    pipe("201", (5000, 1000, 0), (5000, 1000, 2400), HS1, "SUPPLY", 16.0, ["210", "204"]),
    part("204", (5000, 1000, 2400), 69, HS1, "SUPPLY", conns=["201", "205"]),
    pipe("205", (5000, 1000, 2400), (5000, 4000, 2400), HS1, "SUPPLY", 16.0, ["204", "203"]),
    part("203", (5100, 4000, 2400), 93, HS1, "RETURN", litres=15.0, conns=["205", "202"]),
    pipe("202", (5200, 4000, 2400), (5200, 4000, 0), HS1, "RETURN", 16.0, ["203", "207"]),
    part("207", (5200, 4000, 0), 69, HS1, "RETURN", conns=["202", "206"]),
    pipe("206", (5200, 4000, 0), (5200, 1000, 0), HS1, "RETURN", 16.0, ["207", "211"]),
    # CS1: a fan coil loop under the ceiling.
    pipe("220", (0, 8000, 2700), (6000, 8000, 2700), CS1, "SUPPLY", 20.0, ["0", "222"]),
    pipe("221", (6000, 8200, 2700), (0, 8200, 2700), CS1, "RETURN", 20.0, ["222", "0"]),
    part("222", (6000, 8100, 2700), 91, CS1, "SUPPLY", litres=2.0, conns=["220", "221"]),
]


def num(v):
    return repr(float(v))


def xdata(data):
    out = ["1001", "ZENTIVO"]
    for key in ("TYPE", "SYSTEM", "SIDE", "DIAMETER", "CONTENT", "PACKAGE", "CONNECTIONS", "NODE"):
        if key not in data:
            continue
        v = data[key]
        out += ["1000", key]
        if key == "TYPE":
            out += ["1070", str(v)]
        elif key in ("DIAMETER", "CONTENT"):
            out += ["1040", num(v)]
        elif key == "CONNECTIONS":
            out += ["1002", "{"] + sum((["1005", h] for h in v), []) + ["1002", "}"]
        elif key == "NODE":
            out += ["1002", "{", "1000", v[0], "1005", v[1], "1002", "}"]
        else:
            out += ["1000", v]
    return out


def entity(kind, h, points, data):
    out = ["0", kind, "5", h, "330", "1F", "100", "AcDbEntity", "8", "0"]
    if kind == "LINE":
        (a, b) = points
        out += ["100", "AcDbLine", "10", num(a[0]), "20", num(a[1]), "30", num(a[2]),
                "11", num(b[0]), "21", num(b[1]), "31", num(b[2])]
    elif kind == "CIRCLE":
        (a,) = points
        out += ["100", "AcDbCircle", "10", num(a[0]), "20", num(a[1]), "30", num(a[2]), "40", "100.0"]
    else:
        (a,) = points
        out += ["100", "AcDbPoint", "10", num(a[0]), "20", num(a[1]), "30", num(a[2])]
    return out + xdata(data)


def drawing(entities, seed="300"):
    g = ["0", "SECTION", "2", "HEADER",
         "9", "$ACADVER", "1", "AC1015", "9", "$DWGCODEPAGE", "3", "ANSI_1252",
         "9", "$INSUNITS", "70", "4", "9", "$HANDSEED", "5", seed,
         "9", "$PROJECTNAME", "1", "sample.epj", "0", "ENDSEC",
         "0", "SECTION", "2", "TABLES",
         "0", "TABLE", "2", "LAYER", "5", "2", "330", "0", "100", "AcDbSymbolTable", "70", "1",
         "0", "LAYER", "5", "10", "330", "2", "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord",
         "2", "0", "70", "0", "62", "7", "6", "Continuous", "0", "ENDTAB",
         "0", "TABLE", "2", "APPID", "5", "9", "330", "0", "100", "AcDbSymbolTable", "70", "2",
         "0", "APPID", "5", "12", "330", "9", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord",
         "2", "ACAD", "70", "0",
         "0", "APPID", "5", "13", "330", "9", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord",
         "2", "ZENTIVO", "70", "0", "0", "ENDTAB",
         "0", "TABLE", "2", "BLOCK_RECORD", "5", "1", "330", "0", "100", "AcDbSymbolTable", "70", "2",
         "0", "BLOCK_RECORD", "5", "1F", "330", "1", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
         "2", "*Model_Space",
         "0", "BLOCK_RECORD", "5", "1B", "330", "1", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
         "2", "*Paper_Space", "0", "ENDTAB", "0", "ENDSEC",
         "0", "SECTION", "2", "BLOCKS",
         "0", "BLOCK", "5", "20", "330", "1F", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockBegin",
         "2", "*Model_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0", "3", "*Model_Space", "1", "",
         "0", "ENDBLK", "5", "21", "330", "1F", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockEnd",
         "0", "BLOCK", "5", "1C", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockBegin",
         "2", "*Paper_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0", "3", "*Paper_Space", "1", "",
         "0", "ENDBLK", "5", "1D", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockEnd",
         "0", "ENDSEC",
         "0", "SECTION", "2", "ENTITIES"]
    head = "\r\n".join(g) + "\r\n"
    g = []
    for e in entities:
        g += entity(*e)
    g += ["0", "ENDSEC", "0", "SECTION", "2", "OBJECTS",
          "0", "DICTIONARY", "5", "C", "330", "0", "100", "AcDbDictionary", "281", "1", "3", "ACAD_GROUP", "350", "D",
          "0", "DICTIONARY", "5", "D", "330", "C", "100", "AcDbDictionary", "281", "1",
          "0", "ENDSEC", "0", "EOF"]
    return head, "\r\n".join(g) + "\r\n"


def write_drawing(path, entities, extra=None, seed="300"):
    """The drawing's file; `extra` gives more entities' group lists after those named, written
    as they come so that a large drawing is never held whole."""
    head, tail = drawing(entities, seed)
    end = tail.index("0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nOBJECTS")
    with open(path, "w", newline="", encoding="cp1252") as f:
        f.write(head)
        f.write(tail[:end])
        for chunk in extra or ():
            f.write("\r\n".join(chunk) + "\r\n")
        f.write(tail[end:])


# The chained pipes of a large project: 100 mm each, 15 mm, on a serpentine of rows of 1,000 at
# the radiator's level, so that the drawing's extents grow with the square root of the parts.
FIRST_CHAINED = 0x1000
ROW = 1000


def chained_point(i):
    row, col = divmod(i, ROW)
    if row % 2:
        col = ROW - 1 - col
    return (3000 + col * 100.0, 3000 + (row + 1) * 100.0, 300.0)


def chained_pipes(n, batch=10000):
    """Group lists of the n chained pipes, a batch at a time: pipe k joins k-1 (the radiator for
    the first) and k+1 (an open end, "0", for the last)."""
    handle = lambda k: format(FIRST_CHAINED + k, "X")
    prev = "10B"
    for start in range(0, n, batch):
        g = []
        for k in range(start, min(n, start + batch)):
            a = (3000.0, 3000.0, 300.0) if k == 0 else chained_point(k - 1)
            nxt = handle(k + 1) if k + 1 < n else "0"
            g += entity(*pipe(handle(k), a, chained_point(k), HS1, "RETURN", 15.0, [prev, nxt]))
            prev = handle(k)
        yield g


def large_project(out, n):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "sample.epj"), "w", newline="\r\n", encoding="cp1252") as f:
        f.write(PROJECT.replace('Name="Sample building"', f'Name="Generated building of {n} more pipes"'))
    ground = [e if e[1] != "10B" else part("10B", (3000, 3000, 300), 93, HS1, "RETURN", litres=10.0,
                                               conns=["109", format(FIRST_CHAINED, "X") if n else "0"])
              for e in GROUND]
    write_drawing(os.path.join(out, "ground.dxf"), ground, chained_pipes(n), format(FIRST_CHAINED + n + 0x100, "X"))
    write_drawing(os.path.join(out, "upper.dxf"), UPPER)
    return 0


def volume(systems):
    """Water per system over both drawings, mm3 (the figures data/sample/README.md works by hand)."""
    total = {}
    for kind, h, pts, data in GROUND + UPPER:
        s = data.get("SYSTEM")
        if not s:
            continue
        v = data.get("CONTENT", 0.0) * 1e6
        if kind == "LINE":
            (a, b) = pts
            v += math.dist(a, b) * math.pi * (data["DIAMETER"] / 2) ** 2
        total[s] = total.get(s, 0.0) + v
    return total


def main():
    args = argparse.ArgumentParser(description="Writes the sample project, or a large one like it.")
    args.add_argument("--parts", type=int, help="write a project of the sample and this many more pipes")
    args.add_argument("--out", help="the folder of the large project (needed with --parts)")
    options = args.parse_args()
    if options.parts is not None:
        if options.parts < 0 or not options.out:
            args.error("--parts needs a count of 0 or more and --out FOLDER")
        return large_project(options.out, options.parts)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "sample.epj"), "w", newline="\r\n", encoding="cp1252") as f:
        f.write(PROJECT)
    for name, entities in (("ground.dxf", GROUND), ("upper.dxf", UPPER)):
        write_drawing(os.path.join(OUT, name), entities)
    for s, v in sorted(volume(None).items()):
        print(f"{s}: {v:.1f} mm3 = {v / 1e6:.4f} l")
    return 0


if __name__ == "__main__":
    sys.exit(main())
