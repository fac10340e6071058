#pragma once
// The LZW coder of TIFF strips (TIFF 6.0, section 13): codes of 9 to 12 bits packed
// most significant bit first, the width growing one code earlier than in GIF, as TIFF
// readers expect.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvcodec {

// Codes one strip from a fresh table: a clear code first, the end-of-information code
// last. The table is cleared when the next code would be 4094 and whenever the
// compression ratio, checked every 10000 input bytes, has not improved.
std::vector<uint8_t> encodeTiffLzw(const uint8_t* data, size_t size);

}  // namespace lvcodec
