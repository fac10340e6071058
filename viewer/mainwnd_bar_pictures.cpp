#include "viewer/mainwnd_bar_pictures.h"

#include <wx/dc.h>

namespace {

// Each picture stands in the upper part of the button, centred: 28 x 22 pixels from here.
constexpr int kLeft = 14, kTop = 1;

const wxColour kInk(30, 30, 30);
const wxColour kPaper(250, 250, 250);
const wxColour kSky(90, 160, 230);
const wxColour kGrass(60, 150, 60);
const wxColour kSun(250, 200, 40);
const wxColour kRed(210, 40, 40);
const wxColour kGrey(150, 150, 150);
const wxColour kDiskBlue(40, 70, 160);

void pen(wxDC& dc, const wxColour& colour, int width = 1) { dc.SetPen(wxPen(colour, width)); }
void fill(wxDC& dc, const wxColour& colour) { dc.SetBrush(wxBrush(colour)); }
void noFill(wxDC& dc) { dc.SetBrush(*wxTRANSPARENT_BRUSH); }

// A small landscape photograph: sky, a hill and the sun, in a dark frame.
void photo(wxDC& dc, int x, int y, int w, int h) {
  pen(dc, kInk);
  fill(dc, kSky);
  dc.DrawRectangle(x, y, w, h);
  pen(dc, kGrass);
  fill(dc, kGrass);
  const wxPoint hill[] = {{x + 1, y + h - 2}, {x + w / 3, y + h / 2}, {x + w - 2, y + h - 2}};
  dc.DrawPolygon(3, hill);
  pen(dc, kSun);
  fill(dc, kSun);
  dc.DrawCircle(x + w - w / 4 - 1, y + h / 4 + 1, 2);
}

// New: a blank page with its corner folded and a star of a new thing.
void drawNew(wxDC& dc) {
  pen(dc, kInk);
  fill(dc, kPaper);
  const wxPoint page[] = {{kLeft + 6, kTop + 1}, {kLeft + 18, kTop + 1}, {kLeft + 23, kTop + 6},
                          {kLeft + 23, kTop + 21}, {kLeft + 6, kTop + 21}};
  dc.DrawPolygon(5, page);
  dc.DrawLine(kLeft + 18, kTop + 1, kLeft + 18, kTop + 6);
  dc.DrawLine(kLeft + 18, kTop + 6, kLeft + 23, kTop + 6);
  pen(dc, kSun, 2);
  const int cx = kLeft + 6, cy = kTop + 5;
  dc.DrawLine(cx - 5, cy, cx + 5, cy);
  dc.DrawLine(cx, cy - 5, cx, cy + 5);
  dc.DrawLine(cx - 3, cy - 3, cx + 3, cy + 3);
  dc.DrawLine(cx - 3, cy + 3, cx + 3, cy - 3);
}

// Stitch: two photographs side by side joined by a seam of stitches.
void drawStitch(wxDC& dc) {
  photo(dc, kLeft - 1, kTop + 4, 15, 14);
  photo(dc, kLeft + 14, kTop + 4, 15, 14);
  pen(dc, kRed, 2);
  for (int y = kTop + 2; y < kTop + 20; y += 4) dc.DrawLine(kLeft + 11, y, kLeft + 17, y + 2);
}

// View (the preview): an eye.
void drawView(wxDC& dc) {
  pen(dc, kInk, 2);
  fill(dc, kPaper);
  dc.DrawEllipse(kLeft, kTop + 5, 28, 13);
  pen(dc, kDiskBlue);
  fill(dc, kSky);
  dc.DrawCircle(kLeft + 14, kTop + 11, 5);
  pen(dc, kInk);
  fill(dc, kInk);
  dc.DrawCircle(kLeft + 14, kTop + 11, 2);
}

// Save: a diskette.
void drawSave(wxDC& dc) {
  pen(dc, kInk);
  fill(dc, kDiskBlue);
  dc.DrawRectangle(kLeft + 4, kTop + 1, 21, 21);
  fill(dc, kGrey);
  dc.DrawRectangle(kLeft + 9, kTop + 1, 11, 7);
  pen(dc, kDiskBlue);
  fill(dc, kDiskBlue);
  dc.DrawRectangle(kLeft + 16, kTop + 2, 2, 5);
  pen(dc, kInk);
  fill(dc, kPaper);
  dc.DrawRectangle(kLeft + 7, kTop + 12, 15, 9);
}

// Spot (a hotspot): a target with a pointing arrow on it.
void drawSpot(wxDC& dc) {
  pen(dc, kRed);
  fill(dc, kRed);
  dc.DrawCircle(kLeft + 12, kTop + 10, 10);
  fill(dc, kPaper);
  dc.DrawCircle(kLeft + 12, kTop + 10, 7);
  fill(dc, kRed);
  dc.DrawCircle(kLeft + 12, kTop + 10, 3);
  pen(dc, kInk);
  fill(dc, kPaper);
  const wxPoint arrow[] = {{kLeft + 13, kTop + 11}, {kLeft + 26, kTop + 16}, {kLeft + 21, kTop + 17},
                           {kLeft + 25, kTop + 21}, {kLeft + 23, kTop + 22}, {kLeft + 19, kTop + 18},
                           {kLeft + 16, kTop + 21}};
  dc.DrawPolygon(7, arrow);
}

// Opts (the options): three sliders with their knobs.
void drawOptions(wxDC& dc) {
  const int knobs[] = {8, 19, 12};
  for (int i = 0; i < 3; ++i) {
    const int y = kTop + 4 + i * 7;
    pen(dc, kInk, 2);
    dc.DrawLine(kLeft + 2, y, kLeft + 26, y);
    pen(dc, kInk);
    fill(dc, kGrey);
    dc.DrawRectangle(kLeft + knobs[i] - 2, y - 3, 5, 7);
  }
}

// Cam (select the camera): a camera with its lens and flash.
void drawCamera(wxDC& dc) {
  pen(dc, kInk);
  fill(dc, kGrey);
  dc.DrawRectangle(kLeft + 1, kTop + 6, 26, 15);
  dc.DrawRectangle(kLeft + 5, kTop + 3, 7, 4);
  fill(dc, kInk);
  dc.DrawCircle(kLeft + 15, kTop + 13, 6);
  fill(dc, kSky);
  dc.DrawCircle(kLeft + 15, kTop + 13, 3);
  fill(dc, kSun);
  dc.DrawRectangle(kLeft + 21, kTop + 8, 4, 3);
}

// Image (select an image): one photograph, a pointer on it.
void drawImage(wxDC& dc) {
  photo(dc, kLeft + 1, kTop + 2, 26, 19);
  pen(dc, kSun, 2);
  noFill(dc);
  dc.DrawRectangle(kLeft - 1, kTop, 30, 23);
}

// Tilt (tilt and lens tuning): a tilted horizon against a level one, with the angle's arc.
void drawTilt(wxDC& dc) {
  pen(dc, kGrey, 2);
  dc.DrawLine(kLeft, kTop + 16, kLeft + 28, kTop + 16);
  pen(dc, kRed, 2);
  dc.DrawLine(kLeft + 2, kTop + 20, kLeft + 26, kTop + 4);
  pen(dc, kInk);
  noFill(dc);
  dc.DrawEllipticArc(kLeft + 4, kTop + 6, 20, 20, 0, 34);
  fill(dc, kInk);
  const wxPoint head[] = {{kLeft + 22, kTop + 8}, {kLeft + 26, kTop + 9}, {kLeft + 23, kTop + 12}};
  dc.DrawPolygon(3, head);
}

}  // namespace

void drawMainPicture(wxDC& dc, int id) {
  switch (id) {
    case 33001: drawNew(dc); break;
    case 33019: drawStitch(dc); break;
    case 33014: drawView(dc); break;
    case 33010: drawSave(dc); break;
    case 33030: drawSpot(dc); break;
    case 33018: drawOptions(dc); break;
    case 33012: drawCamera(dc); break;
    case 33013: drawImage(dc); break;
    case 33016: drawTilt(dc); break;
    default: break;
  }
}
