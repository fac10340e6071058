/*
 * Encodes raw samples into JPEG bytes in memory with libjpeg's own encoder and can splice APP1
 * segments into the result, giving tests input and reference files that do not depend on the code
 * under test.
 */
#pragma once
// JPEG files made directly with libjpeg, for colour spaces our own writer never makes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

struct JpegFixtureOptions {
  int quality = 100;
  bool adobe = false;
  bool progressive = false;
  bool optimize = false;
  int dotsPerInch = 0;  // 0: no density
};

// Encodes width x height samples of `components` channels in the given spaces.
inline std::vector<uint8_t> encodeJpegWith(const std::vector<uint8_t>& samples, int width, int height, int components,
                                           J_COLOR_SPACE input, J_COLOR_SPACE stored,
                                           const JpegFixtureOptions& options) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  // libjpeg's default error handler exits the process, so a bad argument ends the whole test
  // program.
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = input;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, stored);
  // Has to follow jpeg_set_colorspace, which sets this flag itself, to TRUE for CMYK.
  c.write_Adobe_marker = options.adobe ? TRUE : FALSE;
  c.optimize_coding = options.optimize ? TRUE : FALSE;
  if (options.dotsPerInch) {
    c.density_unit = 1;
    c.X_density = c.Y_density = static_cast<UINT16>(options.dotsPerInch);
  }
  jpeg_set_quality(&c, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < height; ++y) {
    // Rows are packed without padding; libjpeg's signature lacks const but the encoder only reads
    // them.
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + static_cast<size_t>(y) * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // out and size are final only after jpeg_finish_compress has flushed the data.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  // jpeg_mem_dest allocated this buffer with malloc because out started as null, and destroying
  // the compressor does not release it.
  std::free(out);
  return bytes;
}

inline std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& samples, int width, int height, int components,
                                       J_COLOR_SPACE input, J_COLOR_SPACE stored, bool adobe = false,
                                       bool progressive = false) {
  JpegFixtureOptions options;
  options.adobe = adobe;
  options.progressive = progressive;
  return encodeJpegWith(samples, width, height, components, input, stored, options);
}

// Inserts an APP1 segment right after SOI (before any existing segment).
inline std::vector<uint8_t> withApp1(std::vector<uint8_t> jpeg, const std::string& payload, size_t at = 2) {
  // The length field counts its own two bytes but not the marker: 16 payload bytes give 00 12. It
  // has 16 bits, so a payload can have at most 65533 bytes.
  size_t length = payload.size() + 2;
  std::vector<uint8_t> segment = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
  return jpeg;
}
