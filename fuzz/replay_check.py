#!/usr/bin/python3
"""Replays every input that fuzzing found (the shared reproducers beside the repository,
each folder's README.md says how each one showed) the way its README row shows it, and
checks the sound behaviour: the reader refuses or reads it with a status of 0 or 1,
without a signal, a sanitizer report or a hang; memory-hungry inputs are refused inside a
memory limit; dumps and conversions read back as the same tree or scene; a batch job
ends. Every file of the folders must have a row here (a new reproducer without one
fails the test). The two inputs of the window program are replayed by the window test
gui_fuzz_window_inputs.

usage: replay_check.py PROGRAM_FOLDER [FIXTURES]
(FIXTURES defaults to ../shared/fixtures/fuzz beside the source tree; when it is absent
the test is skipped with exit status 77.)"""
import filecmp
import os
import re
import resource
import shutil
import subprocess
import sys

SKIP = 77
REPORTS = ("AddressSanitizer", "runtime error", "LeakSanitizer", "terminate called")
# Reproducers of the window program, replayed under a display by tests/gui.
WINDOW_INPUTS = ("viewer/lng-width-stall.lng", "viewer/lng-width-stall.ini", "viewer/window-left-min.ini")

failures = []


def fail(message):
    failures.append(message)


class Replay:
    def __init__(self, program, fixtures, work):
        self.lvtool = os.path.join(program, "lvtool")
        self.lumivex = os.path.join(program, "Lumivex")
        self.fixtures = fixtures
        self.work = work
        with open(self.lvtool, "rb") as f:
            # Address space limits and the sanitizer's shadow memory do not mix.
            self.sanitized = b"__asan_init" in f.read()

    def run(self, label, command, ok=(0, 1), memory_mb=None, cwd=None, env=None, timeout=60, stdin=None):
        """Runs one command; returns (status, stdout, stderr) or None after a failure."""
        limit = None
        if memory_mb and not self.sanitized:
            def limit():
                size = memory_mb << 20
                resource.setrlimit(resource.RLIMIT_AS, (size, size))
        try:
            r = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=timeout,
                               preexec_fn=limit, cwd=cwd or self.work, env=env, stdin=stdin)
        except subprocess.TimeoutExpired:
            fail("%s: no end within %d s: %s" % (label, timeout, " ".join(command)))
            return None
        reported = [r_ for r_ in REPORTS if r_ in r.stderr]
        if r.returncode < 0 or r.returncode not in ok or reported:
            fail("%s: status %d %s: %s\n%s" % (label, r.returncode, reported, " ".join(command), r.stderr[-1500:]))
            return None
        return r.returncode, r.stdout, r.stderr

    def path(self, name):
        return os.path.join(self.fixtures, name)

    def copy(self, name, as_name=None):
        target = os.path.join(self.work, as_name or os.path.basename(name))
        shutil.copyfile(self.path(name), target)
        return target

    # One way of replaying per kind of input.
    def read_with(self, *subcommand):
        def replay(name):
            self.run(name, [self.lvtool] + list(subcommand) + [self.copy(name)])
        return replay

    def refused_within(self, memory_mb, *subcommand, as_name=None):
        """A file that asks for far more memory than it holds: refused inside the limit."""
        def replay(name):
            result = self.run(name, [self.lvtool] + list(subcommand) + [self.copy(name, as_name)],
                              ok=(1,), memory_mb=memory_mb)
            if result and not result[2].strip():
                fail("%s: refused without a word on standard error" % name)
        return replay

    def scene_within(self, memory_mb):
        def replay(name):
            self.run(name, [self.lvtool, "scene", "load", self.copy(name)], memory_mb=memory_mb)
        return replay

    def convert_without_blocking(self, name):
        # A texture named /dev/stdin: standard input is a pipe that never closes.
        out = os.path.join(self.work, "out.xql")
        self.run(name, [self.lvtool, "scene", "convert", self.copy(name), out], stdin=subprocess.PIPE, timeout=30)

    def dump_reads_back(self, name):
        once = os.path.join(self.work, "once.txt")
        result = self.run(name, [self.lvtool, "xnode", "dump", self.copy(name)], ok=(0,))
        if not result:
            return
        with open(once, "w") as f:
            f.write(result[1])
        again = self.run(name, [self.lvtool, "xnode", "dump", once], ok=(0,))
        if again and again[1] != result[1]:
            fail("%s: the dump does not read back as the same tree:\n%s\n---\n%s" % (name, result[1], again[1]))

    def hide_keys_stay(self, name):
        first = self.copy(name, "first.3d")
        saved = os.path.join(self.work, "saved.3d")
        if not self.run(name, [self.lvtool, "scene", "convert", first, saved, "--plain"], ok=(0,)):
            return
        dumps = []
        for scene in (first, saved):
            xql = scene[:-3] + ".xql"
            if not self.run(name, [self.lvtool, "scene", "convert", scene, xql], ok=(0,)):
                return
            result = self.run(name, [self.lvtool, "xql", "dump", xql], ok=(0,))
            if not result:
                return
            dumps.append(result[1])
        if dumps[0] != dumps[1]:
            fail("%s: the saved scene differs from the loaded one" % name)

    def ambient_stays(self, name):
        scenes = [self.copy(name, "g0.3d")]
        for i in range(3):
            scenes.append(os.path.join(self.work, "g%d.3d" % (i + 1)))
            if not self.run(name, [self.lvtool, "scene", "convert", scenes[i], scenes[i + 1], "--plain"], ok=(0,)):
                return
        ambients = []
        for scene in scenes:
            result = self.run(name, [self.lvtool, "scene", "load", scene], ok=(0,))
            if not result:
                return
            ambients.append(re.findall(r"ambient [0-9, ]+", result[1]))
        if any(a != ambients[0] for a in ambients) or not ambients[0]:
            fail("%s: the ambient colour changes from save to save: %s" % (name, ambients))

    def batch_job_ends(self, folder):
        work = os.path.join(self.work, "batch")
        shutil.copytree(self.path(folder), work)
        self.run(folder, [self.lvtool, "pano", "script", "job.txt"], cwd=work, timeout=120)

    def movie_quality(self, folder):
        """A "JpegQuality" past any sense: the movie is written, and the setting named."""
        work = os.path.join(self.work, "movie")
        shutil.copytree(self.path(folder), work)
        env = dict(os.environ, LUMIVEX_PROFILE=os.path.join(work, "Lumivex.ini"), HOME=work, TMPDIR=work)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        movie = os.path.join(work, "o.mov")
        result = self.run(folder, [self.lumivex, "-o", movie, os.path.join(work, "IMG_0001#2.jpg")], ok=(0,),
                          env=env, timeout=120)
        if not result:
            return
        if not os.path.exists(movie):
            fail("%s: no movie written" % folder)
        if '"JpegQuality"' not in result[2]:
            fail("%s: the setting out of range is not named: %s" % (folder, result[2][-500:]))


