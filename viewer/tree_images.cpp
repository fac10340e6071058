#include "viewer/tree_images.h"

#include <wx/bitmap.h>

#include <cstdlib>

namespace {

struct Rgb {
  unsigned char r, g, b;
};

constexpr Rgb kGreen{0, 255, 0};

class Picture {
 public:
  Picture(wxImage& strip, int index, bool hidden) : strip_(strip), x0_(index * kTreePictureSide), hidden_(hidden) {}
  void dot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kTreePictureSide || y >= kTreePictureSide) return;
    if (hidden_) {  // hidden kinds are drawn in pale grey
      const int grey = 150 + (c.r + c.g + c.b) / 9;
      c = {static_cast<unsigned char>(grey), static_cast<unsigned char>(grey), static_cast<unsigned char>(grey)};
    }
    strip_.SetRGB(x0_ + x, y, c.r, c.g, c.b);
  }
  void box(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) dot(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, Rgb c, bool dashed = false) {
    for (int x = x0; x <= x1; ++x)
      if (!dashed || x % 2 == 0) dot(x, y0, c), dot(x, y1, c);
    for (int y = y0; y <= y1; ++y)
      if (!dashed || y % 2 == 0) dot(x0, y, c), dot(x1, y, c);
  }
  void disc(int cx, int cy, int radius, Rgb c) {
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x)
        if (x * x + y * y <= radius * radius) dot(cx + x, cy + y, c);
  }

 private:
  wxImage& strip_;
  int x0_;
  bool hidden_;
};

constexpr Rgb kBlack{0, 0, 0}, kDarkGrey{64, 64, 64}, kGrey{128, 128, 128}, kBlue{40, 80, 200},
    kLightBlue{120, 160, 240}, kYellow{250, 220, 40}, kBrown{140, 90, 40}, kRed{200, 40, 40}, kWhite{255, 255, 255};

void drawKind(Picture& p, int kind) {
  switch (kind) {
    case 0:  // camera: a body with a lens
      p.box(1, 4, 9, 11, kDarkGrey);
      p.box(10, 6, 12, 9, kBlack);
      p.disc(5, 7, 2, kLightBlue);
      break;
    case 1:  // light: a bulb with its foot
      p.disc(7, 5, 4, kYellow);
      p.box(5, 10, 9, 12, kGrey);
      break;
    case 2:  // dummy: a dashed frame
      p.frame(2, 2, 11, 11, kDarkGrey, true);
      break;
    case 3:  // object: a solid block
      p.box(2, 4, 9, 11, kBlue);
      p.box(4, 2, 11, 3, kLightBlue);
      p.box(10, 4, 11, 9, kLightBlue);
      break;
    case 4:  // object of a dotted name: the block with a white mark
      drawKind(p, 3);
      p.box(5, 7, 6, 8, kWhite);
      break;
    case 5:  // strip: a height field
      for (int x = 0; x < kTreePictureSide; ++x) {
        const int top = 6 + std::abs((x % 6) - 3);
        p.box(x, top, x, 12, kBrown);
      }
      break;
    case 6:  // dummy with a type index: a frame with a core
      p.frame(2, 2, 11, 11, kDarkGrey);
      p.box(5, 5, 8, 8, kRed);
      break;
    default:  // anything else: a small diamond
      for (int y = 0; y < 5; ++y) p.box(7 - y, 2 + y, 6 + y, 2 + y, kGrey), p.box(7 - y, 11 - y, 6 + y, 11 - y, kGrey);
      break;
  }
}

}  // namespace

wxImage treePictureStrip() {
  wxImage strip(kTreePictureSide * kTreePictures, kTreePictureSide);
  strip.SetRGB(wxRect(0, 0, strip.GetWidth(), strip.GetHeight()), kGreen.r, kGreen.g, kGreen.b);
  for (int i = 0; i < kTreePictures; ++i) {
    Picture picture(strip, i, i >= 8);
    drawKind(picture, i % 8);
  }
  return strip;
}

wxImageList* makeTreeImageList() {
  auto* list = new wxImageList(kTreePictureSide, kTreePictureSide, true, kTreePictures);
  // The width of one picture is the strip's height; the green pixels become transparent.
  // Each picture is cut from the image, not from a bitmap: the toolkit's cutting of a
  // masked bitmap reads past its pixels.
  const wxImage strip = treePictureStrip();
  for (int i = 0; i < kTreePictures; ++i) {
    wxImage picture = strip.GetSubImage(wxRect(i * kTreePictureSide, 0, kTreePictureSide, kTreePictureSide));
    picture.SetMaskColour(kGreen.r, kGreen.g, kGreen.b);
    list->Add(wxBitmap(picture));
  }
  return list;
}
