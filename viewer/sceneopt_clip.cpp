/*
 * Decodes a whole AVI file into bitmaps and shows them in a loop. Play fills frames_ and starts
 * the timer, each tick moves current_ on and asks for a repaint, and onPaint draws that frame. The
 * file is closed before playing starts. With frames_ empty, ticks do nothing and only the
 * background is painted.
 */
#include "viewer/sceneopt_clip.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include "filelib/avicodec.h"
#include "filelib/formatcodec.h"
#include "filelib/vfile.h"
#include "platform/paths.h"

namespace {
// Integer division makes this 66 ms, a little faster than 15 frames a second.
constexpr int kFrameMilliseconds = 1000 / 15;

// A decoded frame as a toolkit image (3 bytes R, G, B; other depths are converted).
bool toImage(const lvcodec::DecodedImage& decoded, wxImage& image) {
  const int w = decoded.width, h = decoded.height;
  if (w <= 0 || h <= 0) return false;
  image.Create(w, h, false);
  unsigned char* out = image.GetData();
  const uint8_t* in = decoded.pixels.data();
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Checked before the loop so that it never reads past the buffer: 96 x 64 pixels of 3 bytes need
  // 18432.
  if (decoded.pixels.size() < pixels * static_cast<size_t>(decoded.bytesPerPixel)) return false;
  for (size_t i = 0; i < pixels; ++i) {
    switch (decoded.bytesPerPixel) {
      case 1: {
        const uint8_t v = in[i];
        // A full palette has 256 entries of 3 bytes, so value 5 takes bytes 15 to 17. Without one
        // the value itself becomes a grey.
        const bool palette = decoded.palette.size() >= 768;
        out[3 * i] = palette ? decoded.palette[3u * v] : v;
        out[3 * i + 1] = palette ? decoded.palette[3u * v + 1] : v;
        out[3 * i + 2] = palette ? decoded.palette[3u * v + 2] : v;
        break;
      }
      case 3:
      case 4:
        // The fourth byte of a 4-byte pixel is skipped.
        for (int c = 0; c < 3; ++c) out[3 * i + static_cast<size_t>(c)] = in[i * static_cast<size_t>(decoded.bytesPerPixel) + static_cast<size_t>(c)];
        break;
      default:
        return false;
    }
  }
  return true;
}
}  // namespace

std::string clipPath() { return lv::programFolder() + "dino.avi"; }

ClipControl::ClipControl(wxWindow* parent, int id, const wxSize& size) : wxWindow(parent, id, wxDefaultPosition, size), timer_(this) {
  // wxAutoBufferedPaintDC requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &ClipControl::onPaint, this);
  Bind(wxEVT_TIMER, &ClipControl::onTimer, this);
}

bool ClipControl::Play(const std::string& path) {
  frames_.clear();
  CVFile* file = new CVFile;
  if (!file->Open(path, CVFile::modeRead)) {
    delete file;
    return false;
  }
  {
    // The block ends the reader and the stream before the file they read from is closed and
    // deleted.
    CVFileByteStream stream(file);
    lvcodec::AviReader reader;
    if (reader.open(stream))
      for (int n = 0; n < reader.frameCount(); ++n) {
        lvcodec::DecodedImage decoded;
        wxImage image;
        // A frame that fails to decode is left out and the rest still play.
        if (reader.readFrame(n, decoded) && toImage(decoded, image)) frames_.emplace_back(image);
      }
  }
  file->Close();
  delete file;
  current_ = 0;
  if (frames_.empty()) return false;
  timer_.Start(kFrameMilliseconds);
  Refresh();
  return true;
}

void ClipControl::onTimer(wxTimerEvent&) {
  if (frames_.empty()) return;
  current_ = (current_ + 1) % frameCount();
  Refresh(false);
}

void ClipControl::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  if (frames_.empty()) return;
  const wxBitmap& frame = frames_[static_cast<size_t>(current_)];
  const wxSize client = GetClientSize();
  // A frame larger than the control gets negative offsets and is cut equally on both sides.
  dc.DrawBitmap(frame, (client.GetWidth() - frame.GetWidth()) / 2, (client.GetHeight() - frame.GetHeight()) / 2);
}
