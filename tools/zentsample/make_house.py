#!/usr/bin/env python3
"""Writes the house project for people to try: data/house/house.epj and its drawing house.dxf
(ASCII DXF, parts as extended data of the application ZENTIVO), a two-storey house (floors at 0
and 2800 mm) with a boiler room, a two-pipe radiator network and a small underfloor circuit.
Prints the figures that data/house/README.md works out, so a change shows there. Run from
anywhere; the files are committed, so this only needs running after a change.

The network is built from nodes and pipes: a node where two pipes meet at an angle becomes an
elbow, where three meet a tee; components (boiler, pump, safety valve, valves, radiators,
manifold) are block references at their nodes.
"""
import math
import os
import sys

from make_sample import num, xdata  # the same numbers and extended data as the sample's

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "house")

HS1, HS2 = "1", "2"
UPPER = 2800  # the upper floor's level

PROJECT = """<?xml version="1.0" encoding="windows-1252"?>
<!-- A two-storey house: boiler room on the ground floor, radiators on both floors, underfloor
     heating in the ground floor's bathroom. One drawing holds both storeys. -->
<ZentivoProject Version="1" Name="House Lindenweg 7">
  <Floors>
    <Floor ID="0" Name="Ground floor" Position="0 0 0"/>
    <Floor ID="1" Name="Upper floor" Position="0 0 2800"/>
  </Floors>
  <Heating>
    <TransferMedia ID="W" Name="Water"/>
    <System ID="1" Name="Radiators" UserCode="H1" LiquidID="W" TempSupply="70" TempReturn="55"
            SupplyTypeID="20" ReturnTypeID="21"/>
    <System ID="2" Name="Underfloor bathroom" UserCode="H2" LiquidID="W" TempSupply="40" TempReturn="32"
            SupplyTypeID="20" ReturnTypeID="21"/>
  </Heating>
  <Products>
    <QPDClass Name="hOtherComponentType"/>
  </Products>
  <Drawings>
    <Drawing File="house.dxf" FloorID="0" FloorPosition="0 0 0"/>
  </Drawings>
</ZentivoProject>
"""

# Layers: name, colour index.
LAYERS = [("0", 7), ("WALLS", 9), ("ROOMS", 8), ("BOILER-ROOM", 30), ("HS1-SUPPLY", 1), ("HS1-RETURN", 5),
          ("HS2-SUPPLY", 40), ("HS2-RETURN", 150), ("PIPE-SIZES", 252)]
LAYER_OF = {(HS1, "SUPPLY"): "HS1-SUPPLY", (HS1, "RETURN"): "HS1-RETURN",
            (HS2, "SUPPLY"): "HS2-SUPPLY", (HS2, "RETURN"): "HS2-RETURN"}
# Inner diameters (mm) and what the drawing calls them.
SIZE_NAME = {26.0: "DN25", 20.0: "DN20", 16.0: "DN15", 13.0: "DN10", 12.0: "PE-X 16x2"}


class Handles:
    def __init__(self, first=0x100):
        self.next = first

    def take(self):
        h = f"{self.next:X}"
        self.next += 1
        return h


H = Handles()


class Node:
    def __init__(self, at, system, side, kind=None, block=None, litres=None, package=None, rotation=0.0,
                 name=None):
        self.at, self.system, self.side = at, system, side
        self.kind, self.block, self.litres, self.package, self.rotation = kind, block, litres, package, rotation
        self.name = name
        self.pipes = []
        self.handle = None


