#include "filelib/zipremove.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "filelib/codecio.h"
#include "filelib/xzfile.h"
#include "platform/tempdir.h"

namespace {

using lvcodec::getLe16;
using lvcodec::getLe32;
using lvcodec::putLe16;
using lvcodec::putLe32;

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kCopyBlock = 0x28000;

const char* const kNotFound = "Can't find the file to remove from the zip file";
const char* const kBadArchive = "error opening zip file for reading";
const char* const kNoCopy = "Can't open new zip file for copying";

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct CentralEntry {
  size_t recordPos;   // within the central directory bytes
  size_t recordSize;  // 46 + name + extra + comment
  uint32_t localOffset;
  std::string name;
};

struct ZipLayout {
  uint64_t fileSize = 0;
  uint64_t endPos = 0;
  uint32_t dirOffset = 0;
  uint32_t dirSize = 0;
  std::vector<uint8_t> endRecord;  // the end record with its comment
  std::vector<uint8_t> central;
  std::vector<CentralEntry> entries;
};

bool readAt(std::FILE* f, uint64_t pos, void* buffer, size_t n) {
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0 && std::fread(buffer, 1, n, f) == n;
}

// Finds the end record; every size read from the file is checked against the file
// size before anything is allocated for it.
bool readEndRecord(std::FILE* f, ZipLayout& zip) {
  if (fseeko(f, 0, SEEK_END) != 0) return false;
  zip.fileSize = static_cast<uint64_t>(ftello(f));
  if (zip.fileSize < kEndRecordSize) return false;
  uint64_t tail = zip.fileSize < kEndRecordSize + 0xFFFF ? zip.fileSize : kEndRecordSize + 0xFFFF;
  std::vector<uint8_t> buffer(tail);
  if (!readAt(f, zip.fileSize - tail, buffer.data(), tail)) return false;
  for (size_t i = tail - kEndRecordSize + 1; i-- > 0;) {
    const uint8_t* p = buffer.data() + i;
    if (getLe32(p) != kEndSignature) continue;
    if (i + kEndRecordSize + getLe16(p + 20) > tail) continue;
    zip.endPos = zip.fileSize - tail + i;
    zip.endRecord.assign(p, p + kEndRecordSize + getLe16(p + 20));
    zip.dirSize = getLe32(p + 12);
    zip.dirOffset = getLe32(p + 16);
    return true;
  }
  return false;
}

bool isZip64(std::FILE* f, const ZipLayout& zip) {
  const uint8_t* e = zip.endRecord.data();
  if (getLe16(e + 8) == 0xFFFF || getLe16(e + 10) == 0xFFFF || zip.dirSize == 0xFFFFFFFF || zip.dirOffset == 0xFFFFFFFF)
    return true;
  uint8_t locator[4];
  return zip.endPos >= 20 && readAt(f, zip.endPos - 20, locator, 4) && getLe32(locator) == kZip64LocatorSignature;
}

bool readCentralDirectory(std::FILE* f, ZipLayout& zip) {
  if (static_cast<uint64_t>(zip.dirOffset) + zip.dirSize > zip.endPos) return false;
  zip.central.resize(zip.dirSize);
  if (zip.dirSize && !readAt(f, zip.dirOffset, zip.central.data(), zip.dirSize)) return false;
  uint16_t count = getLe16(zip.endRecord.data() + 10);
  size_t pos = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (pos + kCentralRecordSize > zip.central.size()) return false;
    const uint8_t* p = zip.central.data() + pos;
    if (getLe32(p) != kCentralSignature) return false;
    size_t size = kCentralRecordSize + getLe16(p + 28) + getLe16(p + 30) + getLe16(p + 32);
    if (pos + size > zip.central.size()) return false;
    CentralEntry entry{pos, size, getLe32(p + 42), std::string(reinterpret_cast<const char*>(p + 46), getLe16(p + 28))};
    if (entry.localOffset >= zip.dirOffset) return false;
    zip.entries.push_back(std::move(entry));
    pos += size;
  }
  return true;
}

bool copyRange(std::FILE* in, std::FILE* out, uint64_t start, uint64_t length) {
  if (length == 0) return true;
  if (fseeko(in, static_cast<off_t>(start), SEEK_SET) != 0) return false;
  std::vector<uint8_t> block(kCopyBlock);
  while (length > 0) {
    size_t piece = length < kCopyBlock ? static_cast<size_t>(length) : kCopyBlock;
    if (std::fread(block.data(), 1, piece, in) != piece || std::fwrite(block.data(), 1, piece, out) != piece)
      return false;
    length -= piece;
  }
  return true;
}

