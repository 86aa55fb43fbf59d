#!/usr/bin/env python3
"""Writes the later villages of the level table from the first one.

The first village (data/scenes/village.json with data/balance.json) is authored by hand; each
later village takes its scene and reshapes it: its dragon paths turned and stretched into other
shapes (money points follow, they snap onto their paths), its houses moved (and some left out,
with their fire spots), its own ground and sky colours, name and balance table (the first one's prices
scaled, so a later village asks more of the income bonus the earlier ones left). Run it after
changing the first village:  python3 tools/make_villages.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

VILLAGES = [
    # name, scene, balance, turn of paths (deg), stretch x/z, star (radius of every other anchor),
    # turn of houses (deg), houses left out, ground colour (every arena's and the far ground's alike, as
    # the first village's meadow, so that no arena's square shows an edge; dark enough that every tier
    # stands 3:1 off it), sky (top, horizon and haze), price scale
    dict(name="Ashmoor", scene="scenes/village_2.json", balance="balance_2.json", turn=35, sx=1.3, sz=0.8,
         star=1.0, houseTurn=50, drop=[], ground=[0.28, 0.2, 0.13],
         sky=[[0.48, 0.5, 0.64], [0.88, 0.75, 0.6]], prices=1.43),
    dict(name="Frostpeak", scene="scenes/village_3.json", balance="balance_3.json", turn=-20, sx=1.1, sz=1.1,
         star=0.72, houseTurn=-70, drop=["House 7", "House 8"],
         ground=[0.19, 0.25, 0.32],
         sky=[[0.2, 0.42, 0.78], [0.86, 0.93, 0.98]], prices=2.14),
    dict(name="Duskhollow", scene="scenes/village_4.json", balance="balance_4.json", turn=60, sx=0.9, sz=1.25,
         star=1.15, houseTurn=120, drop=["House 1"],
         ground=[0.21, 0.19, 0.25],
         sky=[[0.16, 0.14, 0.34], [0.56, 0.5, 0.68]], prices=2.3),
]


def turn(x, z, degrees, sx=1.0, sz=1.0):
    a = math.radians(degrees)
    x, z = x * sx, z * sz
    return round(x * math.cos(a) - z * math.sin(a), 3), round(x * math.sin(a) + z * math.cos(a), 3)


def lap_points(objects, arena):
    """The anchors of an arena's dragon paths, in the arena's own coordinates."""
    at = [0, 0, 0]
    points = []
    for o in objects:
        parent = o.get("parent", "")
        if parent != "World/" + arena + "/Dragon Paths":
            continue
        for c in o.get("components", []):
            if c["type"] == "Transform":
                at = c.get("localPosition", [0, 0, 0])
            elif c["type"] == "PathSpline":
                points += [[at[0] + x, at[2] + z] for x, _, z in c["anchors"]]
        at = [0, 0, 0]
    return points


def reframe(objects, first):
    """Moves each arena's camera view back along its line of sight by as much as the arena's laps
    grew across the screen (x) over the first village's, so that the reshaped laps stay in view as
    the first village's do; a view whose laps did not grow stays where it is."""
    for o in objects:
        parent = o.get("parent", "")
        if o["name"] != "Camera View" or not parent.startswith("World/Arena "):
            continue
        arena = parent.split("/")[1]
        for c in o.get("components", []):
            if c["type"] != "Transform":
                continue
            x, y, z = c["localPosition"]
            pitch = math.radians(c.get("localRotation", [0, 0, 0])[0])
            if pitch <= 0:
                continue
            forward = (0.0, -math.sin(pitch), math.cos(pitch))
            reach = y / math.sin(pitch)  # from the view to the ground it looks at
            target = (x, z + forward[2] * reach)

            def across(points):
                return max((abs(px - target[0]) for px, _ in points), default=0)

            grown = across(lap_points(objects, arena)) / max(1e-6, across(lap_points(first, arena)))
            if grown <= 1:
                continue
            back = reach * (grown - 1)
            c["localPosition"] = [round(x, 3), round(y - forward[1] * back, 3), round(z - forward[2] * back, 3)]