class Pipe:
    def __init__(self, a, b, d, vertices=None):
        self.a, self.b, self.d = a, b, d
        # Where it runs: from its nodes as they are now (a node may stand for a component's end).
        self.start, self.end = a.at, b.at
        self.system, self.side = a.system, a.side
        self.vertices = vertices  # a polyline: (x, y, bulge) in the plane at its start's z
        self.handle = H.take()
        a.pipes.append(self)
        b.pipes.append(self)

    def length(self):
        if not self.vertices:
            return math.dist(self.start, self.end)
        total = 0.0
        for (x0, y0, bulge), (x1, y1, _) in zip(self.vertices, self.vertices[1:]):
            chord = math.hypot(x1 - x0, y1 - y0)
            if bulge:
                angle = 4 * math.atan(bulge)
                total += abs(chord / 2 / math.sin(angle / 2) * angle)
            else:
                total += chord
        return total


NODES, PIPES = [], []


def node(at, system, side, **kw):
    n = Node(at, system, side, **kw)
    NODES.append(n)
    return n


def pipe(a, b, d, vertices=None):
    p = Pipe(a, b, d, vertices)
    PIPES.append(p)
    return p


def chain(points, system, side, d):
    """Nodes along the points, pipes between them; the first and last nodes are returned too."""
    nodes = [p if isinstance(p, Node) else node(p, system, side) for p in points]
    for a, b in zip(nodes, nodes[1:]):
        pipe(a, b, d)
    return nodes


def radiator(system, supply_at, return_at, litres, name, valve_at):
    """A radiator between its supply and return connections, with its valve on the supply; its
    return end is a node of the radiator, where the return branch starts."""
    r = node(supply_at, system, "RETURN", kind=93, block="RADIATOR", litres=litres, name=name)
    v = node(valve_at, system, "SUPPLY", kind=85, block="VALVE", rotation=math.pi / 2)
    pipe(v, r, 13.0)
    out = node(return_at, system, "RETURN")
    out.merge_into = r
    return v, r, out


# ---- The radiator network HS1: supply at z 300 on the ground floor, 3100 on the upper floor,
# the return 100 lower, so that neither lies on the other.
GZ, UZ = 300.0, UPPER + 300.0
S, R = "SUPPLY", "RETURN"

boiler = node((1300, 800, GZ), HS1, S, kind=92, block="BOILER", litres=40.0, package="PKB", name="Boiler")
fitting = node((1300, 800, GZ + 600), HS1, S, kind=90, package="PKB")  # the package's volume point
pump = node((1900, 800, GZ), HS1, S, kind=91, block="PUMP", litres=0.3, name="Pump")
safety_tee = node((2300, 800, GZ), HS1, S)
safety = node((2300, 800, GZ + 500), HS1, S, kind=91, block="SAFETY", litres=0.0, name="Safety valve 3 bar")
pipe(boiler, pump, 26.0)
pipe(pump, safety_tee, 26.0)
pipe(safety_tee, safety, 16.0)
riser_foot = node((2700, 3200, GZ), HS1, S)
chain([safety_tee, (2700, 800, GZ), riser_foot], HS1, S, 26.0)

# Ground floor supply main along y 3200, radiators on the south (y 300) and north (y 7700) walls.
ground_south = [(4000, "Living room"), (6500, "Living room"), (9000, "Kitchen")]
ground_north = [(5000, "Hall"), (8000, "Study")]
main = [riser_foot]
for x in (4000, 5000, 6500, 8000, 9000):
    main.append(node((x, 3200, GZ), HS1, S))
for a, b in zip(main, main[1:]):
    pipe(a, b, 20.0 if b.at[0] <= 5000 else 16.0)


def floor_radiators(main, z, south, north, length, litres):
    """A floor's radiators on the south (y 300) and north (y 7700) walls, each on a branch from
    its tee on the supply main, with its return end `length` further east."""
    radiators = []
    for wall_y, valve_y, rooms in ((300, 700, south), (7700, 7300, north)):
        for x, room in rooms:
            tee = next(n for n in main if n.at[0] == x)
            v, r, out = radiator(HS1, (x, wall_y, z), (x + length, wall_y, z - 100), litres, room,
                                 valve_at=(x, valve_y, z))
            pipe(tee, v, 16.0)
            radiators.append((r, out))
    return radiators


