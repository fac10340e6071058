/*
 * Reads and writes JPEG images through libjpeg. Reading has two stages that share one
 * decompressor: ReadInfo parses the header and leaves the decompressor alive, and Read carries on
 * from there, or runs ReadInfo first when no header is waiting. Writing converts the image to RGB
 * and compresses it either in strips or in a single pass. A libjpeg error fills message_ and jumps
 * back to the last setjmp, so readHeader, readPixels and compress each set a jump point of their
 * own.
 */
#include "filelib/jpegcodec.h"

#include <cstdlib>
#include <cstring>

#include "core/trace.h"
#include "filelib/codecio.h"
#include "filelib/jpegio.h"
#include "filelib/jpegstrips.h"
#include "filelib/vfile.h"

CImageCodec* newJpegCodec(CImage& image) { return new CJpegCodec(image); }

namespace {

constexpr int32_t kLargestSide = 65500;
constexpr unsigned kApp1 = JPEG_APP0 + 1;
const char kExifHeader[] = "Exif\0\0";  // six bytes with the two zeros
const char kNoMemory[] = "The file could not be saved because of insufficient memory.";

// The cast holds only while library is the first member of ErrorManager, as err points at that
// member.
CJpegCodec::ErrorManager* errorsOf(j_common_ptr library) {
  return reinterpret_cast<CJpegCodec::ErrorManager*>(library->err);
}

// libjpeg requires that this function does not return. The setjmp it lands in must belong to a
// function still running.
[[noreturn]] void errorExit(j_common_ptr library) {
  CJpegCodec::ErrorManager* errors = errorsOf(library);
  library->err->format_message(library, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings go to the trace log, never to standard error.
void outputMessage(j_common_ptr library) {
  char text[JMSG_LENGTH_MAX];
  library->err->format_message(library, text);
  traceLog("CJpegCodec: %s\n", text);
}

bool isExif(const jpeg_saved_marker_ptr marker) {
  return marker->data_length >= 6 && std::memcmp(marker->data, kExifHeader, 6) == 0;
}

// The APP1 segment to keep: the EXIF one, else the last APP1 (editors often add an
// XMP APP1 after the camera's EXIF).
jpeg_saved_marker_ptr chooseApp1(jpeg_saved_marker_ptr list) {
  jpeg_saved_marker_ptr last = nullptr;
  for (jpeg_saved_marker_ptr marker = list; marker; marker = marker->next) {
    if (marker->marker != kApp1) continue;
    if (isExif(marker)) return marker;
    last = marker;
  }
  return last;
}

// Two big-endian length bytes as in the file, then the segment's data.
uint8_t* copySegment(jpeg_saved_marker_ptr marker) {
  if (!marker) return nullptr;
  auto* buffer = static_cast<uint8_t*>(std::malloc(marker->data_length + 2));
  if (!buffer) return nullptr;
  // The length counts its own two bytes: 1000 bytes of data give 1002, stored as 0x03 0xEA.
  unsigned length = marker->data_length + 2;
  buffer[0] = static_cast<uint8_t>(length >> 8);
  buffer[1] = static_cast<uint8_t>(length);
  std::memcpy(buffer + 2, marker->data, marker->data_length);
  return buffer;
}

// Unit 1 is dots per inch and 2 dots per centimetre: 118 per centimetre become 299.72. Without a
// unit the density is only an aspect ratio, hence 0 for unknown.
float resolutionOf(const jpeg_decompress_struct& header) {
  if (header.density_unit == 1) return static_cast<float>(header.X_density);
  if (header.density_unit == 2) return static_cast<float>(header.X_density * 2.54);
  return 0.0f;
}

uint8_t clampedDifference(int a, int b) { return static_cast<uint8_t>(a > b ? a - b : 0); }

// The samples are taken as inverted, 255 meaning no ink. A cyan sample of 200 with a black one of
// 205 gives k = 50 and red 150; a cyan sample of 30 would give 0.
void cmykToRgb(const JSAMPLE* in, uint8_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    int k = 255 - in[3];
    out[0] = clampedDifference(in[0], k);
    out[1] = clampedDifference(in[1], k);
    out[2] = clampedDifference(in[2], k);
  }
}

}  // namespace

CJpegCodec::CJpegCodec(CImage& owner) : CImageCodec(owner) {}

// Runs before the base destructor, so libjpeg is torn down while the stream it reads still exists.
CJpegCodec::~CJpegCodec() { destroyDecompressor(); }

void CJpegCodec::destroyDecompressor() {
  if (decompressorAlive_) jpeg_destroy_decompress(&decompressor_);
  decompressorAlive_ = false;
}

// Has to run before the library structure is created, since creation can already report an error.
// Emptying message_ matters too: the read methods take an empty message as success.
void CJpegCodec::prepareErrors(j_common_ptr library) {
  library->err = jpeg_std_error(&errors_.library);
  errors_.library.error_exit = errorExit;
  errors_.library.output_message = outputMessage;
  errors_.message = message_;
  errors_.file = stream;
  message_[0] = '\0';
}

int32_t CJpegCodec::ReadInfo() {
  destroyDecompressor();
  state_ = kHeaderRead;
  image->ReleaseBuffer(kOwnPixels);
  image->ReleaseBuffer(kOwnPalette);
  image->width = image->height = 0;
  image->resolution = 0.0f;
  image->bytesPerPixel = 3;
  if (!stream) {
    state_ = kIdle;
    return 0;
  }
  return readHeader();
}

int32_t CJpegCodec::readHeader() {
  prepareErrors(reinterpret_cast<j_common_ptr>(&decompressor_));
  // decompressorAlive_ is still false if creation itself fails, so destroyDecompressor then leaves
  // the half-made structure alone.
  if (setjmp(errors_.jump)) {
    destroyDecompressor();
    state_ = kIdle;
    return 0;
  }
  jpeg_create_decompress(&decompressor_);
  decompressorAlive_ = true;
  useVFileSource(&decompressor_, stream);
  // Must precede jpeg_read_header, which otherwise discards the APP1 segments; 0xFFFF keeps them
  // at full length.
  jpeg_save_markers(&decompressor_, kApp1, 0xFFFF);
  jpeg_read_header(&decompressor_, TRUE);
  image->width = static_cast<int32_t>(decompressor_.image_width);
  image->height = static_cast<int32_t>(decompressor_.image_height);
  image->resolution = resolutionOf(decompressor_);
  SetExtra(copySegment(chooseApp1(decompressor_.marker_list)));
  return message_[0] == '\0' ? 1 : 0;
}

int32_t CJpegCodec::Read() {
  if (state_ != kHeaderRead && !ReadInfo()) return 0;
  if (!decompressorAlive_) return 0;
  state_ = kReadingPixels;
  return readPixels();
}

int32_t CJpegCodec::readPixels() {
  // A new jump point is needed, because the one readHeader set died when it returned.
  if (setjmp(errors_.jump)) {
    destroyDecompressor();
    return 0;
  }
  J_COLOR_SPACE space = decompressor_.out_color_space;
  if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK) {
    std::strcpy(message_, "Unsupported JPEG colour space");
    destroyDecompressor();
    return 0;
  }
  // The frame header alone must not size the buffers (the decoder's own ones for a
  // progressive file, then ours): the frame has to fit the file's data. Arithmetic
  // coding can spend less than a bit on a block, so only the size cap binds there.
  const int64_t dataBytes = decompressor_.arith_code ? INT64_MAX / lvcodec::kJpegPixelsPerByte : stream->GetLength();
  if (!lvcodec::jpegSizePlausible(decompressor_.image_width, decompressor_.image_height,
                                  space == JCS_GRAYSCALE ? 1 : 3, dataBytes)) {
    std::strcpy(message_, "JPEG frame larger than its file can hold");
    destroyDecompressor();
    return 0;
  }
  jpeg_start_decompress(&decompressor_);
  // Set again because LimitSize may have reduced them after a header-only load, and AllocatePixels
  // sizes the buffer from these fields.
  image->width = static_cast<int32_t>(decompressor_.output_width);
  image->height = static_cast<int32_t>(decompressor_.output_height);
  image->bytesPerPixel = space == JCS_GRAYSCALE ? 1 : 3;
  if ((space == JCS_GRAYSCALE && !AllocateGreyPalette()) || !AllocatePixels()) {
    std::strcpy(message_, kNoMemory);
    destroyDecompressor();
    return 0;
  }
  const JDIMENSION width = decompressor_.output_width;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(image->bytesPerPixel);
  // CMYK rows have four samples per pixel and do not fit an output row of three, so they pass
  // through this one-row buffer, which libjpeg frees with its image pool.
  JSAMPARRAY row = nullptr;
  if (space == JCS_CMYK)
    row = decompressor_.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&decompressor_), JPOOL_IMAGE, width * 4, 1);
  while (decompressor_.output_scanline < decompressor_.output_height) {
    uint8_t* out = image->pixels + decompressor_.output_scanline * rowBytes;
    if (space == JCS_CMYK) {
      jpeg_read_scanlines(&decompressor_, row, 1);
      cmykToRgb(row[0], out, width);
    } else {
      JSAMPROW direct = out;  // grey and RGB rows arrive in the image's own layout
      jpeg_read_scanlines(&decompressor_, &direct, 1);
    }
  }
  jpeg_finish_decompress(&decompressor_);
  destroyDecompressor();
  return message_[0] == '\0' ? 1 : 0;
}

