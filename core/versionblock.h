#pragma once
// The version block that lv_version_block() (cmake/Lumivex.cmake) compiles into a
// deliverable, in the ELF section ".lv_version", where VersionInfo reads it back:
//   header (20 bytes, little-endian),
//   translationCount pairs of 16-bit language and code page,
//   pairs of NUL-terminated texts: the query path
//   ("\StringFileInfo\040904b0\FileDescription") and its value.
#include <cstddef>
#include <cstdint>

namespace lv {

constexpr char kVersionSection[] = ".lv_version";
constexpr char kVersionMagic[4] = {'L', 'V', 'V', 'B'};
constexpr uint16_t kVersionFormat = 1;

struct VersionBlockHeader {
  char magic[4];
  uint16_t format;
  uint16_t translationCount;
  uint32_t size;           // the whole block in bytes
  uint32_t fileVersionMS;  // major << 16 | minor
  uint32_t fileVersionLS;  // patch << 16 | build
};
static_assert(sizeof(VersionBlockHeader) == 20);
static_assert(offsetof(VersionBlockHeader, size) == 8);
static_assert(offsetof(VersionBlockHeader, fileVersionLS) == 16);

struct VersionTranslation {
  uint16_t language;
  uint16_t codePage;
};
static_assert(sizeof(VersionTranslation) == 4);

}  // namespace lv
