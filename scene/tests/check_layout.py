#!/usr/bin/python3
"""Compares `lvtool scene layout` with the record layouts of the scene files.

The expected sizes and offsets below are copied by hand from the record tables; the tool
reports what the compiled types hold. Usage: check_layout.py <lvtool>
"""
import subprocess
import sys

EXPECTED = {
    "CDskTbl": (112, {"slots": (0, 36), "extension": (36, 2), "viewState": (38, 12), "settings": (50, 52),
                      "descriptorCount": (102, 2), "capacity": (104, 2), "step": (106, 2), "descriptors": (108, 4)}),
    "DskDescriptor": (19, {"index": (0, 2), "count": (2, 4), "bytes": (6, 4), "type": (10, 2), "flags": (12, 2),
                           "layout": (14, 1), "block": (15, 4)}),
    "ViewState": (12, {"currentCamera": (0, 2), "currentNode": (2, 2), "reserved35": (4, 2), "reserved31": (6, 2),
                       "selectedView": (8, 2), "reserved32": (10, 2)}),
    "SceneSettings": (52, {"values": (0, 52)}),
    "DskIdPair": (4, {"id": (0, 2), "value": (2, 2)}),
    "DskIdValue": (6, {"id": (0, 2), "value": (2, 4)}),
    "node": (114, {"name": (0, 41), "type": (41, 1), "flags": (42, 4), "parent": (46, 2), "nextSibling": (48, 2),
                   "firstChild": (50, 2), "typeIndex": (52, 2), "sphereCentre": (54, 12), "sphereRadius": (66, 4),
                   "box": (70, 24), "pivot": (94, 12), "depthKey": (106, 4), "matrixKeys": (110, 2),
                   "hideKeys": (112, 2)}),
    "camera": (65, {"name": (0, 11), "flags": (11, 2), "position": (13, 12), "target": (25, 12), "roll": (37, 4),
                    "fov": (41, 4), "node": (45, 2), "targetNode": (47, 2), "nearClip": (49, 4), "farClip": (53, 4),
                    "fogNear": (57, 4), "fogFar": (61, 4)}),
    "object": (30, {"name": (0, 11), "flags": (11, 1), "vertexCount": (12, 2), "faceCount": (14, 2),
                    "faceNormalCount": (16, 2), "vertexNormalCount": (18, 2), "vertices": (20, 2), "faces": (22, 2),
                    "faceNormals": (24, 2), "vertexNormals": (26, 2), "morphKeys": (28, 2)}),
    "face": (54, {"vertex": (0, 6), "work": (6, 6), "normal": (12, 6), "uv": (18, 24), "faceNormal": (42, 2),
                  "edgeFlags": (44, 1), "material": (45, 1), "smoothing": (46, 4), "reserved50": (50, 2),
                  "reserved52": (52, 2)}),
    "FaceNormal": (18, {"normal": (0, 12), "distance": (12, 4), "marker": (16, 2)}),
    "light": (64, {"name": (0, 11), "flags": (11, 2), "multiplier": (13, 4), "position": (17, 12), "node": (29, 2),
                   "target": (31, 12), "targetNode": (43, 2), "colour": (45, 3), "rangeStart": (48, 4),
                   "rangeEnd": (52, 4), "hotspot": (56, 4), "falloff": (60, 4)}),
    "CMtl": (71, {"name": (0, 20), "flags": (20, 4), "ambient": (24, 3), "diffuse": (27, 3), "specular": (30, 3),
                  "selfIllumination": (33, 1), "reserved34": (34, 1), "transparency": (35, 1),
                  "bitsPerPixel": (36, 1), "width": (37, 2), "height": (39, 2), "frameCount": (41, 2),
                  "reserved43": (43, 2), "framePeriod": (45, 2), "power": (47, 1), "reserved48": (48, 1),
                  "textureBlock": (49, 2), "mapExtension": (51, 4), "pixels": (55, 2), "palette": (57, 2),
                  "remap": (59, 2), "legacyReference": (61, 2), "mapName": (63, 8)}),
    "TextureBlock": (15, {"bitsPerPixel": (0, 1), "width": (1, 2), "frameHeight": (3, 2), "frameCount": (5, 2),
                          "pixels": (11, 2), "palette": (13, 2)}),
    "NodeTransform": (268, {"state": (0, 2), "flags": (2, 1), "reserved3": (3, 1), "lastStep": (4, 4),
                            "startTime": (8, 4), "referenceTime": (12, 4), "basePosition": (16, 12),
                            "positionRate": (28, 12), "position": (40, 12), "baseRotation": (52, 12),
                            "rotationRate": (64, 12), "rotation": (76, 12), "baseScale": (88, 12),
                            "scaleRate": (100, 12), "scale": (112, 12), "local": (124, 48), "world": (172, 48),
                            "extra": (220, 48)}),
    "environment": (15, {"fogMode": (0, 1), "fogStart": (1, 4), "fogEnd": (5, 4), "fogColour": (9, 3),
                         "ambient": (12, 3)}),
    "FrameRange": (10, {"current": (0, 4), "first": (4, 2), "last": (6, 2), "frameCount": (8, 2)}),
    "ViewRecord": (56, {"mode": (0, 2), "visibility": (2, 52), "camera": (54, 2)}),
    "strip": (57, {"reserved0": (0, 25), "heights": (25, 2), "material": (27, 2), "heightBlock": (29, 4),
                   "columns": (33, 4), "rows": (37, 4), "extentX": (41, 4), "extentY": (45, 4),
                   "heightScale": (49, 4), "reserved53": (53, 4)}),
    "CVector": (12, {"x": (0, 4), "y": (4, 4), "z": (8, 4)}),
    "matrix": (48, {"m": (0, 48)}),
    "color": (3, {"r": (0, 1), "g": (1, 1), "b": (2, 1)}),
    "CBox": (24, {"min": (0, 12), "max": (12, 12)}),
}


def parse(text):
    records, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            continue
        if line.startswith("  "):
            name, offset, width = line.split()
            records[current][1][name] = (int(offset), int(width))
        else:
            current, size = line.split()
            records[current] = (int(size), {})
    return records


def main():
    out = subprocess.run([sys.argv[1], "scene", "layout"], check=True, capture_output=True, text=True).stdout
    actual = parse(out)
    problems = []
    for record, (size, fields) in EXPECTED.items():
        if record not in actual:
            problems.append("missing record " + record)
            continue
        if actual[record][0] != size:
            problems.append("%s size %d, expected %d" % (record, actual[record][0], size))
        if actual[record][1] != fields:
            problems.append("%s fields %s, expected %s" % (record, actual[record][1], fields))
        # Fields of a packed record never overlap and never leave the record.
        end = 0
        for name, (offset, width) in sorted(actual[record][1].items(), key=lambda kv: kv[1][0]):
            if offset < end or offset + width > actual[record][0]:
                problems.append("%s field %s overlaps or overruns" % (record, name))
            end = offset + width
    extra = set(actual) - set(EXPECTED)
    if extra:
        problems.append("unexpected records %s" % sorted(extra))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