bool writeBytes(std::FILE* out, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Where the removed member's local data end: at the next member's local header, or at
// the central directory for the member stored last.
uint32_t localEnd(const ZipLayout& zip, uint32_t start) {
  uint32_t end = zip.dirOffset;
  for (const CentralEntry& entry : zip.entries)
    if (entry.localOffset > start && entry.localOffset < end) end = entry.localOffset;
  return end;
}

// The central directory without the removed record, with the offsets of the members
// behind the removed data lowered by its size.
std::vector<uint8_t> keptDirectory(const ZipLayout& zip, size_t removed, uint32_t start, uint32_t removedSize) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < zip.entries.size(); ++i) {
    if (i == removed) continue;
    const CentralEntry& entry = zip.entries[i];
    size_t at = out.size();
    out.insert(out.end(), zip.central.begin() + static_cast<ptrdiff_t>(entry.recordPos),
               zip.central.begin() + static_cast<ptrdiff_t>(entry.recordPos + entry.recordSize));
    if (entry.localOffset > start) putLe32(out.data() + at + 42, entry.localOffset - removedSize);
  }
  return out;
}

bool writeNewArchive(std::FILE* in, std::FILE* out, const ZipLayout& zip, size_t removed) {
  uint32_t start = zip.entries[removed].localOffset;
  uint32_t end = localEnd(zip, start);
  uint32_t removedSize = end - start;
  std::vector<uint8_t> directory = keptDirectory(zip, removed, start, removedSize);
  std::vector<uint8_t> endRecord = zip.endRecord;
  uint16_t count = static_cast<uint16_t>(zip.entries.size() - 1);
  putLe16(endRecord.data() + 8, count);
  putLe16(endRecord.data() + 10, count);
  putLe32(endRecord.data() + 12, static_cast<uint32_t>(directory.size()));
  putLe32(endRecord.data() + 16, zip.dirOffset - removedSize);
  uint64_t dirEnd = static_cast<uint64_t>(zip.dirOffset) + zip.dirSize;
  return copyRange(in, out, 0, start) && copyRange(in, out, end, zip.dirOffset - end) && writeBytes(out, directory) &&
         copyRange(in, out, dirEnd, zip.endPos - dirEnd) && writeBytes(out, endRecord);
}

}  // namespace

bool copyZipWithout(const std::string& archive, const std::string& member, const std::string& target,
                    std::string& error) {
  FilePtr in(std::fopen(archive.c_str(), "rb"));
  ZipLayout zip;
  if (!in || !readEndRecord(in.get(), zip) || isZip64(in.get(), zip) || !readCentralDirectory(in.get(), zip)) {
    error = kBadArchive;
    return false;
  }
  size_t removed = zip.entries.size();
  for (size_t i = 0; i < zip.entries.size() && removed == zip.entries.size(); ++i)
    if (SameMemberName(zip.entries[i].name, member)) removed = i;
  if (removed == zip.entries.size()) {
    error = kNotFound;
    return false;
  }
  FilePtr out(target.empty() ? nullptr : std::fopen(target.c_str(), "wb"));
  if (!out) {
    error = kNoCopy;
    return false;
  }
  bool written = writeNewArchive(in.get(), out.get(), zip, removed);
  bool closed = std::fclose(out.release()) == 0;
  if (!written || !closed) {
    error = kNoCopy;
    return false;
  }
  return true;
}

bool removeZipMember(const std::string& archive, const std::string& member, std::string& error) {
  lv::ReplaceFile replacement(archive);
  if (!copyZipWithout(archive, member, replacement.tempPath(), error)) return false;
  if (!replacement.commit()) {
    error = kNoCopy;
    return false;
  }
  return true;
}

bool readZipTail(const std::string& archive, ZipTail& tail) {
  FilePtr in(std::fopen(archive.c_str(), "rb"));
  ZipLayout zip;
  if (!in || !readEndRecord(in.get(), zip) || isZip64(in.get(), zip) || zip.dirSize > zip.endPos) return false;
  // Where the directory really starts (an archive may carry bytes before its first member).
  tail.offset = zip.endPos - zip.dirSize;
  tail.fileSize = zip.fileSize;
  tail.bytes.resize(static_cast<size_t>(zip.fileSize - tail.offset));
  return readAt(in.get(), tail.offset, tail.bytes.data(), tail.bytes.size());
}

bool restoreZipTail(const std::string& archive, const ZipTail& tail) {
  FilePtr out(std::fopen(archive.c_str(), "r+b"));
  if (!out || fseeko(out.get(), static_cast<off_t>(tail.offset), SEEK_SET) != 0 || !writeBytes(out.get(), tail.bytes) ||
      std::fflush(out.get()) != 0)
    return false;
  return ftruncate(fileno(out.get()), static_cast<off_t>(tail.fileSize)) == 0;
}

bool isEmptyZipArchive(const std::string& archive) {
  FilePtr in(std::fopen(archive.c_str(), "rb"));
  ZipLayout zip;
  return in && readEndRecord(in.get(), zip) && !isZip64(in.get(), zip) && getLe16(zip.endRecord.data() + 10) == 0 &&
         zip.dirSize == 0;
}
