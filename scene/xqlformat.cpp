#include "scene/xqlformat.h"

#include <string>

#include "filelib/vfile.h"
#include "littleendian.h"

namespace xql {

void putInt32(unsigned char* out, int32_t value) {
  lv::putLe32(out, static_cast<uint32_t>(value));
}

int32_t getInt32(const unsigned char* in) {
  return static_cast<int32_t>(lv::getLe32(in));
}

bool writeRecordHeader(CVFile& file, std::string_view tag, int32_t size) {
  if (tag.size() > kMaxTag) return false;
  const auto length = static_cast<unsigned char>(tag.size());
  unsigned char sizeBytes[4];
  putInt32(sizeBytes, size);
  bool ok = file.Write(&length, 1) == 1;
  if (!tag.empty()) ok = file.Write(tag.data(), tag.size()) == tag.size() && ok;
  return file.Write(sizeBytes, 4) == 4 && ok;
}

bool writeCloseRecord(CVFile& file, int levels) {
  if (levels <= 0) return true;
  bool ok = true;
  // A level count above the tag limit (never produced: paths hold 16 components) is
  // written as several records.
  while (levels > 0 && ok) {
    const int n = levels > static_cast<int>(kMaxTag) ? static_cast<int>(kMaxTag) : levels;
    ok = writeRecordHeader(file, std::string(static_cast<size_t>(n), '.'), 0);
    levels -= n;
  }
  return ok;
}

int32_t colourValue(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<int32_t>(static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue);
}

}  // namespace xql
