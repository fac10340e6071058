/*
 * Draws a ring of squares into memory bitmaps for the status and intro pictures, and turns decoded
 * movie frames into bitmaps. Both still pictures go through picture(), which paints the ground and
 * the ring; the intro then reopens the finished bitmap to add its title. introAnimationFrames()
 * prefers the movie and falls back to twelve small drawn frames, so its list is not empty.
 */
#include "viewer/app_pictures.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <cstring>

#include "filelib/image.h"
#include "platform/paths.h"

namespace {

// A ring of photographs seen from above: the program's emblem.
void drawRing(wxDC& dc, wxPoint centre, int radius, double turn) {
  const int photos = 8;
  for (int i = 0; i < photos; ++i) {
    // With turn 0 the first square sits at the right and the third (i = 2, a quarter turn) at the
    // bottom, since y grows downwards.
    double angle = turn + i * 2.0 * M_PI / photos;
    int x = centre.x + static_cast<int>(std::lround(std::cos(angle) * radius));
    int y = centre.y + static_cast<int>(std::lround(std::sin(angle) * radius));
    // The green value ends at 120 + 15 * 7 = 225, so it fits a byte.
    unsigned char shade = static_cast<unsigned char>(120 + 15 * i);
    dc.SetBrush(wxBrush(wxColour(40, shade, 200)));
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(x - radius / 4, y - radius / 4, radius / 2, radius / 2);
  }
}

wxBitmap picture(int width, int height, double turn) {
  wxBitmap bitmap(width, height, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(16, 24, 48)));
  dc.Clear();
  // A 64 x 64 picture gets radius 24 and squares of 12, which reach to 32 + 24 + 6 = 62 and stay
  // inside.
  drawRing(dc, wxPoint(width / 2, height / 2), std::min(width, height) * 3 / 8, turn);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

wxBitmap statusPicture() { return picture(64, 64, 0.0); }

wxBitmap introPicture() {
  wxBitmap bitmap = picture(320, 160, 0.0);
  wxMemoryDC dc(bitmap);
  dc.SetTextForeground(*wxWHITE);
  dc.DrawText("Lumivex Studio", 10, 8);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

std::vector<wxBitmap> movieFrames(const std::string& path) {
  std::vector<wxBitmap> frames;
  CImage movie;
  if (!movie.Load(path) || !movie.codec) return frames;
  for (int32_t frame = 0; frame < movie.frameCount; ++frame) {
    // Frame 0 is taken from the pixels Load() left; a later frame that fails ends the list but
    // keeps the frames before it.
    if (frame > 0 && !movie.codec->ReadFrame(frame)) break;
    if (movie.bytesPerPixel != 3 || !movie.pixels || movie.width <= 0 || movie.height <= 0) break;
    wxImage image(movie.width, movie.height, false);
    std::memcpy(image.GetData(), movie.pixels, static_cast<size_t>(movie.width) * movie.height * 3);
    frames.emplace_back(image, 24);
  }
  return frames;
}

std::vector<wxBitmap> introAnimationFrames() {
  std::vector<wxBitmap> frames = movieFrames(lv::programFolder() + "intro.avi");
  if (!frames.empty()) return frames;
  // Each frame turns the ring by 7.5 degrees; twelve steps make 90, two spacings of the eight
  // squares, so the step after the last would land on the first frame's positions.
  for (int i = 0; i < 12; ++i) frames.push_back(picture(32, 32, i * M_PI / 24));
  return frames;
}
