#!/usr/bin/python3
"""Drawings exchanged with ezdxf: circles and arcs in planes of their own, and the entity types
the runtime writes.

A drawing made with ezdxf is read by the runtime (arx_dxf_exchange), which prints the world
figures it holds, adds entities of its own and writes the drawing. The written file must pass
ezdxf's audit, and ezdxf must find every entity where it was: the centres of circles in tilted
planes converted by the arbitrary-axis rule, on both sides of its 1/64 threshold.

    dxf_exchange.py ARX_DXF_EXCHANGE
"""
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.math import OCS, Vec3

TOLERANCE = 1e-9
# Normals of circle planes: the world's axes, upside down, oblique, and either side of 1/64.
NORMALS = [
    (0, 0, 1), (1, 0, 0), (0, 1, 0), (0, 0, -1), (1, 1, 1), (-0.3, 0.9, 0.1),
    (1 / 64 - 1e-4, 0, 1), (1 / 64 + 1e-4, 0, 1), (0, -(1 / 64 + 1e-4), 1), (0.01, 0.012, -1),
]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def near(a, b):
    return (Vec3(a) - Vec3(b)).magnitude <= TOLERANCE * max(1.0, Vec3(b).magnitude)


def made_with_ezdxf(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i, normal in enumerate(NORMALS):
        # Centres given in the plane's own axes, as the file holds them.
        msp.add_circle((1000 + i, -250.5, 37.25 * (i - 4)), 10 + i, dxfattribs={"extrusion": normal})
    msp.add_arc((3, 4, 5), 2, 30, 120, dxfattribs={"extrusion": (0.5, -0.5, 0.7)})
    msp.add_line((0, 0, 0), (100, 50, 25))
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, 0)], format="xyseb",
                       dxfattribs={"elevation": 2.5})
    msp.add_text("flat", dxfattribs={"insert": (5, 6, 0), "height": 2.5})
    msp.add_text("tilted", dxfattribs={"insert": (5, 6, 7), "height": 2.5, "extrusion": (0, 1, 0)})
    msp.add_point((7, 8, 9))
    block = doc.blocks.new("VALVE")
    block.add_circle((0, 0), 1)
    msp.add_blockref("VALVE", (20, 21, 0))
    doc.saveas(path)
    return doc


def world_centre(e):
    return OCS(e.dxf.extrusion).to_wcs(e.dxf.center)