def make(v, scene, balance):
    objects = []
    dropped = set()
    for o in scene["objects"]:
        o = json.loads(json.dumps(o))
        parent = o.get("parent", "")
        arena = parent.split("/")[1] if parent.startswith("World/Arena ") else None
        if arena and parent.endswith("/Village") and o["name"] in v["drop"]:
            dropped.add(parent + "/" + o["name"])
            continue
        if any(parent.startswith(d) for d in dropped):
            continue
        for c in o.get("components", []):
            if c["type"] == "PathSpline" and "/Dragon Paths" in parent:
                anchors = []
                for i, (x, y, z) in enumerate(c["anchors"]):
                    k = v["star"] if i % 2 else 1.0
                    nx, nz = turn(x * k, z * k, v["turn"], v["sx"], v["sz"])
                    anchors.append([nx, y, nz])
                c["anchors"] = anchors
            elif c["type"] == "Transform" and "/Dragon Paths/" in parent and "localPosition" in c:
                x, y, z = c["localPosition"]
                nx, nz = turn(x, z, v["turn"], v["sx"], v["sz"])
                c["localPosition"] = [nx, y, nz]
            elif c["type"] == "Transform" and parent.endswith("/Village") and "localPosition" in c:
                x, y, z = c["localPosition"]
                nx, nz = turn(x, z, v["houseTurn"])
                c["localPosition"] = [nx, y, nz]
            elif c["type"] == "Atmosphere":
                c["skyTop"], c["skyHorizon"] = v["sky"]
            elif c["type"] == "MeshRenderer" and o["name"] == "Ground" and arena:
                c["color"] = v["ground"]
            elif c["type"] == "MeshRenderer" and o["name"] == "Far Ground":
                c["color"] = v["ground"]
            elif c["type"] == "GameBalanceManager":
                c["balanceData"] = v["balance"]
            elif c["type"] == "VillageGoal":
                c["villageName"] = v["name"]
            elif c["type"] == "Text" and parent == "Main Menu/Village Name":
                c["text"] = v["name"]
            elif c["type"] == "FireDistributor":
                c["locationFires"] = [[f for f in fires if not any(f.startswith(d + "/") for d in dropped)]
                                      for fires in c["locationFires"]]
        objects.append(o)
    reframe(objects, scene["objects"])
    out = {"//": "The village of " + v["name"] + ", made by tools/make_villages.py from scenes/village.json: " +
                 "its own path shapes, houses, fire sets, ground, sky and balance table.",
           "objects": objects}
    prices = {}
    for k, val in balance.items():
        if k.endswith("Cost") and isinstance(val, list):
            prices[k] = scale_prices(val, v["prices"])
        else:
            prices[k] = val
    return out, prices


MAX_STEP = 1.25  # the largest price step between consecutive levels the pacing check allows


def scale_prices(prices, k):
    """The prices times k, rounded (to tens from 100 on); a step of the first village's table
    within MAX_STEP stays within it after rounding."""
    out = []
    for i, p in enumerate(prices):
        unit = 10 if p * k >= 100 else 1
        q = int(round(p * k / unit)) * unit
        if out and 0 < prices[i - 1] and p <= prices[i - 1] * MAX_STEP and q > out[-1] * MAX_STEP:
            q = int(out[-1] * MAX_STEP) // unit * unit
        out.append(q)
    return out


def write(path, doc, one_line_objects):
    with open(path, "w") as f:
        if one_line_objects:
            f.write('{\n  "//": ' + json.dumps(doc["//"]) + ',\n  "objects": [\n')
            f.write(",\n".join("    " + json.dumps(o) for o in doc["objects"]))
            f.write("\n  ]\n}\n")
        else:
            f.write("{\n" + ",\n".join("  " + json.dumps(k) + ": " + json.dumps(val) for k, val in doc.items()) + "\n}\n")


def main():
    scene = json.load(open(os.path.join(ROOT, "scenes", "village.json")))
    balance = json.load(open(os.path.join(ROOT, "balance.json")))
    for v in VILLAGES:
        out, prices = make(v, scene, balance)
        write(os.path.join(ROOT, v["scene"]), out, True)
        write(os.path.join(ROOT, v["balance"]), prices, False)


if __name__ == "__main__":
    main()