ground_radiators = floor_radiators(main, GZ, ground_south, ground_north, 800, 4.5)

# The supply riser and the upper floor's main along y 3200; the bathroom's towel rail to the west.
riser_top = node((2700, 3200, UZ), HS1, S)
pipe(riser_foot, riser_top, 20.0)
upper_south = [(4000, "Bedroom 1"), (7000, "Bedroom 2"), (9000, "Bedroom 2")]
upper_north = [(5500, "Bedroom 1"), (8500, "Bedroom 3")]
umain = [riser_top]
for x in (4000, 5500, 7000, 8500, 9000):
    umain.append(node((x, 3200, UZ), HS1, S))
for a, b in zip(umain, umain[1:]):
    pipe(a, b, 16.0)
upper_radiators = floor_radiators(umain, UZ, upper_south, upper_north, 600, 3.5)
west = node((1200, 3200, UZ), HS1, S)
pipe(riser_top, west, 16.0)
v, rail, rail_out = radiator(HS1, (1200, 7700, UZ), (1700, 7700, UZ - 100), 2.0, "Bathroom towel rail",
                             valve_at=(1200, 7300, UZ))
pipe(west, v, 16.0)
upper_radiators.append((rail, rail_out))


# Returns: from each radiator's return end to the return main (y 3350), west to the riser.
def returns(radiators, z, riser):
    tees = []
    for r, out in radiators:
        tee = node((out.at[0], 3350, z), HS1, R)
        pipe(out, tee, 16.0)
        tees.append(tee)
    tees.sort(key=lambda n: -n.at[0])
    east_to_west = tees + [riser]
    for a, b in zip(east_to_west, east_to_west[1:]):
        pipe(a, b, 16.0 if a.at[0] > 5000 else 20.0)


return_riser_foot = node((2850, 3350, GZ - 100), HS1, R)
return_riser_top = node((2850, 3350, UZ - 100), HS1, R)
pipe(return_riser_top, return_riser_foot, 20.0)
returns([rr for rr in ground_radiators], GZ - 100, return_riser_foot)
# Upper floor: the east part to the riser, the towel rail's return from the west.
returns([rr for rr in upper_radiators if rr[1].at[0] > 2850], UZ - 100, return_riser_top)
rail_tee = node((1700, 3350, UZ - 100), HS1, R)
pipe(rail_out, rail_tee, 16.0)
pipe(rail_tee, return_riser_top, 16.0)
# The return main down in the boiler room, past the expansion vessel's place, into the boiler.
boiler_return = node((2850, 950, GZ - 100), HS1, R)
pipe(return_riser_foot, boiler_return, 26.0)
boiler_in = node((1300, 950, GZ - 100), HS1, R)
boiler_in.merge_into = boiler
RETURN_MAIN = pipe(boiler_return, boiler_in, 26.0)  # the pipe the demo picks

# ---- The underfloor circuit HS2: a mixing set in the boiler room, a manifold in the bathroom,
# one loop of 16x2 PE-X in the screed (z 50), its turns as arcs.
mixer = node((2000, 2300, GZ), HS2, S, kind=91, block="PUMP", litres=0.5, package="PKU", name="Mixing set")
mix_fitting = node((2000, 2300, GZ + 300), HS2, S, kind=90, package="PKU")
manifold = node((600, 3700, GZ), HS2, S, kind=91, block="MANIFOLD", litres=1.0, name="Manifold")
chain([mixer, (2000, 3700, GZ), manifold], HS2, S, 20.0)
loop_start = node((600, 4000, 50), HS2, S)
loop_start.merge_into = manifold
loop_end = node((800, 4000, 50), HS2, R)
# Out and back in runs 300 apart, turning with half circles (bulge 1), back along y 4000.
verts = [(600, 4000, 0.0), (600, 7400, -1.0), (900, 7400, 0.0), (900, 4300, 1.0), (1200, 4300, 0.0),
         (1200, 7400, -1.0), (1500, 7400, 0.0), (1500, 4300, 1.0), (1800, 4300, 0.0), (1800, 7400, -1.0),
         (2100, 7400, 0.0), (2100, 4000, 0.0), (800, 4000, 0.0)]