def table(r):
    """Path below the fixtures (a file, or a folder replayed as one) -> its replay."""
    chunk = "scene-exif-batch/chunk/"
    exif = "scene-exif-batch/exif/"
    return {
        "attach-block-handle.txt": r.read_with("scene", "import"),
        "nan_vertex.xql": lambda n: r.run(n, [r.lvtool, "scene", "convert", r.copy(n),
                                               os.path.join(r.work, "nan.xql")]),
        "oom-huge44k.jpg": r.refused_within(600, "image", "info"),
        "slow-tall.bmp": r.refused_within(600, "image", "info"),
        "slow-strips.tif": r.refused_within(600, "image", "info", as_name="slow-strips.tif"),
        "hang-mapname-dev-stdin.xql": r.convert_without_blocking,
        "blank-name.txt": r.dump_reads_back,
        "root-value-with-children.txt": r.dump_reads_back,
        chunk + "print-matrix-keys-overread.3d": r.read_with("scene", "load"),
        chunk + "print-hide-keys-overread.3d": r.read_with("scene", "load"),
        chunk + "print-vertices-overread.3d": r.read_with("scene", "load"),
        chunk + "oom-notstored-descriptor-min.3d": r.scene_within(800),
        chunk + "oom-notstored-1GB-loads.3d": r.scene_within(800),
        chunk + "roundtrip-dangling-hide-keys.3d": r.hide_keys_stay,
        chunk + "roundtrip-settings-not-stored.3d": r.ambient_stays,
        exif + "lightsource-float-to-int.jpg": r.read_with("exif"),
        exif + "exposure-program-float-to-int.jpg": r.read_with("exif"),
        exif + "thumbnail-length-negative.jpg": r.read_with("exif"),
        "scene-exif-batch/batch-stall": r.batch_job_ends,
        "viewer/movie-quality": r.movie_quality,
    }


def inputs(fixtures):
    """Every file below the fixtures but the READMEs, as paths relative to them."""
    found = []
    for folder, _, files in os.walk(fixtures):
        for f in files:
            if f != "README.md":
                found.append(os.path.relpath(os.path.join(folder, f), fixtures))
    return sorted(found)


def main():
    program = os.path.abspath(sys.argv[1])
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fixtures = sys.argv[2] if len(sys.argv) > 2 else os.path.join(source, "..", "shared", "fixtures", "fuzz")
    if not os.path.isdir(fixtures):
        print("SKIP: no reproducers at %s (the shared folder sits beside the repository)" % fixtures)
        return SKIP
    work = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "fuzz_reproducers_replay")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    r = Replay(program, fixtures, work)
    replays = table(r)
    covered = set(WINDOW_INPUTS)
    for entry in replays:
        if os.path.isdir(r.path(entry)):
            covered.update(os.path.join(entry, f) for f in os.listdir(r.path(entry)))
        else:
            covered.add(entry)
    for name in inputs(fixtures):
        if name not in covered:
            fail("%s: a reproducer without a replay here" % name)
    count = 0
    for entry, replay in sorted(replays.items()):
        if not os.path.exists(r.path(entry)):
            fail("%s: listed here but not among the reproducers" % entry)
            continue
        replay(entry)
        count += 1
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print("%d reproducers replayed, every one refused or read cleanly" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
