#include "viewer/framepaint.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/utils.h>
// Last: Xlib defines macros (None, Bool, Status) that toolkit headers must not see.
#include <X11/Xlib.h>

#include "platform/parallel/workers.h"

namespace {
// A device context without a cairo context behind it gets the frame as a bitmap.
void paintThroughBitmap(wxDC& dc, const uint32_t* pixels, int width, int height, int pitch) {
  wxImage image(width, height, false);
  unsigned char* rgb = image.GetData();
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x, rgb += 3) {
      rgb[0] = static_cast<unsigned char>(row[x] >> 16);
      rgb[1] = static_cast<unsigned char>(row[x] >> 8);
      rgb[2] = static_cast<unsigned char>(row[x]);
    }
  }
  dc.DrawBitmap(wxBitmap(image, 24), 0, 0);
}
// The frame in an image the window's surface makes for it: for an X window that is
// memory the X server reads itself, which cairo would otherwise copy the frame into on
// the GUI thread alone before sending it. The copy runs on the cores the process may
// use. Kept from frame to frame while the display and the size stay.
class ServerImage {
 public:
  // The image holding the frame, or null when the surface makes no such image.
  cairo_surface_t* fill(cairo_surface_t* target, const uint32_t* pixels, int width, int height, int pitch) {
    if (!fits(target, width, height) && !make(target, width, height)) return nullptr;
    // Waits until the server has read the previous frame out of it.
    cairo_surface_flush(image_);
    unsigned char* data = cairo_image_surface_get_data(image_);
    const int stride = cairo_image_surface_get_stride(image_);
    const int bands = std::min(height, 16);
    // The processors the program may use now (a view follows a taskset on the running
    // program, as the rasteriser does), not the count read at start.
    lv::parallelFor(bands, lv::currentProcessors(), [&](int band) {
      for (int y = band * height / bands; y < (band + 1) * height / bands; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, pixels + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(width) * 4);
    });
    cairo_surface_mark_dirty(image_);
    return image_;
  }

 private:
  bool fits(cairo_surface_t* target, int width, int height) const {
    return image_ && device_ == cairo_surface_get_device(target) && width_ == width && height_ == height;
  }
  bool make(cairo_surface_t* target, int width, int height) {
    release();
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB) return false;
    image_ = cairo_surface_create_similar_image(target, CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS || !cairo_image_surface_get_data(image_)) {
      release();
      return false;
    }
    device_ = cairo_surface_get_device(target);
    width_ = width;
    height_ = height;
    return true;
  }
  void release() {
    if (image_) cairo_surface_destroy(image_);
    image_ = nullptr;
    device_ = nullptr;
  }

  cairo_surface_t* image_ = nullptr;
  cairo_device_t* device_ = nullptr;
  int width_ = 0, height_ = 0;
};

void paintSource(cairo_t* cr, cairo_surface_t* source, int width, int height) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
}
}  // namespace

void paintFrame(wxDC& dc, const uint32_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0 || pitch < width) return;
  auto* cr = static_cast<cairo_t*>(dc.GetHandle());
  if (!cr) {
    paintThroughBitmap(dc, pixels, width, height, pitch);
    return;
  }
  // Never destroyed: at exit the display it belongs to is already closed.
  static ServerImage* const serverImage = new ServerImage;
  if (cairo_surface_t* image = serverImage->fill(cairo_get_target(cr), pixels, width, height, pitch)) {
    paintSource(cr, image, width, height);
    return;
  }
  // The frame's memory is cairo's RGB24 layout already (the top byte unused).
  cairo_surface_t* frame = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, pitch * 4);
  paintSource(cr, frame, width, height);
  cairo_surface_flush(frame);
  cairo_surface_destroy(frame);
}

void sendPaintsToServer() {
  const wxDisplayInfo display = wxGetDisplayInfo();
  if (display.type == wxDisplayX11 && display.dpy) XFlush(static_cast<Display*>(display.dpy));
}
