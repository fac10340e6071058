#!/usr/bin/python3
"""lvtool image reads and writes every codec's format: files made by PIL and ffmpeg are
converted into each format, and PIL (ffprobe for movies) reads back the same pixels."""
import os
import shutil
import subprocess
import sys

from PIL import Image

lvtool = os.path.join(os.environ["LV_BIN_DIR"], "lvtool")
work = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "codecs_lvtool")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
problems = []


def lv(*args):
    r = subprocess.run([lvtool, "image", *args], capture_output=True, text=True)
    return r.returncode, r.stdout.strip() + r.stderr.strip()


def rgb(path):
    im = Image.open(path)
    im.load()
    return im.convert("RGB")


src = Image.new("RGB", (41, 27))
src.putdata([(x * 6 % 256, y * 9 % 256, (x + y) * 4 % 256) for y in range(27) for x in range(41)])
paletted = src.quantize(64)
sources = {}
for ext, im in (("tga", src), ("bmp", src), ("gif", paletted), ("tif", src)):
    sources[ext] = os.path.join(work, "src." + ext)
    im.save(sources[ext])
movie = os.path.join(work, "src.avi")
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=40x30:rate=30:duration=0.2",
                "-c:v", "rawvideo", "-pix_fmt", "bgr24", movie], check=True)

# Every format in, every format that takes the pixels out.
for ext, path in sources.items():
    code, text = lv("info", path)
    want_bpp = "bpp=1" if ext == "gif" else "bpp=3"
    if code or f"format={ 'TGA' if ext == 'tga' else ext.upper().replace('TIF', 'TIFF') }" not in text \
            or "width=41 height=27" not in text or want_bpp not in text:
        problems.append(f"info {path}: {code} {text}")
    for out_ext in ("tga", "bmp", "tif", "gif"):
        if out_ext == "gif" and ext != "gif":
            continue  # GIF takes 1-byte images only
        out = os.path.join(work, f"{ext}-to.{out_ext}")
        code, text = lv("convert", path, out)
        if code:
            problems.append(f"convert {path} {out}: {text}")
            continue
        if list(rgb(out).getdata()) != list(rgb(path).getdata()):
            problems.append(f"{out}: PIL reads other pixels than {path}")

# Movies: frame n by option, the frame count in the information.
code, text = lv("info", movie, "--frame", "4")
if code or "frames=6" not in text or "width=40 height=30" not in text:
    problems.append(f"info {movie}: {code} {text}")
frame_bmp = os.path.join(work, "frame4.bmp")
code, text = lv("convert", movie, frame_bmp, "--frame", "4")
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", movie, "-vf", "select=eq(n\\,4)", "-frames:v", "1", "-f",
                      "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
if code or rgb(frame_bmp).tobytes() != raw:
    problems.append(f"frame 4 of {movie}: {code} {text}")
code, text = lv("convert", movie, os.path.join(work, "none.bmp"), "--frame", "6")
if code == 0:
    problems.append("frame 6 of a 6-frame movie converted")
copy = os.path.join(work, "copy.avi")
code, text = lv("convert", sources["tga"], copy)
probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames,r_frame_rate", "-of", "csv=p=0", copy],
                       capture_output=True, text=True)
if code or probe.stdout.strip() != "rawvideo,41,27,30/1,1" or probe.stderr:
    problems.append(f"{copy}: {code} {text} ffprobe: {probe.stdout.strip()} {probe.stderr.strip()}")

print("\n".join(problems))
sys.exit(1 if problems else 0)
