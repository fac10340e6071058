// Writes the clip that the Timing page plays, "dino.avi": a small dinosaur walking on
// the spot, 24 frames of 96 x 64 pixels, uncompressed, through our AVI writer. Run at
// build time; the argument is the file to write.
#include <cmath>
#include <cstdio>
#include <vector>

#include "filelib/avicodec.h"
#include "filelib/formatcodec.h"
#include "filelib/vfile.h"

namespace {

constexpr int kWidth = 96, kHeight = 64, kFrames = 24;

// One frame of RGB bytes, top row first. The figure's parts are filled ellipses and lines made of
// them, and a later shape covers an earlier one.
struct Canvas {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3);
  void dot(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Points outside the canvas are dropped, so shapes may reach over its edge.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &rgb[static_cast<size_t>((y * kWidth + x) * 3)];
    p[0] = r, p[1] = g, p[2] = b;
  }
  // Tests each pixel of the canvas against the ellipse equation; neither radius may be 0, as both
  // are divisors.
  void ellipse(double cx, double cy, double rx, double ry, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) dot(x, y, r, g, b);
      }
  }
  void thick(double x0, double y0, double x1, double y1, double width, uint8_t r, uint8_t g, uint8_t b) {
    // A line is 41 discs whose radius is width, so it is about twice width thick. The longest one,
    // the tail, is some 25 pixels, which puts the discs about 0.6 pixel apart and leaves no gaps.
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width, width, r, g, b);
    }
  }
};

void drawFrame(Canvas& c, int frame) {
  // One full turn over the 24 frames: frame 24 would equal frame 0, so the clip repeats without a
  // jump.
  const double phase = 2.0 * M_PI * frame / kFrames;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) y < 52 ? c.dot(x, y, 200, 225, 250) : c.dot(x, y, 90, 160, 70);
  // Twice the phase makes the body rise and sink twice in a cycle, once for each step. At frame 3
  // it is at its full 1.5 pixels.
  const double bob = 1.5 * std::sin(2 * phase);
  const uint8_t r = 60, g = 140, b = 60;
  c.thick(30, 36 + bob, 8, 44 + 3 * std::sin(phase), 2.5, r, g, b);          // tail
  c.ellipse(42, 36 + bob, 16, 9, r, g, b);                                     // body
  c.thick(54, 32 + bob, 64, 18 + bob, 3.5, r, g, b);                           // neck
  c.ellipse(68, 16 + bob, 7, 4.5, r, g, b);                                    // head
  // The cast cuts off the fraction, so a bob of 1.5 moves the eye by 1.
  c.dot(70, 14 + static_cast<int>(bob), 0, 0, 0);                              // eye
  // The feet swing in opposite directions: at frame 6 stride is 6 and both stand at x = 42, at
  // frame 18 they are at 30 and 54.
  const double stride = 6 * std::sin(phase);
  c.thick(36, 42 + bob, 36 + stride, 52, 2.5, r - 20, g - 30, b - 20);        // far leg
  c.thick(48, 42 + bob, 48 - stride, 52, 2.5, r, g, b);                        // near leg
  c.thick(56, 36 + bob, 60, 40 + bob + std::cos(phase), 1.2, r, g, b);         // arm
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.avi\n", argv[0]);
    return 2;
  }
  CVFile* file = new CVFile;
  if (!file->Open(argv[1], CVFile::modeWriter)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    delete file;
    return 1;
  }
  bool written;
  {
    // The writer and the stream end with this block, before the file is discarded or closed.
    CVFileByteStream stream(file);
    lvcodec::AviWriter writer;
    written = writer.begin(stream, kWidth, kHeight, 3, nullptr);
    for (int frame = 0; written && frame < kFrames; ++frame) {
      Canvas canvas;
      drawFrame(canvas, frame);
      written = writer.addFrame(canvas.rgb.data());
    }
    written = written && writer.finish();
  }
  if (!written) file->Discard();
  // A failing Close counts as a failed write, so the exit code is 0 only when the file was closed
  // successfully.
  const bool closed = written && file->Close() != 0;
  delete file;
  if (!closed) std::fprintf(stderr, "%s: writing %s failed\n", argv[0], argv[1]);
  return closed ? 0 : 1;
}
