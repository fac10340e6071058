// The scene chunk loader, from a file and from a clipboard block (the first byte picks
// the carrier). A table that loads is saved as a block and loaded again: the second save
// must give the same bytes as the first (a scene saved and loaded again is the same).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzzfile.h"
#include "platform/notice.h"
#include "scene/chunkload.h"
#include "scene/dskmemory.h"
#include "scene/dsktbl.h"

namespace {

int quietNotice(const std::string&, const std::string&, uint32_t type) { return lv::defaultAnswer(type); }

uint32_t blockOf(const uint8_t* data, size_t size) {
  const uint32_t block = dskAlloc(size ? size : 1);
  if (block && size) std::memcpy(dskLock(block), data, size);
  return block;
}

std::string bytesOf(uint32_t block) {
  const unsigned char* p = dskLock(block);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(dskSize(block))) : std::string();
}

// Saves table as a clipboard block; "" when the save fails.
std::string saved(CDskTbl& table) {
  uint32_t block = 0;
  if (!table.Save(nullptr, &block)) return "";
  std::string bytes = bytesOf(block);
  dskFree(block);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  lv::setNoticeHandler(quietNotice);
  const bool fromFile = (data[0] & 1) != 0;
  CDskTbl table;
  int loaded = 0;
  if (fromFile) {
    const std::string path = lvfuzz::writeInput("scene.3d", data + 1, size - 1);
    loaded = table.Load(path.c_str());
  } else {
    const uint32_t block = blockOf(data + 1, size - 1);
    loaded = table.Load(nullptr, block);
    dskFree(block);
  }
  // What the system saved it must load; after one round trip (which drops what a file
  // may hold but a save never writes) saving and loading again changes nothing.
  std::string previous;
  for (int round = 0; loaded && round < 3; ++round) {
    const std::string bytes = saved(table);
    if (bytes.empty()) break;
    if (round == 2 && bytes != previous) std::abort();
    previous = bytes;
    const uint32_t block = blockOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CDskTbl again;
    if (!again.Load(nullptr, block)) std::abort();
    dskFree(block);
    SwapTables(table, again);
  }
  lv::setNoticeHandler(nullptr);
  return 0;
}
