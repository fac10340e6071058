#pragma once
// The tagged scene stream: records of an 8-bit tag length, the tag (a relative message
// path), a signed 32-bit little-endian payload size and the payload, back to back with
// no header and no end marker. A record without payload opens a path context that the
// following records nest under; a tag made only of dots closes that many levels.
#include <cstdint>
#include <string>
#include <string_view>

class CVFile;

namespace xql {

constexpr size_t kMaxTag = 255;

// Writes one record header (length, tag, size); false on a short write. A tag longer
// than kMaxTag cannot be framed and is refused.
bool writeRecordHeader(CVFile& file, std::string_view tag, int32_t size);

// Writes a record of n dots with size 0, which closes n context levels.
bool writeCloseRecord(CVFile& file, int levels);

// Little-endian 32-bit value as it lies in the file.
void putInt32(unsigned char* out, int32_t value);
int32_t getInt32(const unsigned char* in);

// 0x00RRGGBB: the colour value of the stream.
int32_t colourValue(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace xql
