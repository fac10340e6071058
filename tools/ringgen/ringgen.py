#!/usr/bin/python3
"""Ring generator: a synthetic image set with known geometry for the stitching tests.

A photograph (by default one of Debian's mate-backgrounds wallpapers) is wrapped on a
cylinder around the camera, mirrored once so that the cylinder closes without a seam.
The generator cuts N perspective views from its centre with known pan and tilt angles,
adds per-view exposure offsets and vignetting, writes them as IMG_0001.jpg ... and
writes the truth beside them in "truth.txt":

    focal <pixels>
    image <index> <file> pan <deg> tilt <deg> roll <deg> exposure <levels> vignette <amount> gain <factor>

Angles follow the engine's scene conventions: pan turns about the vertical axis and
falls from one image to the next (the next image lies to the right), positive tilt
looks up, a view's x axis points right and its y axis along the view.

By default the views have the focal length that the engine lays a new set out with
(so a correct search has nothing to change there); --focal-scale makes it deliberately
wrong by a factor. --hfov gives the views' own horizontal field of view instead, as a
real lens would, and makes them go round the full turn (a pan step of 360 / count),
whatever the engine's first guess. --gain-jitter multiplies each view's brightness by
its own factor.
"""
import argparse
import math
import os
import random
import sys

import numpy as np
from PIL import Image

DEFAULT_PHOTO = "/usr/share/backgrounds/mate/nature/Dune.jpg"

# The lens the engine assumes for a new set and the overlap it keeps.
LENS_FOV = 53.13
RING_TEST = 0.9


def layout_focal(count, width, height):
    """Focal length in pixels and the pan step of the engine's new layout of count images."""
    angle = LENS_FOV if width >= height else width / height * LENS_FOV
    if count * angle / RING_TEST >= 360:
        angle = 360.0 / count
        factor = min(13.0 / count, 1.0)
    else:
        factor = 1.1
    # The scene builder's focal length is in half pixels (its quads span 2w units).
    focal_units = width * factor / math.tan(math.radians(angle / 0.8 / 2))
    return focal_units / 2.0, angle


def rotation(tilt, roll, pan):
    """The engine's Euler rotation Rz(pan) Rx(tilt) Ry(roll), degrees."""
    cx, sx = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    cy, sy = math.cos(math.radians(roll)), math.sin(math.radians(roll))
    cz, sz = math.cos(math.radians(pan)), math.sin(math.radians(pan))
    return np.array([
        [cy * cz - sx * sy * sz, -cx * sz, sy * cz + cy * sz * sx],
        [cy * sz + sx * sy * cz, cx * cz, sy * sz - cy * cz * sx],
        [-cx * sy, sx, cx * cy],
    ])


def cylinder_texture(photo_path, focal):
    """The photograph and its mirror side by side, scaled so that one texel is about one
    view pixel on the cylinder of radius focal."""
    photo = Image.open(photo_path).convert("RGB")
    width = max(16, int(round(2 * math.pi * focal)))
    half = width // 2
    height = max(16, int(round(photo.height * half / photo.width)))
    left = photo.resize((half, height), Image.LANCZOS)
    texture = Image.new("RGB", (half * 2, height))
    texture.paste(left, (0, 0))
    texture.paste(left.transpose(Image.FLIP_LEFT_RIGHT), (half, 0))
    return np.asarray(texture, dtype=np.float64)


def sample(texture, u, v):
    """Bilinear sample at texel coordinates; u wraps around the cylinder, v is clamped."""
    th, tw = texture.shape[0], texture.shape[1]
    v = np.clip(v, 0, th - 1.001)
    u0 = np.floor(u).astype(np.int64)
    v0 = np.floor(v).astype(np.int64)
    fu = (u - u0)[..., None]
    fv = (v - v0)[..., None]
    u0 %= tw
    u1 = (u0 + 1) % tw
    v1 = np.minimum(v0 + 1, th - 1)
    top = texture[v0, u0] * (1 - fu) + texture[v0, u1] * fu
    bottom = texture[v1, u0] * (1 - fu) + texture[v1, u1] * fu
    return top * (1 - fv) + bottom * fv


