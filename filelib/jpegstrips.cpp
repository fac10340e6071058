#include "filelib/jpegstrips.h"

#include <jerror.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/trace.h"
#include "filelib/jpeghuffman.h"
#include "filelib/vfile.h"
#include "platform/parallel/workers.h"

namespace {

constexpr uint64_t kDefaultCoefficientBudget = uint64_t{256} << 20;
std::atomic<uint64_t> coefficientBudget{kDefaultCoefficientBudget};

constexpr int kMcuSide = 16;        // YCbCr 4:2:0
constexpr int kBlocksPerMcu = 6;    // four luminance blocks and one of each chrominance
constexpr unsigned kLargestRestartInterval = 0xFFFF;
constexpr JOCTET kStartOfImage = 0xD8;
constexpr JOCTET kBaselineFrame = 0xC0;
constexpr JOCTET kStartOfScan = 0xDA;
constexpr JOCTET kEndOfImage = 0xD9;
constexpr JOCTET kRestart0 = 0xD0;
constexpr JOCTET kRestartInterval = 0xDD;

// A growing malloc'd buffer as the library's destination; the buffer belongs to this
// record, so nothing is lost when the library gives up half-way.
struct MemoryOutput {
  jpeg_destination_mgr manager{};
  JOCTET* data = nullptr;
  size_t capacity = 0;
  size_t size = 0;

