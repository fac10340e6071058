#!/usr/bin/python3
"""lvtool qtvr make writes QuickTime VR panorama movies that independent tools accept:
ffprobe lists the QTVR, panorama, JPEG and 'smc ' tracks with six tiles each, file(1)
calls the movie fast start, ffmpeg's decoded tiles put back together give the
panorama and the hotspot ids, and the atom reader written from Apple's documentation
finds every field where the format puts it."""
import json
import math
import os
import stat
import struct
import subprocess
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qtvr_reader as qr  # noqa: E402
from qtvr_checks import check, finish, psnr, work_folder  # noqa: E402

lvtool = os.path.join(os.environ["LV_BIN_DIR"], "lvtool")
work = work_folder("qtvr_movie")



def make(image, movie, *options):
    r = subprocess.run([lvtool, "qtvr", "make", image, movie, *map(str, options)], capture_output=True, text=True)
    return r.returncode, (r.stdout + r.stderr).strip()


def photo_like(width, height, seed):
    """A smooth, textured picture: noise in cells of 160, 48 and 16 pixels, resampled,
    plus gradients."""
    rng = np.random.default_rng(seed)
    layers = []
    for cell in (160, 48, 16):
        small = rng.integers(0, 256, (height // cell + 2, width // cell + 2, 3), dtype=np.uint8)
        layers.append(np.asarray(Image.fromarray(small).resize((width, height), Image.BICUBIC), dtype=float))
    y, x = np.mgrid[0:height, 0:width]
    picture = 0.5 * layers[0] + 0.3 * layers[1] + 0.2 * layers[2]
    picture[..., 0] += 30 * np.sin(x / 50.0)
    picture[..., 2] += 30 * np.cos(y / 40.0)
    return Image.fromarray(np.clip(picture, 0, 255).astype(np.uint8), "RGB")


def decode(movie, stream, pixel_format, width):
    """The stream's frames as ffmpeg decodes them, stacked top to bottom."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-ignore_editlist", "1", "-i", movie, "-map", f"0:{stream}",
                        "-f", "rawvideo", "-pix_fmt", pixel_format, "-"], capture_output=True)
    channels = 3 if pixel_format == "rgb24" else 1
    return np.frombuffer(r.stdout, np.uint8).reshape(-1, width, channels) if channels == 3 else None


def decode_indexes(movie, stream, name):
    """The 8-bit tiles of a stream, as palette indexes (paletted PNG frames)."""
    pattern = os.path.join(work, name + "-%d.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-ignore_editlist", "1", "-i", movie, "-map", f"0:{stream}",
                    "-f", "image2", pattern], check=True)
    tiles = []
    for i in range(1, 7):
        tile = Image.open(pattern % i)
        check(tile.mode == "P", f"{name}: tile {i} decodes as {tile.mode}, not palette indexes")
        tiles.append(np.asarray(tile))
    return np.concatenate(tiles)



# --- A cylinder with hotspots: a 1200 x 250 panorama turned a quarter turn -------------
panorama = photo_like(1200, 250, 1)
rotated = panorama.rotate(90, expand=True)  # counter-clockwise: 250 wide, 1200 high
rotated_path = os.path.join(work, "room.bmp")
rotated.save(rotated_path)
ids = np.zeros((1200, 250), np.uint8)
ids[100:420, 10:130] = 1   # crosses a tile edge (tiles of 200 rows)
ids[700:1000, 131:249] = 2  # ends one pixel short of the right edge, width not a multiple of 4
ids[1150:, :] = 3
hot = Image.fromarray(ids, "P")
hot.putpalette([255, 255, 255] + [200, 0, 0] * 255)
hot_path = os.path.join(work, "room-hot.gif")
hot.save(hot_path)
movie_path = os.path.join(work, "room.mov")
code, text = make(rotated_path, movie_path, "--hotspots", hot_path, "--hotspot", 1, "Door", "http://example.org/a",
                  "--hotspot", 2, "", "A<next.mov> T<myself>", "--hotspot", 3, "Floor", "", "--view", "320x240",
                  "--quality", 75, "--zoom", 2)
check(code == 0 and "VRPano_MakePano result: 0" in text, f"cylinder with hotspots: {code} {text}")

probe = subprocess.run(["ffprobe", "-v", "error", "-ignore_editlist", "1", "-count_frames", "-show_streams", "-of",
                        "json", movie_path], capture_output=True, text=True)
streams = json.loads(probe.stdout or "{}").get("streams", [])
tags = [s.get("codec_tag_string") for s in streams]
check(tags == ["qtvr", "pano", "jpeg", "smc "], f"ffprobe streams: {tags}")
for s in streams[2:]:
    check(s.get("nb_read_frames") == "6", f"stream {s.get('codec_tag_string')}: {s.get('nb_read_frames')} frames")
    check((s.get("width"), s.get("height")) == (250, 200), f"tile size {s.get('width')}x{s.get('height')}")
kind = subprocess.run(["file", "-b", movie_path], capture_output=True, text=True).stdout
check("fast start" in kind, f"file(1): {kind.strip()}")

tiles = decode(movie_path, 2, "rgb24", 250)
if check(tiles is not None and tiles.shape == (1200, 250, 3), f"decoded tiles: {None if tiles is None else tiles.shape}"):
    quality = psnr(tiles, np.asarray(rotated))
    check(quality >= 35, f"tiles against the turned panorama: PSNR {quality:.1f} dB")
indexes = decode_indexes(movie_path, 3, "room-hot")
check(indexes.shape == ids.shape and (indexes == ids).all(),
      f"hotspot tiles: {np.count_nonzero(indexes != ids) if indexes.shape == ids.shape else indexes.shape} "
      "pixels differ from the index image")

# --- The atom tree -----------------------------------------------------------------------
m = qr.Movie(movie_path)
check(m.top_kinds == [b"moov", b"mdat"], f"top-level atoms {m.top_kinds}")
check(m.bytes[4:8] == b"moov" and m.bytes[12:16] == b"mvhd", "the movie atom and its header open the file")
check((m.time_scale, m.duration, m.next_track_id) == (3600, 7200, 5), f"mvhd {m.time_scale} {m.duration} {m.next_track_id}")
check(m.user_data.get("ctyp") == b"qtvr", f"ctyp user data {m.user_data}")
vr, pano, image, hotspot = (m.tracks + [None] * 4)[:4]
check([t.media_type for t in m.tracks] == ["qtvr", "pano", "vide", "vide"], f"media {[t.media_type for t in m.tracks]}")
check([t.id for t in m.tracks] == [1, 2, 3, 4], f"track ids {[t.id for t in m.tracks]}")
check([t.enabled for t in m.tracks] == [True, True, False, False], f"enabled {[t.enabled for t in m.tracks]}")
check([t.volume for t in m.tracks] == [1.0, 0, 0, 0], f"volumes {[t.volume for t in m.tracks]}")
check([(t.width, t.height) for t in m.tracks] == [(320, 240), (320, 240), (250, 200), (250, 200)],
      f"track sizes {[(t.width, t.height) for t in m.tracks]}")
check([t.time_scale for t in m.tracks] == [3600, 3600, 600, 600], f"media scales {[t.time_scale for t in m.tracks]}")
check([t.edits for t in m.tracks] == [[(7200, 0, 1.0)]] * 2 + [[(7200, 0, 1.5)]] * 2,
      f"edit lists {[t.edits for t in m.tracks]}")
check([t.duration for t in m.tracks] == [7200] * 4, f"track durations {[t.duration for t in m.tracks]}")
check(vr.references == {"pano": [2]}, f"QTVR track references {vr.references}")
check(pano.references == {"imgt": [3], "hott": [4]}, f"panorama track references {pano.references}")
check(image.references == {} and hotspot.references == {}, "image tracks refer to nothing")
for track in (image, hotspot):
    check(track.durations == [300] * 6 and len(track.descriptions) == 1 and track.sample_descriptions == [1] * 6,
          f"{track.media_type} samples: {track.durations}, {len(track.descriptions)} descriptions")
jpeg, smc = qr.video_description(image.descriptions[0]), qr.video_description(hotspot.descriptions[0])
check((jpeg["codec"], jpeg["spatial"], jpeg["depth"], jpeg["width"], jpeg["height"], jpeg["dref"]) ==
      ("jpeg", 575, 24, 250, 200, 1), f"JPEG description {jpeg}")
check((smc["codec"], smc["spatial"], smc["depth"], smc["ctab"], smc["dref"]) == ("smc ", 0x400, 8, -1, 1),
      f"smc description {smc}")

# The QTVR sample description: its header, then the VR world container.
entry = vr.descriptions[0]
size, fmt, reserved1, reserved2, dref = struct.unpack(">I4sIHH", entry[:16])
check((size, fmt, reserved1, reserved2, dref) == (len(entry), b"qtvr", 0, 0, 1), f"QTVR description header "
      f"{(size, fmt, reserved1, reserved2, dref)}")
world = qr.parse_container(entry[16:])
check([(a.kind, a.id) for a in world.children] == [("vrsc", 1), ("imgp", 1), ("vrnp", 1)],
      f"world atoms {[(a.kind, a.id) for a in world.children]}")
check(struct.unpack(">HHIIIII", world.find("vrsc").data) == (2, 0, 0, 1, 0, 0, 0), "vrsc fields")
imaging = world.find("imgp").children
check([(a.kind, a.id, len(a.data)) for a in imaging] == [("impn", 1, 56), ("impn", 2, 56)],
      f"imaging atoms {[(a.kind, a.id, len(a.data)) for a in imaging]}")
check([struct.unpack(">HH5I6I2I", a.data)[:7] for a in imaging] == [(2, 0, 2, 7, 2, 0x300, 1), (2, 0, 1, 7, 2, 0x300, 0)],
      "impn fields: motion with direct drawing, then static")
node_id = world.find("vrnp").find("vrni", 1)
check(struct.unpack(">HH4sIIII", node_id.find("nloc", 1).data) == (2, 0, b"pano", 0, 0, 0, 0), "nloc fields")
check(len(pano.descriptions) == 1 and pano.descriptions[0] == struct.pack(">I4s6xH", 16, b"pano", 1),
      f"panorama description {pano.descriptions}")

# The node information sample, with one hot spot per table entry.
node = qr.parse_container(vr.samples[0])
check(vr.durations == [7200] and [a.kind for a in node.children] == ["ndhd", "hspa"], "node information atoms")
check(struct.unpack(">HH4sIIIII", node.find("ndhd", 1).data) == (2, 0, b"pano", 1, 0, 0, 0, 0), "ndhd fields")
spots = node.find("hspa", 1).children
check([(a.kind, a.id) for a in spots] == [("hots", 1), ("hots", 2), ("hots", 3)], f"hot spots {[(a.kind, a.id) for a in spots]}")
names = {1: "Door", 2: "", 3: "Floor"}
urls = {1: b"http://example.org/a", 2: b"A<next.mov> T<myself>", 3: b""}
for spot in spots:
    kinds = [a.kind for a in spot.children]
    info = struct.unpack(">HH4sII3i5f4hIII", spot.find("hsin", 1).data)
    check(info[:3] == (2, 0, b"url ") and info[4:] == (0,) * 4 + (0.0,) * 5 + (0,) * 7, f"hot spot {spot.id} hsin {info}")
    check(spot.find("url ", 1).data == urls[spot.id], f"hot spot {spot.id} URL {spot.find('url ', 1).data}")
    if names[spot.id]:
        string = spot.find("vrsg")
        usage, length = struct.unpack(">HH", string.data[:4])
        check(kinds == ["vrsg", "hsin", "url "] and info[3] == string.id and string.id != 0 and usage == 1 and
              string.data[4:] == names[spot.id].encode() + b"\0" and length == len(names[spot.id]),
              f"hot spot {spot.id} name atom {kinds} {string.data} id {info[3]}")
    else:
        check(kinds == ["hsin", "url "] and info[3] == 0, f"hot spot without a name: {kinds}, name atom {info[3]}")

# The panorama sample: limits from 250 x 200 tiles, 360 degrees, zoom 2.
sample = qr.parse_container(pano.samples[0])
check([a.kind for a in sample.children] == ["pdat"], f"panorama sample atoms {[a.kind for a in sample.children]}")
pdat = qr.pano_sample(sample.find("pdat", 1).data)
y = 250 * 3.14159 / (6 * 200) * (360 * 0.0027777778)
T = int(math.degrees(math.atan(y)) * math.pi / 3.14159)
F = min(int(math.degrees(math.atan(y / 2)) * math.pi / 3.14159), T)
expected = dict(majorVersion=2, minorVersion=0, imageRefTrackIndex=1, hotSpotRefTrackIndex=1, minPan=0, maxPan=360,
                minTilt=-T, maxTilt=T, minFieldOfView=2 * F, maxFieldOfView=2 * T, defaultPan=360, defaultTilt=0,
                defaultFieldOfView=2 * min(int(T * 0.9), T), imageSizeX=250, imageSizeY=1200, imageNumFramesX=1,
                imageNumFramesY=6, hotSpotSizeX=250, hotSpotSizeY=1200, hotSpotNumFramesX=1, hotSpotNumFramesY=6,
                flags=0, panoType=b"\0\0\0\0", reserved=0)
check(pdat == expected, f"cylinder pdat {pdat}, expected {expected}")

# --- Angles for 512 x 384 tiles, no hotspots ----------------------------------------------
wide = os.path.join(work, "wide.bmp")
photo_like(512, 2304, 2).save(wide)
wide_movie = os.path.join(work, "wide.mov")
code, text = make(wide, wide_movie, "--angle", 360, "--zoom", 2)
check(code == 0, f"512 x 384 tiles: {code} {text}")
w = qr.Movie(wide_movie)
check([t.media_type for t in w.tracks] == ["qtvr", "pano", "vide"], f"without hotspots: {[t.media_type for t in w.tracks]}")
check(w.tracks[1].references == {"imgt": [3]}, f"references without hotspots {w.tracks[1].references}")
check([a.kind for a in qr.parse_container(w.tracks[0].samples[0]).children] == ["ndhd"], "no hot spot parent")
pdat = qr.pano_sample(qr.parse_container(w.tracks[1].samples[0]).find("pdat", 1).data)
got = {k: pdat[k] for k in ("minPan", "maxPan", "defaultPan", "minTilt", "maxTilt", "minFieldOfView", "maxFieldOfView",
                            "defaultFieldOfView", "imageSizeX", "imageSizeY", "hotSpotRefTrackIndex", "hotSpotSizeY")}
check(got == dict(minPan=0, maxPan=360, defaultPan=360, minTilt=-34, maxTilt=34, minFieldOfView=38, maxFieldOfView=68,
                  defaultFieldOfView=60, imageSizeX=512, imageSizeY=2304, hotSpotRefTrackIndex=0, hotSpotSizeY=2304),
      f"512 x 384 angles {got}")

# --- A cube: six 64-pixel faces stacked ---------------------------------------------------
cube = os.path.join(work, "cube.bmp")
photo_like(64, 384, 3).save(cube)
cube_movie = os.path.join(work, "cube.mov")
code, text = make(cube, cube_movie, "--cube")
check(code == 0, f"cube: {code} {text}")
c = qr.Movie(cube_movie)
sample = qr.parse_container(c.tracks[1].samples[0])
check([a.kind for a in sample.children] == ["pdat", "cuvw"], f"cube sample atoms {[a.kind for a in sample.children]}")
pdat = qr.pano_sample(sample.find("pdat", 1).data)
got = [pdat[k] for k in qr.PDAT_FIELDS[4:]]
check(got == [0, 360, -45, 45, 5, 90, 0, 0, 45, 256, 64, 4, 1, 256, 64, 4, 1, 1, b"cube", 0], f"cube pdat {got}")
check(struct.unpack(">9f", sample.find("cuvw", 1).data) == (0, 360, -90, 90, 5, 120, 0, 0, 90), "cuvw fields")
faces = decode(cube_movie, 2, "rgb24", 64)
check(faces is not None and faces.shape == (384, 64, 3), "cube faces decode as six 64 x 64 tiles")

# --- Qualities: the codec quality in the description, the JPEG tables it gives ---------
small = os.path.join(work, "small.bmp")
photo_like(48, 96, 4).save(small)
for percent, codec in ((75, 575), (10, 10), (3, 1), (100, 1023), (0, 1)):
    out = os.path.join(work, f"q{percent}.mov")
    code, text = make(small, out, "--quality", percent)
    if not check(code == 0, f"quality {percent}: {code} {text}"):
        continue
    track = qr.Movie(out).tracks[2]
    check(qr.video_description(track.descriptions[0])["spatial"] == codec,
          f"quality {percent}: codec quality {qr.video_description(track.descriptions[0])['spatial']}, not {codec}")
    tile = os.path.join(work, f"q{percent}.jpg")
    with open(tile, "wb") as f:
        f.write(track.samples[0])
    reference = os.path.join(work, f"ref{percent}.jpg")
    Image.new("RGB", (48, 16)).save(reference, quality=round(math.sqrt(codec * 10000 / 1023)))
    check(Image.open(tile).quantization == Image.open(reference).quantization,
          f"quality {percent}: the tiles' JPEG tables differ from libjpeg's at quality {percent}")

# --- A height that six tiles do not divide: 1000 rows give tiles of 166 ------------------
tall = os.path.join(work, "tall.bmp")
tall_image = photo_like(40, 1000, 5)
tall_image.save(tall)
tall_movie = os.path.join(work, "tall.mov")
code, text = make(tall, tall_movie)
check(code == 0, f"1000 rows: {code} {text}")
t = qr.Movie(tall_movie)
check((t.tracks[2].width, t.tracks[2].height) == (40, 166), f"1000 rows: tiles {t.tracks[2].width}x{t.tracks[2].height}")
rows = decode(tall_movie, 2, "rgb24", 40)
check(rows is not None and rows.shape[0] == 996 and psnr(rows, np.asarray(tall_image)[:996]) >= 35,
      "1000 rows: the six tiles hold the first 996 rows")

# --- Failures keep the old movie and leave no temporary file ------------------------------
old = b"the old movie"


def reset(path):
    with open(path, "wb") as f:
        f.write(old)
    os.chmod(path, 0o640)


target = os.path.join(work, "keep.mov")
stray = os.path.join(work, "keep.mot")


def temporaries():
    return [n for n in os.listdir(work) if n.startswith(".keep.mov.")]


# A file of the name an earlier writer used for its temporary file is no obstacle and
# stays as it is.
reset(target)
with open(stray, "wb") as f:
    f.write(b"somebody's file")
code, text = make(small, target)
check(code == 0 and open(target, "rb").read(8)[4:] == b"moov", f"a stray keep.mot blocks the movie: {code} {text}")
check(open(stray, "rb").read() == b"somebody's file", "the stray file was touched")
os.remove(stray)
reset(target)
flat = os.path.join(work, "flat.bmp")
photo_like(40, 5, 6).save(flat)
code, text = make(flat, target)
check(code == 1 and "result: -50" in text, f"fewer rows than tiles: {code} {text}")
check(open(target, "rb").read() == old and not temporaries(), "a failed movie keeps the old one")
code, text = make(small, os.path.join(work, "missing", "x.mov"))
check(code == 1 and "result: -120" in text, f"missing folder: {code} {text}")
code, text = make(small, target)
check(code == 0 and open(target, "rb").read(4 + 4)[4:] == b"moov" and not temporaries(),
      f"a new movie replaces the old: {code} {text}")
check(stat.S_IMODE(os.stat(target).st_mode) == 0o640, "the replaced movie keeps its permissions")

finish()
