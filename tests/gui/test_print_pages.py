"""A real print (57607) of a 4000 x 500 panorama to a PDF file through GTK's print dialog
and its "Print to File" printer, checked with poppler's tools: as many pages as the
page's shape gives slices of the panorama's full height, every column of the panorama
printed once and in order (the slices that pdfimages takes out of the file, column by
column against the panorama), each slice drawn at one scale across and down (pdfimages'
x-ppi and y-ppi), the last page's narrower slice at the scale of the others with the
rest of its page blank (pdftoppm's drawing of every page).

Only GTK's file backend is loaded (GTK_PRINT_BACKENDS), which needs neither D-Bus nor a
print server."""
import math
import os
import subprocess
import time

from PIL import Image, ImageDraw

from lvgui import Display, Program, check, crop, mean_difference, wait_for

WIDTH, HEIGHT = 4000, 500
BAND = 100
COLOURS = [(255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255)]
# The selected row of GTK's (Adwaita) printer list.
SELECTED = (53, 132, 228)


def make_panorama(path, width=WIDTH, height=HEIGHT):
    """A whole panorama (wider than 1.7 times its height, loaded alone): bands of BAND
    columns in six full colours, whose order differs between the upper and the lower half
    and from page to page. Channels of only 0 and 255 keep their values through the
    module's tone correction."""
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for band in range(width // BAND):
        left = band * BAND
        draw.rectangle((left, 0, left + BAND - 1, height // 2 - 1), fill=COLOURS[band % 6])
        draw.rectangle((left, height // 2, left + BAND - 1, height - 1), fill=COLOURS[(band + 3) % 6])
    image.save(path, quality=95)


def tool(*args):
    run = subprocess.run(list(args), capture_output=True, text=True)
    check(run.returncode == 0, "%s failed: %s" % (args[0], run.stderr))
    return run.stdout


def pdf_info(path):
    """pdfinfo's fields, or None while the file is not a whole PDF yet."""
    if not os.path.exists(path):
        return None
    run = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    return dict(line.split(":", 1) for line in run.stdout.splitlines() if ":" in line)


def page_images(path):
    """(page, width, height, x-ppi, y-ppi) of every image pdfimages lists."""
    rows = tool("pdfimages", "-list", path).splitlines()[2:]
    return [(int(f[0]), int(f[3]), int(f[4]), int(f[12]), int(f[13])) for f in (r.split() for r in rows) if f]


def column_differences(a, b):
    """The mean absolute difference of each column of two equally sized RGB images."""
    check(a.size == b.size, "images of different sizes %s and %s" % (a.size, b.size))
    w, h = a.size
    pa, pb = a.load(), b.load()
    return [sum(abs(x - y) for r in range(0, h, 5) for x, y in zip(pa[c, r], pb[c, r])) / (3 * len(range(0, h, 5)))
            for c in range(w)]


def choose_print_to_file(display, shot_path):
    """In GTK's print dialog: the "Print to File" printer (the only one the file backend
    lists; its row appears once the backend has reported it), then Print."""
    dialog = wait_for(lambda: display.windows_named("^Print$"), timeout=30, what="GTK's print dialog")[-1]
    display.xdotool("windowfocus", "--sync", dialog)
    geometry = display.xdotool("getwindowgeometry", "--shell", dialog)
    g = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    rect = [int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])]
    # Down in the printer list selects its first row; the selection shows in the
    # selection colour.
    def selected():
        display.key("Down")
        shot = crop(display.screenshot(shot_path), rect)
        return sum(1 for p in shot.getdata() if p == SELECTED) > 2000
    wait_for(selected, timeout=20, step=0.3, what='"Print to File" selected in the print dialog')
    display.key("Return")
    wait_for(lambda: not display.windows_named("^Print$"), timeout=30, what="the print dialog to close")


def check_pages(pdf, source):
    info = pdf_info(pdf)
    pages = int(info["Pages"])
    images = sorted(page_images(pdf))
    check([p for p, *_ in images] == list(range(1, pages + 1)), "not one image on every page: %s" % images)
    widths = [w for _, w, _, _, _ in images]
    heights = {h for _, _, h, _, _ in images}
    check(heights == {HEIGHT}, "slices not of the panorama's full height %d: %s" % (HEIGHT, heights))
    page_w, page_h = (float(v) for v in info["Page size"].split()[0:3:2])
    # Each slice is as wide as the page's shape allows at the full height (the printer's
    # pixels round the shape, so one column either way).
    slice_width = widths[0]
    shape = page_w * HEIGHT / page_h
    check(abs(slice_width - math.floor(shape)) <= 1,
          "slices of %d columns on a %.1f x %.1f page, expected %d" % (slice_width, page_w, page_h, math.floor(shape)))
    check(all(w == slice_width for w in widths[:-1]), "slices of differing widths: %s" % widths)
    check(sum(widths) == WIDTH, "the pages hold %d columns of %d: %s" % (sum(widths), WIDTH, widths))
    check(pages == -(-WIDTH // slice_width), "%d pages for slices of %d of %d columns" % (pages, slice_width, WIDTH))
    for page, w, _, xppi, yppi in images:
        check(abs(xppi - yppi) <= 1, "page %d is drawn at %d x %d pixels per inch" % (page, xppi, yppi))
    # What each page's slice holds: its own columns of the panorama, each once.
    prefix = os.path.join(os.path.dirname(pdf), "slice")
    tool("pdfimages", "-png", pdf, prefix)
    for page, w, _, _, _ in images:
        held = Image.open("%s-%03d.png" % (prefix, page - 1)).convert("RGB")
        left = (page - 1) * slice_width
        worst = max(column_differences(held, source.crop((left, 0, left + w, HEIGHT))))
        check(worst < 30, "page %d does not hold columns %d to %d (a column %.0f levels off)" % (page, left, left + w, worst))
    # Each page, drawn by poppler: its slice at one scale from the top left corner, the
    # rest of the page blank.
    prefix = os.path.join(os.path.dirname(pdf), "page")
    tool("pdftoppm", "-r", "24", "-png", pdf, prefix)
    for page, w, _, _, _ in images:
        drawn = Image.open("%s-%0*d.png" % (prefix, len(str(pages)), page)).convert("RGB")
        scale = min(drawn.size[0] / slice_width, drawn.size[1] / HEIGHT)
        left = (page - 1) * slice_width
        want = Image.new("RGB", drawn.size, (255, 255, 255))
        want.paste(source.crop((left, 0, left + w, HEIGHT)).resize((round(w * scale), round(HEIGHT * scale)),
                                                                   Image.BILINEAR))
        difference = mean_difference(drawn, want)
        check(difference < 20, "page %d does not show its slice at the scale of the others "
              "(mean difference %.1f levels)" % (page, difference))
    return pages


def main():
    with Display() as display, Program("print_pages") as program:
        panorama = os.path.join(program.dir, "wide.jpg")
        make_panorama(panorama)
        # The file printer writes "output.pdf" into the program's current folder.
        pdf = os.path.join(program.dir, "output.pdf")
        program.start(display, panorama, env={"GTK_PRINT_BACKENDS": "file"})
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, timeout=30, what="frames of the panorama")
        program.probe("command 57607")
        choose_print_to_file(display, os.path.join(program.dir, "dialog.png"))
        wait_for(lambda: pdf_info(pdf), timeout=60, what="the printed PDF file")
        pages = check_pages(pdf, Image.open(panorama).convert("RGB"))
        program.probe("command 57665")
        check(program.wait(15) == 0, "exit after printing: " + program.stderr)
    print("ok (%d pages)" % pages)


if __name__ == "__main__":
    main()
