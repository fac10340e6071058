#include "viewer/framepaint.h"

#include <cairo.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/utils.h>
// Last: Xlib defines macros (None, Bool, Status) that toolkit headers must not see.
#include <X11/Xlib.h>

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
}  // namespace

void paintFrame(wxDC& dc, const uint32_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0 || pitch < width) return;
  auto* cr = static_cast<cairo_t*>(dc.GetHandle());
  if (!cr) {
    paintThroughBitmap(dc, pixels, width, height, pitch);
    return;
  }
  // The frame's memory is cairo's RGB24 layout already (the top byte unused).
  cairo_surface_t* frame = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, pitch * 4);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_flush(frame);
  cairo_surface_destroy(frame);
}

void sendPaintsToServer() {
  const wxDisplayInfo display = wxGetDisplayInfo();
  if (display.type == wxDisplayX11 && display.dpy) XFlush(static_cast<Display*>(display.dpy));
}