  MemoryOutput() = default;
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;
  ~MemoryOutput() { release(); }
  void release() {
    std::free(data);
    data = nullptr;
    capacity = size = 0;
  }
};

MemoryOutput* outputOf(j_compress_ptr compressor) { return reinterpret_cast<MemoryOutput*>(compressor->dest); }

void startOutput(j_compress_ptr compressor) {
  MemoryOutput* output = outputOf(compressor);
  output->manager.next_output_byte = output->data;
  output->manager.free_in_buffer = output->capacity;
}

boolean growOutput(j_compress_ptr compressor) {
  MemoryOutput* output = outputOf(compressor);
  const size_t larger = output->capacity * 2;
  auto* data = static_cast<JOCTET*>(std::realloc(output->data, larger));
  if (!data) ERREXIT1(compressor, JERR_OUT_OF_MEMORY, 0);
  output->manager.next_output_byte = data + output->capacity;
  output->manager.free_in_buffer = larger - output->capacity;
  output->data = data;
  output->capacity = larger;
  return TRUE;
}

void endOutput(j_compress_ptr compressor) {
  MemoryOutput* output = outputOf(compressor);
  output->size = output->capacity - output->manager.free_in_buffer;
}

void useMemoryOutput(j_compress_ptr compressor, MemoryOutput& output, size_t expected) {
  if (!output.data) {
    output.data = static_cast<JOCTET*>(std::malloc(expected));
    if (!output.data) ERREXIT1(compressor, JERR_OUT_OF_MEMORY, 0);
    output.capacity = expected;
  }
  output.manager.init_destination = startOutput;
  output.manager.empty_output_buffer = growOutput;
  output.manager.term_destination = endOutput;
  compressor->dest = &output.manager;
}

struct StripErrors {
  jpeg_error_mgr library;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stripErrorExit(j_common_ptr library) {
  auto* errors = reinterpret_cast<StripErrors*>(library->err);
  library->err->format_message(library, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings go to the trace log, never to standard error.
void traceMessage(j_common_ptr library) {
  char text[JMSG_LENGTH_MAX];
  library->err->format_message(library, text);
  traceLog("JPEG strip: %s\n", text);
}

// The library's own text for one of its message codes.
void libraryMessage(int code, char* message) {
  jpeg_error_mgr errors{};
  jpeg_std_error(&errors);
  jpeg_compress_struct owner{};
  owner.err = &errors;
  errors.msg_code = code;
  errors.format_message(reinterpret_cast<j_common_ptr>(&owner), message);
}

// Where the pieces of a strip's file are: the frame header, the scan header, and the
// entropy-coded data between the scan header and the end marker.
struct StripLayout {
  size_t frame = 0;
  size_t scan = 0;
  size_t dataBegin = 0;
  size_t dataEnd = 0;
};

// One strip of rows and everything its two passes make. The library objects live here,
// not on a stack the error exit jumps over; the destructor ends what a failure left.
struct Strip {
  int32_t top = 0;
  int32_t rows = 0;
  bool ok = false;
  std::string trace;  // the library's warnings, written after the strips in their order
  StripErrors errors{};
  jpeg_compress_struct writer{};
  jpeg_decompress_struct reader{};
  bool writerAlive = false;
  bool readerAlive = false;
  MemoryOutput standard;  // the first pass's file, standard tables
  MemoryOutput coded;     // the second pass's file, the common tables
  jvirt_barray_ptr* coefficients = nullptr;
  JDIMENSION mcusPerRow = 0;
  JDIMENSION mcuRows = 0;
  int mcuHeight = 0;
  JpegSymbolCounts counts;
  StripLayout layout;

  Strip() {
    jpeg_std_error(&errors.library);
    errors.library.error_exit = stripErrorExit;
    errors.library.output_message = traceMessage;
    errors.message[0] = '\0';
  }
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;
  ~Strip() {
    closeWriter();
    closeReader();
  }
  void closeWriter() {
    if (writerAlive) jpeg_destroy_compress(&writer);
    writerAlive = false;
  }
  void closeReader() {
    if (readerAlive) jpeg_destroy_decompress(&reader);
    readerAlive = false;
    coefficients = nullptr;
  }
};

void applyDensity(j_compress_ptr compressor, const JpegWriteSettings& settings) {
  if (!settings.density) return;
  compressor->density_unit = 1;
  compressor->X_density = compressor->Y_density = settings.dotsPerInch;
}

struct Picture {
  const uint8_t* rgb;
  int32_t width;
  int32_t height;
};

uint64_t coefficientBytes(int32_t width, int32_t height) {
  const uint64_t mcus = static_cast<uint64_t>((width + kMcuSide - 1) / kMcuSide) *
                        static_cast<uint64_t>((height + kMcuSide - 1) / kMcuSide);
  return mcus * kBlocksPerMcu * sizeof(JBLOCK);
}

size_t expectedBytes(const Picture& picture, int32_t rows) {
  return static_cast<size_t>(picture.width) * static_cast<size_t>(rows) / 2 + 4096;
}

void createWriter(Strip& strip, MemoryOutput& output, size_t expected) {
  strip.writer.err = &strip.errors.library;
  jpeg_create_compress(&strip.writer);
  strip.writerAlive = true;
  useMemoryOutput(&strip.writer, output, expected);
}

// Reads the first pass's file of the strip back as coefficients (raises on errors).
void openReader(Strip& strip) {
  strip.reader.err = &strip.errors.library;
  jpeg_create_decompress(&strip.reader);
  strip.readerAlive = true;
  jpeg_mem_src(&strip.reader, strip.standard.data, static_cast<unsigned long>(strip.standard.size));
  jpeg_read_header(&strip.reader, TRUE);
  strip.coefficients = jpeg_read_coefficients(&strip.reader);
  strip.mcusPerRow = strip.reader.MCUs_per_row;
  strip.mcuRows = strip.reader.MCU_rows_in_scan;
  strip.mcuHeight = strip.reader.max_v_samp_factor * DCTSIZE;
}

// The first pass: the strip's rows with the standard tables, read back as coefficients,
// and the symbols they need counted. With `keep` the coefficients stay for the second
// pass (and the file goes), else the file stays and the coefficients go.
bool encodeStandard(Strip& strip, const Picture& picture, const JpegWriteSettings& settings, bool keep) {
  if (setjmp(strip.errors.jump)) return false;
  createWriter(strip, strip.standard, expectedBytes(picture, strip.rows) * 2);
  setUpJpegCompressor(&strip.writer, static_cast<JDIMENSION>(picture.width), static_cast<JDIMENSION>(strip.rows),
                      settings, false);
  jpeg_start_compress(&strip.writer, TRUE);
  JSAMPROW rows[kJpegStripRows];
  const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
  for (int32_t y = 0; y < strip.rows; ++y)
    rows[y] = const_cast<JSAMPLE*>(picture.rgb + static_cast<size_t>(strip.top + y) * rowBytes);
  while (strip.writer.next_scanline < strip.writer.image_height) {
    const JDIMENSION done = strip.writer.next_scanline;
    jpeg_write_scanlines(&strip.writer, rows + done, strip.writer.image_height - done);
  }
  jpeg_finish_compress(&strip.writer);
  strip.closeWriter();
  openReader(strip);
  countJpegSymbols(&strip.reader, strip.coefficients, strip.counts);
  if (keep)
    strip.standard.release();
  else
    strip.closeReader();
  return true;
}

// The optimal tables of the summed counts, by table number (null where nothing uses one).
struct CommonTables {
  JpegHuffmanTable dc[NUM_HUFF_TBLS];
  JpegHuffmanTable ac[NUM_HUFF_TBLS];
  bool usedDc[NUM_HUFF_TBLS] = {};
  bool usedAc[NUM_HUFF_TBLS] = {};
};

bool anyCount(const uint64_t counts[256]) {
  for (int symbol = 0; symbol < 256; ++symbol)
    if (counts[symbol]) return true;
  return false;
}

CommonTables commonTables(const Strip* strips, int count) {
  JpegSymbolCounts total;
  for (int i = 0; i < count; ++i) total.add(strips[i].counts);
  CommonTables tables;
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    if ((tables.usedDc[t] = anyCount(total.dc[t]))) tables.dc[t] = optimalJpegTable(total.dc[t]);
    if ((tables.usedAc[t] = anyCount(total.ac[t]))) tables.ac[t] = optimalJpegTable(total.ac[t]);
  }
  return tables;
}

void installTable(j_compress_ptr writer, JHUFF_TBL*& slot, const JpegHuffmanTable& table) {
  if (!slot) slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(writer));
  std::memcpy(slot->bits, table.bits, sizeof table.bits);
  std::memset(slot->huffval, 0, sizeof slot->huffval);
  std::memcpy(slot->huffval, table.values, static_cast<size_t>(table.valueCount()));
  slot->sent_table = FALSE;
}

void installTables(Strip& strip, const CommonTables& tables) {
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    if (tables.usedDc[t]) installTable(&strip.writer, strip.writer.dc_huff_tbl_ptrs[t], tables.dc[t]);
    if (tables.usedAc[t]) installTable(&strip.writer, strip.writer.ac_huff_tbl_ptrs[t], tables.ac[t]);
  }
  // The counts went by the first pass's table numbers: code each component with those.
  for (int ci = 0; ci < strip.reader.num_components; ++ci) {
    strip.writer.comp_info[ci].dc_tbl_no = strip.reader.comp_info[ci].dc_tbl_no;
    strip.writer.comp_info[ci].ac_tbl_no = strip.reader.comp_info[ci].ac_tbl_no;
  }
}

// The second pass: the strip's coefficients coded with the common tables.
bool encodeWithTables(Strip& strip, const Picture& picture, const JpegWriteSettings& settings,
                      const CommonTables& tables) {
  if (setjmp(strip.errors.jump)) return false;
  if (!strip.readerAlive) openReader(strip);
  createWriter(strip, strip.coded, expectedBytes(picture, strip.rows));
  jpeg_copy_critical_parameters(&strip.reader, &strip.writer);
  applyDensity(&strip.writer, settings);
  strip.writer.optimize_coding = FALSE;
  installTables(strip, tables);
  jpeg_write_coefficients(&strip.writer, strip.coefficients);
  jpeg_finish_compress(&strip.writer);
  strip.closeWriter();
  strip.closeReader();
  strip.standard.release();
  return true;
}

unsigned bigEndian16(const JOCTET* bytes) { return static_cast<unsigned>(bytes[0]) << 8 | bytes[1]; }

// Finds the frame header, the scan header and the coded data of a strip's file.
bool findLayout(const MemoryOutput& file, StripLayout& layout) {
  const JOCTET* data = file.data;
  const size_t size = file.size;
  if (size < 4 || data[0] != 0xFF || data[1] != kStartOfImage) return false;
  bool frame = false;
  for (size_t at = 2; at + 4 <= size;) {
    if (data[at] != 0xFF) return false;
    const unsigned marker = data[at + 1];
    const size_t next = at + 2 + bigEndian16(data + at + 2);
    if (marker == kBaselineFrame) {
      layout.frame = at;
      frame = true;
    }
    if (marker == kStartOfScan) {
      layout.scan = at;
      layout.dataBegin = next;
      layout.dataEnd = size - 2;
      return frame && next <= layout.dataEnd && data[size - 2] == 0xFF && data[size - 1] == kEndOfImage;
    }
    at = next;
  }
  return false;
}


// The first strip's headers with the whole image's height and the restart interval
// before the scan header.
std::vector<JOCTET> joinedHeaders(const Strip& first, int32_t height, unsigned restartInterval) {
  const JOCTET* data = first.coded.data;
  const StripLayout& layout = first.layout;
  std::vector<JOCTET> headers(data, data + layout.scan);
  headers[layout.frame + 5] = static_cast<JOCTET>(height >> 8);  // marker, length, precision, then the height
  headers[layout.frame + 6] = static_cast<JOCTET>(height);
  const JOCTET restart[] = {0xFF, kRestartInterval, 0x00, 0x04, static_cast<JOCTET>(restartInterval >> 8),
                            static_cast<JOCTET>(restartInterval)};
  headers.insert(headers.end(), restart, restart + sizeof restart);
  headers.insert(headers.end(), data + layout.scan, data + layout.dataBegin);
  return headers;
}

bool writeAll(CVFile* file, const void* data, size_t size) { return file->Write(data, size) == size; }

bool writeJoined(CVFile* file, const Strip* strips, int count, const std::vector<JOCTET>& headers) {
  if (!writeAll(file, headers.data(), headers.size())) return false;
  for (int i = 0; i < count; ++i) {
    const StripLayout& layout = strips[i].layout;
    if (!writeAll(file, strips[i].coded.data + layout.dataBegin, layout.dataEnd - layout.dataBegin)) return false;
    const JOCTET marker[] = {0xFF, static_cast<JOCTET>(i + 1 < count ? kRestart0 + i % 8 : kEndOfImage)};
    if (!writeAll(file, marker, sizeof marker)) return false;
  }
  return file->Flush();
}

// The first failed strip's message, in strip order; false when one failed.
bool allSucceeded(const Strip* strips, int count, char* message) {
  for (int i = 0; i < count; ++i)
    if (!strips[i].ok) {
      std::strcpy(message, strips[i].errors.message);
      return false;
    }
  return true;
}

// Runs one pass over every strip on the threads the process may use. A worker's trace
// lines are kept per strip and written afterwards in strip order: the trace itself is
// the program thread's.
void eachStrip(Strip* strips, int count, const std::function<bool(Strip&)>& pass) {
  lv::parallelFor(count, [&](int i) {
    TraceCapture capture;
    strips[i].ok = pass(strips[i]);
    strips[i].trace += capture.take();
  });
  for (int i = 0; i < count; ++i) {
    traceReplay(strips[i].trace);
    strips[i].trace.clear();
  }
}

bool writeStrips(const Picture& picture, const JpegWriteSettings& settings, CVFile* file, char* message) {
  const int count = (picture.height + kJpegStripRows - 1) / kJpegStripRows;
  std::unique_ptr<Strip[]> strips(new Strip[static_cast<size_t>(count)]);
  for (int i = 0; i < count; ++i) {
    strips[i].top = i * kJpegStripRows;
    strips[i].rows = std::min(kJpegStripRows, picture.height - strips[i].top);
  }
  const bool keep = coefficientBytes(picture.width, picture.height) <= coefficientBudget.load();
  eachStrip(strips.get(), count, [&](Strip& strip) { return encodeStandard(strip, picture, settings, keep); });
  if (!allSucceeded(strips.get(), count, message)) return false;
  const CommonTables tables = commonTables(strips.get(), count);
  eachStrip(strips.get(), count, [&](Strip& strip) {
    const bool ok = encodeWithTables(strip, picture, settings, tables) && findLayout(strip.coded, strip.layout);
    if (!ok && !strip.errors.message[0]) std::strcpy(strip.errors.message, "JPEG strip without its scan");
    return ok;
  });
  if (!allSucceeded(strips.get(), count, message)) return false;
  const Strip& first = strips[0];
  const unsigned restartInterval = first.mcusPerRow * first.mcuRows;
  if (first.mcuHeight * static_cast<int>(first.mcuRows) != kJpegStripRows || restartInterval > kLargestRestartInterval) {
    std::strcpy(message, "JPEG strips do not fit the restart interval");
    return false;
  }
  if (!writeJoined(file, strips.get(), count, joinedHeaders(first, picture.height, restartInterval))) {
    libraryMessage(JERR_FILE_WRITE, message);
    return false;
  }
  return true;
}

}  // namespace