int32_t CJpegCodec::Write() {
  state_ = kWriting;
  if (!image->pixels || image->width <= 0 || image->height <= 0 || !stream) return 0;
  int32_t frames = image->frameCount > 0 ? image->frameCount : 1;
  // Rounded down to a multiple of the frame count, so a side cut to it splits evenly into frames:
  // 3 frames give 65499.
  int32_t largest = kLargestSide - kLargestSide % frames;
  CImage rgb;
  rgb.bytesPerPixel = 3;
  rgb.width = image->width < largest ? image->width : largest;
  rgb.height = image->height < largest ? image->height : largest;
  if (!rgb.Convert(*image, 0)) return 0;
  return compress(rgb.pixels, rgb.width, rgb.height);
}

JpegWriteSettings CJpegCodec::writeSettings() const {
  JpegWriteSettings settings;
  settings.quality = image->quality;
  if (image->resolution != 0.0f) {
    // The density field has 16 bits, so the value is clamped and its fraction dropped: 299.72 is
    // written as 299.
    float dpi = image->resolution < 0.0f ? 0.0f : image->resolution > 65535.0f ? 65535.0f : image->resolution;
    settings.density = true;
    settings.dotsPerInch = static_cast<UINT16>(dpi);
  }
  return settings;
}

int32_t CJpegCodec::compress(const uint8_t* rgb, int32_t width, int32_t height) {
  const JpegWriteSettings settings = writeSettings();
  if (jpegWritesInStrips(width, height)) return writeJpegInStrips(rgb, width, height, settings, stream, message_) ? 1 : 0;
  prepareErrors(reinterpret_cast<j_common_ptr>(&compressor_));
  if (setjmp(errors_.jump)) {
    jpeg_destroy_compress(&compressor_);
    return 0;
  }
  jpeg_create_compress(&compressor_);
  useVFileDestination(&compressor_, stream);
  setUpJpegCompressor(&compressor_, static_cast<JDIMENSION>(width), static_cast<JDIMENSION>(height), settings, true);
  jpeg_start_compress(&compressor_, TRUE);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  while (compressor_.next_scanline < compressor_.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(rgb + compressor_.next_scanline * rowBytes);
    jpeg_write_scanlines(&compressor_, &row, 1);
  }
  // Writes the end marker and empties the destination's buffer, so Save can close the file once
  // Write has returned.
  jpeg_finish_compress(&compressor_);
  jpeg_destroy_compress(&compressor_);
  return 1;
}