def by_handle(doc):
    return {e.dxf.handle: e for e in doc.modelspace()}


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        os.environ["WIN32_PREFIX"] = os.path.join(work, "prefix")
        source, saved = os.path.join(work, "in.dxf"), os.path.join(work, "out.dxf")
        original = by_handle(made_with_ezdxf(source))
        # Added by the runtime, in world figures: circles in tilted planes (a vessel on a vertical
        # pipe stands in a vertical plane), and one of each other type it writes.
        added_circles = [((5000, 1200, 3100), (1, 0, 0), 200), ((-40, 17.5, 9), (0, 0.6, -0.8), 3),
                         ((1, 2, 3), (1 / 64 - 1e-4, 1e-3, 1), 4), ((1, 2, 3), (0.3, 0.4, 0.5), 5)]
        additions = [f"circle {c[0]} {c[1]} {c[2]} {n[0]!r} {n[1]!r} {n[2]!r} {r}"
                     for c, n, r in added_circles]
        additions += ["line 1 2 3 4 5 6", "point 7 8 9", "text 1 1 0 2.5 Gr\u00fc\u00dfe",
                      "polyline 1.5 0 0 0 10 0 1 10 10 0"]
        run = subprocess.run([program, source, saved], input="\n".join(additions) + "\n",
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            sys.exit("arx_dxf_exchange failed")
        lines = [line.split() for line in run.stdout.splitlines()]

        # What the runtime read: each circle's centre in the world's axes.
        read = {f[1]: f for f in lines if f[0] in ("CIRCLE", "ARC", "KEPT", "LINE")}
        for handle, e in original.items():
            kind = e.dxftype()
            if kind in ("CIRCLE", "ARC"):
                f = read.get(handle)
                check(f and f[0] == kind, f"{kind} {handle} was not read as one")
                if kind == "ARC" and f and f[0] == "ARC":
                    angles = [math.degrees(float(x)) for x in f[9:11]]
                    check(near(angles, [e.dxf.start_angle, e.dxf.end_angle]),
                          f"arc {handle} read with angles {angles}")
                if f and f[0] == kind:
                    figures = [float(x) for x in f[2:]]
                    check(near(figures[0:3], world_centre(e)),
                          f"circle {handle} (normal {e.dxf.extrusion}) read at {figures[0:3]}, "
                          f"ezdxf puts it at {world_centre(e)}")
                    check(near(Vec3(figures[3:6]).normalize(), Vec3(e.dxf.extrusion).normalize()),
                          f"circle {handle} read with normal {figures[3:6]}")
            elif kind == "TEXT" and e.dxf.text == "tilted":
                check(read.get(handle, [""])[0] == "KEPT", f"{kind} {handle} is not kept as read")

        # The saved drawing passes ezdxf's audit.
        doc = ezdxf.readfile(saved)
        auditor = doc.audit()
        for error in auditor.errors:
            failures.append(f"audit error: {error.message}")
        for fix in auditor.fixes:
            failures.append(f"audit fix: {fix.message}")
        back = by_handle(doc)

        # Everything read is where it was.
        for handle, e in original.items():
            b = back.get(handle)
            check(b is not None and b.dxftype() == e.dxftype(), f"{e.dxftype()} {handle} was not saved")
            if b is None:
                continue
            if e.dxftype() in ("CIRCLE", "ARC"):
                check(near(world_centre(b), world_centre(e)),
                      f"{e.dxftype()} {handle} moved from {world_centre(e)} to {world_centre(b)}")
                check(math.isclose(b.dxf.radius, e.dxf.radius), f"{handle} changed its radius")
            if e.dxftype() == "ARC":
                check((b.dxf.start_angle, b.dxf.end_angle) == (e.dxf.start_angle, e.dxf.end_angle),
                      f"arc {handle} changed its angles")
            if e.dxftype() in ("TEXT", "INSERT"):
                check(near(b.dxf.insert, e.dxf.insert) and near(b.dxf.extrusion, e.dxf.extrusion),
                      f"{e.dxftype()} {handle} moved")
            if e.dxftype() == "LWPOLYLINE":
                check(list(b.get_points("xyb")) == list(e.get_points("xyb")) and
                      b.dxf.elevation == e.dxf.elevation, f"polyline {handle} changed")
            if e.dxftype() in ("LINE",):
                check(near(b.dxf.start, e.dxf.start) and near(b.dxf.end, e.dxf.end), f"line {handle} moved")
            if e.dxftype() == "POINT":
                check(near(b.dxf.location, e.dxf.location), f"point {handle} moved")

        # What the runtime added, where it put it.
        handles = [f[1] for f in lines if f[0] == "ADDED"]
        check(len(handles) == len(additions), f"added {len(handles)} of {len(additions)}")
        made = [back.get(h) for h in handles]
        for e, (centre, normal, radius) in zip(made, added_circles):
            check(e is not None and e.dxftype() == "CIRCLE", "an added circle is missing")
            if e is None or e.dxftype() != "CIRCLE":
                continue
            check(near(world_centre(e), centre),
                  f"the circle added at {centre} with normal {normal} is at {world_centre(e)} for ezdxf")
            check(near(Vec3(e.dxf.extrusion).normalize(), Vec3(normal).normalize()) and e.dxf.radius == radius,
                  f"the circle added at {centre} has normal {e.dxf.extrusion}, radius {e.dxf.radius}")
        line, point, text, polyline = (made + [None] * 8)[len(added_circles):len(added_circles) + 4]
        check(line is not None and line.dxftype() == "LINE" and near(line.dxf.start, (1, 2, 3))
              and near(line.dxf.end, (4, 5, 6)), "the added line")
        check(point is not None and point.dxftype() == "POINT" and near(point.dxf.location, (7, 8, 9)),
              "the added point")
        check(text is not None and text.dxftype() == "TEXT" and text.dxf.text == "Gr\u00fc\u00dfe"
              and near(text.dxf.insert, (1, 1, 0)) and text.dxf.height == 2.5, "the added text")
        check(polyline is not None and polyline.dxftype() == "LWPOLYLINE"
              and list(polyline.get_points("xyb")) == [(0, 0, 0), (10, 0, 1), (10, 10, 0)]
              and polyline.dxf.elevation == 1.5, "the added polyline")

    for f in failures:
        print("FAIL:", f)
    if failures:
        sys.exit(1)
    print(f"ok: {len(original)} entities read and {len(additions)} added, saved drawing passes the audit")


main()
