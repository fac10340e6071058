#include "core/versioninfo.h"

#include <cstdio>
#include <cstring>

#include "core/elfsection.h"
#include "core/versionblock.h"
#include "platform/paths.h"

namespace {
constexpr size_t kTextSize = 4096;
constexpr size_t kMaxBlock = 64 * 1024;
const char kEmpty[] = "";

bool readHeader(const std::vector<uint8_t>& block, lv::VersionBlockHeader& header) {
  if (block.size() < sizeof header) return false;
  std::memcpy(&header, block.data(), sizeof header);
  return true;
}

// A usable block: our magic and format, and a size that covers header and translations.
bool validBlock(std::vector<uint8_t>& block) {
  lv::VersionBlockHeader header{};
  if (!readHeader(block, header) || std::memcmp(header.magic, lv::kVersionMagic, 4) != 0 ||
      header.format != lv::kVersionFormat)
    return false;
  size_t fixed = sizeof header + header.translationCount * sizeof(lv::VersionTranslation);
  if (header.size < fixed || header.size > block.size()) return false;
  block.resize(header.size);  // a further block behind this one is not ours to read
  block.push_back(0);         // every text below ends inside the buffer
  return true;
}
}  // namespace

bool VersionInfo::load(const char* file) {
  block_.clear();
  text_.assign(file && *file ? file : "/proc/self/exe");
  if (text_.size() >= kTextSize) text_.resize(kTextSize - 1);
  if (!lv::readElfSection(lv::resolveExisting(text_), lv::kVersionSection, block_, kMaxBlock) || !validBlock(block_)) {
    block_.clear();
    return false;
  }
  return true;
}

const char* VersionInfo::version() {
  lv::VersionBlockHeader header{};
  if (!readHeader(block_, header)) return kEmpty;
  char formatted[64];
  std::snprintf(formatted, sizeof formatted, "%d.%d.%d.%d", static_cast<int>(header.fileVersionMS >> 16),
                static_cast<int>(header.fileVersionMS & 0xFFFF), static_cast<int>(header.fileVersionLS >> 16),
                static_cast<int>(header.fileVersionLS & 0xFFFF));
  text_ = formatted;
  return text_.c_str();
}

const char* VersionInfo::value(const char* name) {
  lv::VersionBlockHeader header{};
  if (!name || !readHeader(block_, header) || header.translationCount == 0) return kEmpty;
  lv::VersionTranslation translation{};
  std::memcpy(&translation, block_.data() + sizeof header, sizeof translation);
  char query[kTextSize];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation.language, translation.codePage,
                name);

  // Pairs of texts follow the translations; the block ends with the added terminator.
  size_t pos = sizeof header + header.translationCount * sizeof(lv::VersionTranslation);
  const size_t end = block_.size() - 1;
  while (pos < end) {
    const char* key = reinterpret_cast<const char*>(block_.data() + pos);
    size_t keyLength = std::strlen(key);
    size_t valuePos = pos + keyLength + 1;
    if (valuePos > end) break;
    const char* text = reinterpret_cast<const char*>(block_.data() + valuePos);
    if (keyLength > 0 && lv::equalsNoCase(key, query)) return text;
    pos = valuePos + std::strlen(text) + 1;
  }
  return kEmpty;
}