LOOP = pipe(loop_start, loop_end, 12.0, vertices=verts)
mixer_return = node((2100, 2450, GZ - 100), HS2, R)
mixer_return.merge_into = mixer
chain([loop_end, (800, 3850, GZ - 100), (2100, 3850, GZ - 100), mixer_return], HS2, R, 20.0)


# ---- Parts from the nodes: merged nodes are their component; the others become fittings.
def resolve(n):
    while getattr(n, "merge_into", None) is not None:
        n = n.merge_into
    return n


def finish_parts():
    parts = {}
    for n in NODES:
        owner = resolve(n)
        parts.setdefault(id(owner), owner)
        if owner is not n:
            for p in n.pipes:
                if p.a is n:
                    p.a = owner
                if p.b is n:
                    p.b = owner
                owner.pipes.append(p)
            n.pipes = []
    result = []
    for owner in parts.values():
        if owner.kind is None:
            k = len(owner.pipes)
            if k == 3:
                owner.kind = 82
            elif k == 2:
                owner.kind = 69
            else:
                raise SystemExit(f"a node at {owner.at} meets {k} pipes")
        owner.handle = H.take()
        result.append(owner)
    return result


PARTS = finish_parts()


# ---- DXF writing

def head(kind, h, layer, owner="1F"):
    return ["0", kind, "5", h, "330", owner, "100", "AcDbEntity", "8", layer]


def line(h, a, b, layer, owner="1F"):
    return head("LINE", h, layer, owner) + ["100", "AcDbLine", "10", num(a[0]), "20", num(a[1]), "30", num(a[2]),
                                            "11", num(b[0]), "21", num(b[1]), "31", num(b[2])]


def text(h, at, height, value, layer, rotation=0.0, centred=False):
    out = head("TEXT", h, layer) + ["100", "AcDbText", "10", num(at[0]), "20", num(at[1]), "30", num(at[2]),
                                    "40", num(height), "1", value]
    if rotation:
        out += ["50", num(math.degrees(rotation))]
    if centred:
        out += ["72", "1", "11", num(at[0]), "21", num(at[1]), "31", num(at[2])]
    out += ["100", "AcDbText"]
    if centred:
        out += ["73", "2"]
    return out


def polyline(h, verts, z, layer, closed=False):
    out = head("LWPOLYLINE", h, layer) + ["100", "AcDbPolyline", "90", str(len(verts)), "70", "1" if closed else "0"]
    if z:
        out += ["38", num(z)]
    for x, y, bulge in verts:
        out += ["10", num(x), "20", num(y)]
        if bulge:
            out += ["42", num(bulge)]
    return out


