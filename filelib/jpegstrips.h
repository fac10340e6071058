#pragma once
// The JPEG writer's parameters, and the striped writer that encodes a large image on
// every core into the same bytes whatever the number of cores.
//
// The image is cut into strips of whole MCU rows. Each strip is compressed on its own
// with the standard tables and read back as quantized coefficients, whose symbols are
// counted; the summed counts give one set of optimal tables; each strip's coefficients
// are then coded with those tables, and the strips' entropy-coded data are joined with
// restart markers (the restart interval is one strip) behind the first strip's headers.
// Restarts and tables change only the entropy coding, and every step before it (colour
// conversion, 2x2 downsampling without smoothing, the DCT and quantization) works
// within an MCU, so the decoded pixels are those of a single optimized stream.
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

class CVFile;

struct JpegWriteSettings {
  int quality = 75;
  bool density = false;  // write the density in dots per inch
  UINT16 dotsPerInch = 0;
};

// Prepares a created compressor for width x height RGB rows: the library's defaults,
// then the settings, no arithmetic coding, no smoothing, the quality with baseline
// tables, and optimized or standard Huffman tables.
void setUpJpegCompressor(j_compress_ptr compressor, JDIMENSION width, JDIMENSION height,
                         const JpegWriteSettings& settings, bool optimizeCoding);

// Rows per strip: a multiple of the 16-row MCU, small enough that a strip of the widest
// image the writer takes (65500 pixels) has fewer than 65536 MCUs.
constexpr int kJpegStripRows = 32;
// Images of at least this many pixels (and two strips) are written in strips.
constexpr int64_t kJpegStripedPixels = int64_t{1} << 20;

// Whether an image of this size is written in strips (depends on the size alone).
bool jpegWritesInStrips(int32_t width, int32_t height);

// Writes the RGB rows (width x 3 bytes each, no padding) as a complete JPEG file through
// `file` and flushes it. False on any failure, with the library's text in `message`
// (JMSG_LENGTH_MAX bytes); the file may then hold part of the image.
bool writeJpegInStrips(const uint8_t* rgb, int32_t width, int32_t height, const JpegWriteSettings& settings,
                       CVFile* file, char* message);

// Tests: the most bytes of coefficients kept between the two passes (0 restores the
// default); beyond it each strip is decoded again from its first-pass bytes.
void setJpegCoefficientBudgetForTest(uint64_t bytes);
