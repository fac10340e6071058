#include "filelib/jpegio.h"

#include <jerror.h>

#include "filelib/vfile.h"

namespace {

constexpr size_t kBlock = 4096;

struct VFileSource {
  jpeg_source_mgr manager;
  CVFile* file;
  bool started;
  bool ended;          // the file ended before its end marker
  long warningsAtEnd;  // the decoder's warnings when it did
  JOCTET buffer[kBlock];
};

struct VFileDestination {
  jpeg_destination_mgr manager;
  CVFile* file;
  JOCTET buffer[kBlock];
};

void initSource(j_decompress_ptr decompressor) {
  auto* source = reinterpret_cast<VFileSource*>(decompressor->src);
  source->started = false;
  source->ended = false;
  source->warningsAtEnd = 0;
}

boolean fillInput(j_decompress_ptr decompressor) {
  auto* source = reinterpret_cast<VFileSource*>(decompressor->src);
  size_t n = source->file->Read(source->buffer, kBlock);
  if (n == 0) {
    if (!source->started) ERREXIT(decompressor, JERR_INPUT_EMPTY);
    // The data ends without its end marker: the decoder gets one, and termSource
    // decides whether anything was missing before it.
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source->ended = true;
    source->warningsAtEnd = decompressor->err->num_warnings;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    n = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = n;
  source->started = true;
  return TRUE;
}

void skipInput(j_decompress_ptr decompressor, long count) {
  jpeg_source_mgr* source = decompressor->src;
  if (count <= 0) return;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    fillInput(decompressor);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

// A file cut short fails to load: decoded on, its missing rows would come out as a grey
// block that nobody notices. When the decoder needed data beyond the file's end it
// warned after the end was reached (it filled the rest with zeros); a file that merely
// lacks its end marker gives no such warning and loads.
void termSource(j_decompress_ptr decompressor) {
  auto* source = reinterpret_cast<VFileSource*>(decompressor->src);
  if (source->ended && decompressor->err->num_warnings > source->warningsAtEnd) ERREXIT(decompressor, JERR_INPUT_EOF);
}

void initDestination(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<VFileDestination*>(compressor->dest);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kBlock;
}

boolean emptyOutput(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<VFileDestination*>(compressor->dest);
  if (destination->file->Write(destination->buffer, kBlock) != kBlock) ERREXIT(compressor, JERR_FILE_WRITE);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kBlock;
  return TRUE;
}

void termDestination(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<VFileDestination*>(compressor->dest);
  size_t rest = kBlock - destination->manager.free_in_buffer;
  if (rest && destination->file->Write(destination->buffer, rest) != rest) ERREXIT(compressor, JERR_FILE_WRITE);
  if (!destination->file->Flush()) ERREXIT(compressor, JERR_FILE_WRITE);
}

// Managers live in the library's permanent pool and go with its object.
template <typename Manager>
Manager* allocateManager(j_common_ptr library) {
  return static_cast<Manager*>(library->mem->alloc_small(library, JPOOL_PERMANENT, sizeof(Manager)));
}

}  // namespace

void useVFileSource(j_decompress_ptr decompressor, CVFile* file) {
  auto* source = allocateManager<VFileSource>(reinterpret_cast<j_common_ptr>(decompressor));
  source->manager.init_source = initSource;
  source->manager.fill_input_buffer = fillInput;
  source->manager.skip_input_data = skipInput;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = termSource;
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  source->file = file;
  source->started = false;
  source->ended = false;
  source->warningsAtEnd = 0;
  decompressor->src = &source->manager;
}

void useVFileDestination(j_compress_ptr compressor, CVFile* file) {
  auto* destination = allocateManager<VFileDestination>(reinterpret_cast<j_common_ptr>(compressor));
  destination->manager.init_destination = initDestination;
  destination->manager.empty_output_buffer = emptyOutput;
  destination->manager.term_destination = termDestination;
  destination->file = file;
  compressor->dest = &destination->manager;
}