def box_lines(x0, y0, z0, x1, y1, z1):
    c = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    edges = [(0, 1), (2, 3), (0, 2), (1, 3), (4, 5), (6, 7), (4, 6), (5, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
    return [(c[a], c[b]) for a, b in edges]


# Blocks in their own coordinates, drawn on layer 0 so that they take the reference's layer.
BLOCKS = {
    # 600 wide, 500 deep, 900 high, centred on its connections' side.
    "BOILER": box_lines(-600, -300, -GZ, 0, 300, 900 - GZ) + [((-450, -300, 200), (-150, -300, 200))],
    # A pump: a circle across the pipe with its triangle, as lines (32 of the circle).
    "PUMP": [((0, 120 * math.cos(2 * math.pi * i / 16), 120 * math.sin(2 * math.pi * i / 16)),
              (0, 120 * math.cos(2 * math.pi * (i + 1) / 16), 120 * math.sin(2 * math.pi * (i + 1) / 16)))
             for i in range(16)] + [((0, -100, -60), (0, 100, -60)), ((0, 100, -60), (0, 0, 110)),
                                    ((0, 0, 110), (0, -100, -60))],
    # Valves: two triangles tip to tip in the vertical plane along the pipe.
    "VALVE": [((-80, 0, -60), (80, 0, 60)), ((80, 0, 60), (80, 0, -60)), ((80, 0, -60), (-80, 0, 60)),
              ((-80, 0, 60), (-80, 0, -60))],
    "SAFETY": [((-80, 0, -60), (80, 0, 60)), ((80, 0, 60), (80, 0, -60)), ((80, 0, -60), (-80, 0, 60)),
               ((-80, 0, 60), (-80, 0, -60)), ((0, 0, 0), (0, 0, 220)), ((0, 0, 220), (60, 0, 250)),
               ((60, 0, 250), (-60, 0, 290)), ((-60, 0, 290), (60, 0, 330))],
    # A panel radiator 600 high standing on the wall (its length set by the reference's x scale).
    "RADIATOR": box_lines(0, 0, 50, 1, 100, 650) + [((i / 8, 50, 50), (i / 8, 50, 650)) for i in range(1, 8)],
    "MANIFOLD": box_lines(-100, -400, -100, 100, 400, 250),
}


def drawing():
    g = ["0", "SECTION", "2", "HEADER",
         "9", "$ACADVER", "1", "AC1015", "9", "$DWGCODEPAGE", "3", "ANSI_1252",
         "9", "$INSUNITS", "70", "4", "9", "$HANDSEED", "5", "1000",
         "9", "$PROJECTNAME", "1", "house.epj", "0", "ENDSEC",
         "0", "SECTION", "2", "TABLES",
         "0", "TABLE", "2", "LAYER", "5", "2", "330", "0", "100", "AcDbSymbolTable", "70", str(len(LAYERS))]
    for i, (name, colour) in enumerate(LAYERS):
        g += ["0", "LAYER", "5", f"{0x30 + i:X}", "330", "2", "100", "AcDbSymbolTableRecord",
              "100", "AcDbLayerTableRecord", "2", name, "70", "0", "62", str(colour), "6", "Continuous"]
    g += ["0", "ENDTAB",
          "0", "TABLE", "2", "APPID", "5", "9", "330", "0", "100", "AcDbSymbolTable", "70", "2",
          "0", "APPID", "5", "12", "330", "9", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord",
          "2", "ACAD", "70", "0",
          "0", "APPID", "5", "13", "330", "9", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord",
          "2", "ZENTIVO", "70", "0", "0", "ENDTAB",
          "0", "TABLE", "2", "BLOCK_RECORD", "5", "1", "330", "0", "100", "AcDbSymbolTable",
          "70", str(2 + len(BLOCKS)),
          "0", "BLOCK_RECORD", "5", "1F", "330", "1", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
          "2", "*Model_Space",
          "0", "BLOCK_RECORD", "5", "1B", "330", "1", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
          "2", "*Paper_Space"]
    block_handles = {}
    for i, name in enumerate(BLOCKS):
        block_handles[name] = f"{0x50 + i:X}"
        g += ["0", "BLOCK_RECORD", "5", block_handles[name], "330", "1", "100", "AcDbSymbolTableRecord",
              "100", "AcDbBlockTableRecord", "2", name]
    g += ["0", "ENDTAB", "0", "ENDSEC",
          "0", "SECTION", "2", "BLOCKS",
          "0", "BLOCK", "5", "20", "330", "1F", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockBegin",
          "2", "*Model_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0", "3", "*Model_Space", "1", "",
          "0", "ENDBLK", "5", "21", "330", "1F", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockEnd",
          "0", "BLOCK", "5", "1C", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockBegin",
          "2", "*Paper_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0", "3", "*Paper_Space", "1", "",
          "0", "ENDBLK", "5", "1D", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockEnd"]
    block_entity = Handles(0x400)
    for i, (name, lines) in enumerate(BLOCKS.items()):
        owner = block_handles[name]
        g += ["0", "BLOCK", "5", f"{0x60 + i:X}", "330", owner, "100", "AcDbEntity", "8", "0",
              "100", "AcDbBlockBegin", "2", name, "70", "0", "10", "0.0", "20", "0.0", "30", "0.0", "3", name, "1", ""]
        for a, b in lines:
            g += line(block_entity.take(), a, b, "0", owner)
        g += ["0", "ENDBLK", "5", f"{0x70 + i:X}", "330", owner, "100", "AcDbEntity", "8", "0",
              "100", "AcDbBlockEnd"]
    g += ["0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
    other = Handles(0x800)
    # The walls of both storeys and the rooms' names.
    for z in (0.0, float(UPPER)):
        g += polyline(other.take(), [(0, 0, 0), (10000, 0, 0), (10000, 8000, 0), (0, 8000, 0)], z, "WALLS", True)
        g += line(other.take(), (0, 3000 if z == 0 else 3600, z), (10000, 3000 if z == 0 else 3600, z), "WALLS")
        g += line(other.take(), (3000, 0, z), (3000, 3000 if z == 0 else 3600, z), "WALLS")
        g += line(other.take(), (6000, 0, z), (6000, 3000 if z == 0 else 3600, z), "WALLS")
        g += line(other.take(), (3000, 3600 if z else 3000, z), (3000, 8000, z), "WALLS")
    # The upper floor's names smaller and apart from those below them, so that both read from
    # above.
    rooms = [((1000, 1700, 0), "Boiler room", 220), ((4500, 1500, 0), "Living room", 250),
             ((8000, 1500, 0), "Kitchen", 250), ((1500, 6600, 0), "Bathroom", 250), ((5000, 5200, 0), "Hall", 250),
             ((8000, 5200, 0), "Study", 250), ((4500, 2300, UPPER), "Bedroom 1", 180),
             ((8000, 2300, UPPER), "Bedroom 2", 180), ((1500, 5600, UPPER), "Bathroom (upper)", 180),
             ((6500, 6200, UPPER), "Bedroom 3", 180)]
    for at, name, height in rooms:
        g += text(other.take(), at, height, name, "ROOMS", centred=True)
    # Pipes, each labelled with its size beside its middle.
    for p in PIPES:
        layer = LAYER_OF[(p.system, p.side)]
        data = dict(TYPE=68, SYSTEM=p.system, SIDE=p.side, DIAMETER=p.d, CONNECTIONS=[p.a.handle, p.b.handle])
        if p.vertices:
            g += polyline(p.handle, p.vertices, p.start[2], layer) + xdata(data)
            continue
        a, b = p.start, p.end
        g += line(p.handle, a, b, layer) + xdata(data)
        length = p.length()
        if length >= 900 and a[2] == b[2]:
            mx, my, mz = [(u + v) / 2 for u, v in zip(a, b)]
            angle = math.atan2(b[1] - a[1], b[0] - a[0])
            if angle > math.pi / 2 + 1e-9 or angle < -math.pi / 2 + 1e-9:
                angle += math.pi if angle < 0 else -math.pi
            nx, ny = -math.sin(angle) * 60, math.cos(angle) * 60
            g += text(other.take(), (mx + nx, my + ny, mz), 90, SIZE_NAME[p.d], "PIPE-SIZES", rotation=angle)
        elif length >= 900:
            g += text(other.take(), (a[0] + 60, a[1] + 60, (a[2] + b[2]) / 2), 90, SIZE_NAME[p.d], "PIPE-SIZES")
    for n in PARTS:
        side = n.side
        data = dict(TYPE=n.kind, SYSTEM=n.system, SIDE=side)
        if n.litres is not None:
            data["CONTENT"] = n.litres
        if n.package:
            data["PACKAGE"] = n.package
        if n.kind != 90:
            data["CONNECTIONS"] = [p.handle for p in n.pipes]
        layer = "BOILER-ROOM" if n.kind in (91, 92) else LAYER_OF[(n.system, side)]
        if n.block:
            g += head("INSERT", n.handle, layer) + ["100", "AcDbBlockReference", "2", n.block,
                                                    "10", num(n.at[0]), "20", num(n.at[1]), "30", num(n.at[2])]
            if n.block == "RADIATOR":
                g += ["41", num(radiator_length(n)), "42", "1.0", "43", "1.0"]
            if n.rotation:
                g += ["50", num(math.degrees(n.rotation))]
            g += xdata(data)
        else:
            g += head("POINT", n.handle, layer) + ["100", "AcDbPoint", "10", num(n.at[0]), "20", num(n.at[1]),
                                                    "30", num(n.at[2])] + xdata(data)
    # The components' names.
    label_at = {"Boiler": (1000, 300), "Pump": (1900, 450), "Safety valve 3 bar": (2350, 1250),
                "Mixing set": (2550, 2300), "Manifold": (600, 3150)}
    for n in PARTS:
        if n.name in label_at:
            x, y = label_at[n.name]
            g += text(other.take(), (x, y, n.at[2]), 110, n.name, "BOILER-ROOM", centred=True)
    g += ["0", "ENDSEC", "0", "SECTION", "2", "OBJECTS",
          "0", "DICTIONARY", "5", "C", "330", "0", "100", "AcDbDictionary", "281", "1", "3", "ACAD_GROUP", "350", "D",
          "0", "DICTIONARY", "5", "D", "330", "C", "100", "AcDbDictionary", "281", "1",
          "0", "ENDSEC", "0", "EOF"]
    return "\r\n".join(g) + "\r\n"


def radiator_length(n):
    # From the radiator to its return end: the other connection lies that far along its wall.
    return 800.0 if n.at[2] == GZ else (500.0 if n.name == "Bathroom towel rail" else 600.0)


def figures():
    """Per system: pipe length by inner diameter, component contents, the volume."""
    out = {}
    for p in PIPES:
        s = p.system
        f = out.setdefault(s, {"lengths": {}, "contents": 0.0})
        f["lengths"][p.d] = f["lengths"].get(p.d, 0.0) + p.length()
    for n in PARTS:
        if n.litres:
            out[n.system]["contents"] += n.litres
    for s, f in out.items():
        pipes = sum(length * math.pi * (d / 2) ** 2 for d, length in f["lengths"].items())
        f["volume"] = pipes + f["contents"] * 1e6
        f["top"] = max(max(p.start[2], p.end[2]) for p in PIPES if p.system == s)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "house.epj"), "w", newline="\r\n", encoding="cp1252") as f:
        f.write(PROJECT)
    with open(os.path.join(OUT, "house.dxf"), "w", newline="", encoding="cp1252") as f:
        f.write(drawing())
    for n in PARTS:
        if n.name or n.kind == 90:
            print(f"  {n.handle}: {n.name or 'untyped fitting'} (type {n.kind}, system {n.system}) at {n.at}")
    radiators = sum(1 for n in PARTS if n.kind == 93)
    print(f"{radiators} radiators, {len(PIPES)} pipes, {len(PARTS)} parts")
    print(f"return main (the demo's pick): {RETURN_MAIN.handle}, {RETURN_MAIN.start} to {RETURN_MAIN.end}")
    for s, f in sorted(figures().items()):
        for d, length in sorted(f["lengths"].items(), reverse=True):
            print(f"  system {s}: d {d:g}: {length:.1f} mm")
        print(f"system {s}: components {f['contents']:g} l, volume {f['volume']:.1f} mm3 = "
              f"{f['volume'] / 1e6:.4f} l, top {f['top']:g}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