void setUpJpegCompressor(j_compress_ptr compressor, JDIMENSION width, JDIMENSION height,
                         const JpegWriteSettings& settings, bool optimizeCoding) {
  compressor->image_width = width;
  compressor->image_height = height;
  compressor->input_components = 3;
  compressor->in_color_space = JCS_RGB;
  jpeg_set_defaults(compressor);
  applyDensity(compressor, settings);
  compressor->arith_code = FALSE;
  compressor->smoothing_factor = 0;
  compressor->optimize_coding = optimizeCoding ? TRUE : FALSE;
  jpeg_set_quality(compressor, settings.quality, TRUE);
}

bool jpegWritesInStrips(int32_t width, int32_t height) {
  return static_cast<int64_t>(width) * height >= kJpegStripedPixels && height > kJpegStripRows;
}

bool writeJpegInStrips(const uint8_t* rgb, int32_t width, int32_t height, const JpegWriteSettings& settings,
                       CVFile* file, char* message) {
  message[0] = '\0';
  try {
    return writeStrips(Picture{rgb, width, height}, settings, file, message);
  } catch (const std::bad_alloc&) {
    libraryMessage(JERR_OUT_OF_MEMORY, message);
    return false;
  }
}

void setJpegCoefficientBudgetForTest(uint64_t bytes) {
  coefficientBudget = bytes ? bytes : kDefaultCoefficientBudget;
}