def render_view(texture, focal, width, height, pan, tilt, roll, exposure, vignette, gain=1.0):
    th, tw = texture.shape[0], texture.shape[1]
    radius = tw / (2 * math.pi)
    cols, rows = np.meshgrid(np.arange(width) + 0.5, np.arange(height) + 0.5)
    # Pixel (col, row) looks along local (x, focal, z) with x to the right and z up.
    x = cols - width / 2.0
    z = height / 2.0 - rows
    local = np.stack([x, np.full_like(x, focal), z], axis=-1)
    world = local @ rotation(tilt, roll, pan).T
    dx, dy, dz = world[..., 0], world[..., 1], world[..., 2]
    azimuth = np.degrees(np.arctan2(-dx, dy))  # the pan angle of the direction
    u = (-azimuth / 360.0) * tw  # falling pan runs to the right
    v = th / 2.0 - dz / np.hypot(dx, dy) * radius
    pixels = sample(texture, u, v)
    if vignette:
        r2 = (x * x + z * z) / ((width / 2.0) ** 2 + (height / 2.0) ** 2)
        pixels *= (1.0 - vignette * r2)[..., None]
    pixels *= gain
    pixels += exposure
    return Image.fromarray(np.clip(np.rint(pixels), 0, 255).astype(np.uint8), "RGB")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("folder", help="where the views and truth.txt are written")
    p.add_argument("--count", type=int, default=8)
    p.add_argument("--width", type=int, default=320)
    p.add_argument("--height", type=int, default=240)
    p.add_argument("--photo", default=DEFAULT_PHOTO)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--pan-jitter", type=float, default=0.0, help="each pan step varies by up to +- this (deg)")
    p.add_argument("--tilt-jitter", type=float, default=0.0, help="each tilt varies by up to +- this (deg)")
    p.add_argument("--focal-scale", type=float, default=1.0, help="true focal / the engine's assumed focal")
    p.add_argument("--hfov", type=float, default=0.0,
                   help="the views' horizontal field of view (deg); the views then make a full turn")
    p.add_argument("--gain-jitter", type=float, default=0.0, help="each view's gain varies by up to +- this fraction")
    p.add_argument("--exposure", type=float, default=0.0, help="alternating +- exposure offset in levels")
    p.add_argument("--vignette", type=float, default=0.0, help="corner darkening fraction")
    p.add_argument("--quality", type=int, default=92)
    p.add_argument("--first", type=int, default=1, help="number of the first file")
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    if args.count < 2 or args.width < 16 or args.height < 16:
        sys.exit("ringgen: at least two views of at least 16 x 16 pixels")
    rng = random.Random(args.seed)
    assumed, step = layout_focal(args.count, args.width, args.height)
    focal = assumed * args.focal_scale
    closed = abs(step * args.count - 360.0) < 1e-6
    if args.hfov > 0:
        focal = args.width / 2.0 / math.tan(math.radians(args.hfov / 2.0))
        step, closed = 360.0 / args.count, True
    texture = cylinder_texture(args.photo, focal)
    # Jittered steps; a closed ring keeps its steps summing to 360 degrees.
    steps = [step + rng.uniform(-args.pan_jitter, args.pan_jitter) for _ in range(args.count)]
    if closed:
        mean = sum(steps) / len(steps)
        steps = [s - mean + step for s in steps]
    os.makedirs(args.folder, exist_ok=True)
    lines = ["focal %.4f" % focal]
    pan = 0.0
    for i in range(args.count):
        tilt = rng.uniform(-args.tilt_jitter, args.tilt_jitter)
        exposure = args.exposure if i % 2 == 0 else -args.exposure
        gain = 1.0 + rng.uniform(-args.gain_jitter, args.gain_jitter) if args.gain_jitter else 1.0
        name = "IMG_%04d.jpg" % (args.first + i)
        view = render_view(texture, focal, args.width, args.height, pan, tilt, 0.0, exposure, args.vignette,
                           gain)
        view.save(os.path.join(args.folder, name), quality=args.quality)
        lines.append("image %d %s pan %.4f tilt %.4f roll 0.0000 exposure %.1f vignette %.3f gain %.3f"
                     % (i, name, pan, tilt, exposure, args.vignette, gain))
        pan -= steps[i]
    with open(os.path.join(args.folder, "truth.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
