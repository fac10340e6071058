// The text bitmap through cairo on an A1 surface, read back row by row with the
// surface's stride (rows are padded to whole 32-bit words).
#include "viewer/textdraw.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr int kMaxSide = 32767;
constexpr int64_t kFarOff = int64_t{1} << 22;

// Cairo's font size is the em square. A positive height is the cell height (ascent +
// descent), reached by scaling with the face's own ratio; a negative one is the
// character height itself, as font heights have always been given.
void setCellHeight(cairo_t* cr, int cellHeight) {
  if (cellHeight < 0) {
    cairo_set_font_size(cr, -static_cast<double>(cellHeight));
    return;
  }
  cairo_set_font_size(cr, cellHeight);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  const double cell = e.ascent + e.descent;
  // In floating point: the height comes from a scene file and may be any integer.
  if (cell > 0.0) cairo_set_font_size(cr, static_cast<double>(cellHeight) * cellHeight / cell);
}
}  // namespace

bool drawTextBitmap(TextBitmap& out, int width, int height, const std::string& text, const std::string& face,
                    int cellHeight, int x, int y) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Cairo keeps positions in 24.8 fixed point, so one beyond about 2^23 pixels wraps
  // round and would put the text back onto the bitmap. Text placed that far off cannot
  // reach a bitmap of at most kMaxSide pixels a side: it stays blank.
  out.width = width;
  out.height = height;
  out.bits.assign(static_cast<size_t>(width) * height, 0);
  if (std::abs(static_cast<int64_t>(x)) > kFarOff || std::abs(static_cast<int64_t>(y)) > kFarOff) return true;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, options);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_select_font_face(cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  setCellHeight(cr, cellHeight);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  cairo_move_to(cr, x, y + e.ascent);
  cairo_show_text(cr, text.c_str());
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < height; ++row) {
    const unsigned char* line = data + static_cast<size_t>(row) * stride;
    // Pixels fill each 32-bit word from its least significant bit (little-endian bytes).
    for (int col = 0; col < width; ++col)
      out.bits[static_cast<size_t>(row) * width + col] = (line[col >> 3] >> (col & 7)) & 1;
  }
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return true;
}
