#!/usr/bin/python3
"""Runs `lvtool bus script` on the sample scripts and checks the deliveries and results."""
import os
import struct
import subprocess
import sys

LVTOOL = sys.argv[1]
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts")


def run(name):
    out = subprocess.run([LVTOOL, "bus", "script", os.path.join(SCRIPTS, name)],
                         check=True, capture_output=True, text=True).stdout
    events = []
    for line in out.splitlines():
        words = line.split()
        if words[0] == "pass":
            # pass N slot S NAME from SENDER PATH [SIZE] bytes...
            size = int(words[8].strip("[]"))
            payload = bytes(int(b, 16) for b in words[9:])
            assert len(payload) == size, line
            events.append(("deliver", int(words[1]), int(words[6]), words[7], payload))
        elif words[0] == "handleMessage":
            events.append(("result", words[2]))
        elif words[0] in ("writePath", "writeBytes"):
            events.append((words[0], words[-1]))
    return events


def deliveries(events):
    return [e for e in events if e[0] == "deliver"]


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def check_nesting():
    events = run("nesting.txt")
    got = [(e[3], e[4]) for e in deliveries(events)]
    want = [("REC.MATERIAL", b""), ("REC.MATERIAL.MAP", b"\x08wood.jpg"),
            ("REC.MATERIAL.SIZE", struct.pack("<i", 4)), ("REC.TOP", struct.pack("<f", 1.5))]
    check(got == want, "nesting: %r" % got)
    check(events[-1] == ("result", "0xf0000001"), "nesting ends normally")


def check_cycle():
    events = run("cycle.txt")
    results = [i for i, e in enumerate(events) if e[0] == "result"]
    check([events[i][1] for i in results] == ["0xf0000004", "0xf0000001"], "cycle results")
    first = deliveries(events[:results[0]])
    check([e[1] for e in first] == list(range(1, 35)), "34 passes in the first call")
    check(first[-1][4] == struct.pack("<i", 40 - 33), "34th pass carries 7")
    rest = deliveries(events[results[0]:])
    check([struct.unpack("<i", e[4])[0] for e in rest] == list(range(6, -1, -1)), "the rest follows")
    check(all(e[2] == 1 for e in first[1:] + rest), "echoes are sent by the stream in slot 1")


def check_wait():
    got = [(e[1], e[2], e[3]) for e in deliveries(run("wait.txt"))]
    want = [(1, 0, "REC.SEND"), (1, 0, "SYS.WAIT"), (2, 1, "SYS.EVENT"), (3, 0, "REC.HELD"), (3, 0, "REC.ALSO")]
    check(got == want, "wait: %r" % got)


def check_refused():
    events = run("refused.txt")
    writes = [e for e in events if e[0].startswith("write")]
    check(writes[1] == ("writePath", "0xf0000002") and writes[2] == ("writeBytes", "0xf0000002"),
          "refused path and value: %r" % writes)
    check([e[3] for e in deliveries(events)] == ["REC.AFTER"], "only the next message is delivered")


for test in (check_nesting, check_cycle, check_wait, check_refused):
    test()
print("bus scripts: ok")
