#include "viewer/mainwnd_bar_images.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "viewer/mainwnd_bar_pictures.h"

#include <vector>

namespace {

const wxColour kTransparent(0, 255, 0);
constexpr int kMainWidth = 55, kMainHeight = 38, kPlaySide = 16;

const char* mainBarWord(int id) {
  switch (id) {
    case 33001: return "New";
    case 33019: return "Stitch";
    case 33014: return "View";
    case 33010: return "Save";
    case 33030: return "Spot";
    case 33018: return "Opts";
    case 33012: return "Cam";
    case 33013: return "Image";
    case 33016: return "Tilt";
    default: return "?";
  }
}

wxBitmap withMask(wxBitmap bitmap) {
  bitmap.SetMask(new wxMask(bitmap, kTransparent));
  return bitmap;
}

// A small glyph of points (a polygon) for the play commands.
std::vector<wxPoint> playGlyph(int id) {
  switch (id) {
    case 200: return {{4, 4}, {12, 4}, {12, 12}, {4, 12}};                  // stop: a square
    case 205: return {{5, 3}, {13, 8}, {5, 13}};                           // forward
    case 206: return {{11, 3}, {3, 8}, {11, 13}};                          // rewind
    case 201: return {{6, 4}, {11, 8}, {6, 12}};                           // next frame
    case 202: return {{10, 4}, {5, 8}, {10, 12}};                          // previous frame
    case 203: return {{3, 3}, {5, 3}, {5, 7}, {12, 3}, {12, 13}, {5, 9}, {5, 13}, {3, 13}};     // to start
    case 204: return {{13, 3}, {11, 3}, {11, 7}, {4, 3}, {4, 13}, {11, 9}, {11, 13}, {13, 13}};  // to end
    default: return {{4, 4}, {12, 12}};
  }
}

}  // namespace

wxBitmap mainBarImage(int id) {
  wxBitmap bitmap(kMainWidth, kMainHeight, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(kTransparent));
  dc.Clear();
  // Edges smoothed into the green would be neither green nor the picture's colour and
  // show as a green fringe around the picture: the pictures are drawn with hard edges.
  if (wxGraphicsContext* context = dc.GetGraphicsContext()) context->SetAntialiasMode(wxANTIALIAS_NONE);
  drawMainPicture(dc, id);
  if (wxGraphicsContext* context = dc.GetGraphicsContext()) context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  // Text drawn over the transparent green would blend its edges into green: it stands on
  // a white plate of its own.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(2, 24, kMainWidth - 4, kMainHeight - 25);
  dc.SetTextForeground(wxColour(0, 0, 0));
  dc.SetFont(wxFont(wxFontInfo(7)));
  const wxString word = mainBarWord(id);
  const wxSize extent = dc.GetTextExtent(word);
  dc.DrawText(word, (kMainWidth - extent.x) / 2, kMainHeight - extent.y);
  dc.SelectObject(wxNullBitmap);
  return withMask(bitmap);
}

wxBitmap playBarImage(int id) {
  wxBitmap bitmap(kPlaySide, kPlaySide, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(kTransparent));
  dc.Clear();
  dc.SetPen(wxPen(wxColour(0, 0, 0)));
  dc.SetBrush(wxBrush(wxColour(0, 0, 0)));
  const std::vector<wxPoint> glyph = playGlyph(id);
  dc.DrawPolygon(static_cast<int>(glyph.size()), glyph.data());
  dc.SelectObject(wxNullBitmap);
  return withMask(bitmap);
}
