#pragma once
// The animation control of the Timing page (control 1141): plays an AVI clip through our
// AVI reader, one frame per tick of a timer, centred in the control, over and over. A
// clip that is missing or cannot be read leaves the control empty.
#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <string>
#include <vector>

class ClipControl final : public wxWindow {
 public:
  ClipControl(wxWindow* parent, int id, const wxSize& size);
  // Reads every frame of the clip and starts playing; false when nothing could be read.
  bool Play(const std::string& path);
  int frameCount() const { return static_cast<int>(frames_.size()); }
  int currentFrame() const { return current_; }

 private:
  void onPaint(wxPaintEvent&);
  void onTimer(wxTimerEvent&);

  std::vector<wxBitmap> frames_;
  int current_ = 0;
  wxTimer timer_;
};

// The clip file beside the program.
std::string clipPath();
