#!/usr/bin/env python3
"""Runs inputs that once broke a reader through lvtool: every one must be read (or
refused) with a status of 0 or 1 and no sanitizer report. Under the sanitizer build a
read past a block or an undefined conversion stops the tool with a report.

usage: found_inputs_check.py LVTOOL FOLDER PATTERN COMMAND...
(COMMAND is the lvtool subcommand; the input's path is added last)."""
import fnmatch
import os
import subprocess
import sys

REPORTS = ("AddressSanitizer", "runtime error", "LeakSanitizer")


def main():
    lvtool, folder, pattern, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    names = sorted(n for n in os.listdir(folder) if fnmatch.fnmatch(n, pattern))
    if not names:
        print("FAIL: no inputs %s in %s" % (pattern, folder))
        return 1
    failures = 0
    for name in names:
        path = os.path.join(folder, name)
        result = subprocess.run([lvtool] + command + [path], capture_output=True, text=True, errors="replace",
                                timeout=60)
        reported = [r for r in REPORTS if r in result.stderr]
        if result.returncode not in (0, 1) or reported:
            failures += 1
            print("FAIL: %s: status %d %s\n%s" % (name, result.returncode, reported, result.stderr[-2000:]))
    print("%d inputs, %d failures" % (len(names), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
