"""What the batch-mode checks share: the failure list, generated rings of photographs and
the program run as a user runs it, without a display."""
import os
import subprocess

BIN = os.environ["LV_BIN_DIR"]
SOURCE = os.environ["LV_SOURCE_DIR"]

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def ring(folder, count=8, first=1, seed=3, width=320, height=240):
    subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools", "ringgen", "ringgen.py"), "--count", str(count),
                    "--width", str(width), "--height", str(height), "--seed", str(seed), "--first", str(first), folder],
                   check=True, stdout=subprocess.DEVNULL)


def lumivex(*args, env_extra=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(env_extra or {})
    return subprocess.run([os.path.join(BIN, "Lumivex")] + list(args), capture_output=True, text=True, env=env,
                          timeout=120, errors="replace")
