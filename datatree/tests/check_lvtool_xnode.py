#!/usr/bin/env python3
"""lvtool xnode checked from outside: a language file in mixed styles is dumped to
its canonical text, which this script reads with its own small reader of the
canonical form (CRLF lines, one blank of indent per level, dotted collapsed chains,
quoted values) and compares with the values the file was written with."""
import os
import re
import subprocess
import sys

LVTOOL = os.path.join(os.environ["LV_BIN_DIR"], "lvtool")
FOLDER = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "datatree_lvtool")

SOURCE = (
    "// language file\n"
    "LANGUAGE {\r\n"
    "  English {\r\n"
    "    MENU { File = \"&File\"; Save = Save; \"Save As\" = 'Save &As...' }\n"
    "    DIALOG { Title = \"Options, general\" /* a comment */ Width = 0640 }\n"
    "  }\n"
    "  German\n"
    "  {\n"
    "    MENU.File = \"&Datei\"\n"
    "    Note = \"zwei\\nZeilen\"\n"
    "  }\n"
    "}\n"
    "SYS.LANGUAGE = English\n"
    "SYS.LANGUAGE.CONVERT = 1.50\n"
)

EXPECTED = {
    "LANGUAGE.English.MENU.File": "&File",
    "LANGUAGE.English.MENU.Save": "Save",
    "LANGUAGE.English.MENU.Save As": "Save &As...",
    "LANGUAGE.English.DIALOG.Title": "Options, general",
    "LANGUAGE.English.DIALOG.Width": "640",
    "LANGUAGE.German.MENU.File": "&Datei",
    "LANGUAGE.German.Note": "zwei\nZeilen",
    "SYS.LANGUAGE": "English",
    "SYS.LANGUAGE.CONVERT": "1.5",
}

LINE = re.compile(r"^( *)(.*?) =(?: (.*))?$")


def unquote(value):
    if len(value) >= 2 and value[0] in "\"'" and value[-1] == value[0]:
        value = value[1:-1]
        return re.sub(r"\\([\\n])", lambda m: "\\" if m.group(1) == "\\" else "\n", value)
    return value


def read_canonical(text):
    """path -> value of a canonical dump; fails on anything out of form."""
    assert text.endswith("\r\n"), "the text must end with a line end"
    lines = text[:-2].split("\r\n")
    assert all("\n" not in l and "\r" not in l for l in lines), "bare line ends inside the text"
    values, stack = {}, []  # stack: the paths of the open blocks
    for line in lines:
        if line.strip() == "}":
            assert line == " " * (len(stack) - 1) + "}", "closing brace at the wrong indent: %r" % line
            stack.pop()
            continue
        opens = line.endswith(" {")
        m = LINE.match(line[:-2] if opens else line)
        assert m, "line out of form: %r" % line
        indent, name, value = m.groups()
        assert len(indent) == len(stack), "indent %d at depth %d: %r" % (len(indent), len(stack), line)
        parent = stack[-1] if stack else ""
        path = ".".join(p for p in (parent, name) if p)
        if value is not None:
            values[path] = unquote(value)
        if opens:
            stack.append(path)
    assert not stack, "unclosed block"
    return values


def run(*args):
    return subprocess.run([LVTOOL, "xnode", *args], capture_output=True)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    source = os.path.join(FOLDER, "Lumivex.lng")
    with open(source, "wb") as f:
        f.write(SOURCE.encode())
    dumped = run("dump", source)
    assert dumped.returncode == 0, dumped.stderr
    text = dumped.stdout.decode()
    values = read_canonical(text)
    assert values == EXPECTED, "values differ:\n%r\n%r" % (values, EXPECTED)

    canonical = os.path.join(FOLDER, "canonical.lng")
    with open(canonical, "wb") as f:
        f.write(dumped.stdout)
    again = run("dump", canonical)
    assert again.stdout == dumped.stdout, "the canonical text is not stable"

    for path, value in [("LANGUAGE.English.MENU.File", "&File"), ("SYS.LANGUAGE", "English"),
                        ("LANGUAGE.German.Note", "zwei\nZeilen")]:
        got = run("get", source, path)
        assert got.returncode == 0 and got.stdout.decode() == value + "\n", (path, got.stdout)

    missing = run("dump", os.path.join(FOLDER, "missing.lng"))
    assert missing.returncode != 0 and b"missing.lng" in missing.stderr
    print("ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
