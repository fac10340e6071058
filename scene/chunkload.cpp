// CDskTbl::Load: reading a chunk file into a new table, which replaces the old one only
// when the whole file was read and completed. The file is input: no chunk is read past
// its own end or the file's, and nothing it declares is trusted as a handle.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/trace.h"
#include "include/littleendian.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "scene/chunkfile.h"
#include "scene/chunkload.h"
#include "scene/chunkrecords.h"
#include "scene/dsktbl.h"
#include "scene/dskmemory.h"

namespace {

// The chunks of a byte range, one after the other.
class ChunkReader {
 public:
  ChunkReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

  // The next chunk; false when no whole chunk is left (the data ends or a chunk is cut).
  bool next(uint16_t& tag, const uint8_t*& body, uint32_t& length) {
    if (length_ - at_ < kChunkHeadBytes) return false;
    tag = lv::getLe16(data_ + at_);
    length = lv::getLe32(data_ + at_ + 2);
    if (length > length_ - at_ - kChunkHeadBytes) return false;
    body = data_ + at_ + kChunkHeadBytes;
    at_ += kChunkHeadBytes + length;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t at_ = 0;
};

std::string withName(const char* format, const std::string& name) {
  char text[600];
  std::snprintf(text, sizeof text, format, name.substr(0, 512).c_str());
  return text;
}

bool holdsViewerText(const uint8_t* body, uint32_t length) {
  return std::string_view(reinterpret_cast<const char*>(body), length).find("VIEWER DATA") != std::string_view::npos;
}

// The largest zero block a descriptor flagged "not stored" is given: such a block holds
// what a table makes for itself, at most one node transform per node, and nodes are
// numbered in 16 bits. A file asking for more (it costs it nothing) is refused.
constexpr uint64_t kMaxNotStoredBytes = uint64_t{0x10000} * sizeof(NodeTransform);

// The block of a descriptor: none, zero-filled, or from the tag-1000 chunk that follows.
bool readBlock(ChunkReader& chunks, DskDescriptor& d) {
  if (d.count() == 0 || d.bytes() == 0 || (d.flags() & kDescSkipSave)) return true;
  if (d.flags() & kDescNotStored) {
    const uint32_t element = (d.type() & 0xFF) == kDskNodeTransform ? sizeof(NodeTransform) : 0;
    uint64_t bytes = d.bytes();
    if (element && !dskBlockBytes(d.count(), element, bytes)) return false;
    if (bytes > kMaxNotStoredBytes) {
      traceLog("CDskTbl::Load descriptor %u asks for a block of %llu bytes not stored in the file\n", d.index(),
               static_cast<unsigned long long>(bytes));
      return false;
    }
    const uint32_t block = dskAlloc(bytes);
    if (block == 0) return false;
    d.SetBytes(static_cast<uint32_t>(bytes));
    d.SetBlock(block);
    return true;
  }
  uint16_t tag = 0;
  const uint8_t* body = nullptr;
  uint32_t length = 0;
  return chunks.next(tag, body, length) && tag == kChunkBlock && readDescriptorBlock(d, body, length);
}

ChunkRead readDescriptor(CDskTbl& table, ChunkReader& chunks, const uint8_t* body, uint32_t length,
                         std::string& failure) {
  if (length != sizeof(DskDescriptor) && length != kOldDescriptorBytes) {
    failure = "Obsolette descriptor!";
    return ChunkRead::kDamaged;
  }
  DskDescriptor d = descriptorFromFile(body, length);
  // An entry without type or contents says nothing; stored, it would replace whatever
  // the file put at its index before.
  if (d.type() == 0 && d.count() == 0 && d.bytes() == 0 && d.flags() == 0) return ChunkRead::kRead;
  // An index no capacity reaches cannot be stored.
  if (d.index() == kNone || !table.Realloc(d.index()) || !readBlock(chunks, d)) {
    dskFree(d.block());
    failure = "Error reading Descriptors data!";
    return ChunkRead::kDamaged;
  }
  if (!table.SetDescriptor(d.index(), d)) {
    dskFree(d.block());
    return ChunkRead::kDamaged;
  }
  return ChunkRead::kRead;
}

}  // namespace

ChunkRead ReadChunks(CDskTbl& table, const uint8_t* data, size_t length, std::string& failure) {
  ChunkReader chunks(data, length);
  uint16_t tag = 0;
  const uint8_t* body = nullptr;
  uint32_t size = 0;
  if (!data || !chunks.next(tag, body, size) || tag != kChunkHeader || !holdsViewerText(body, size))
    return ChunkRead::kNotScene;
  table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  if (table.capacity() == 0) return ChunkRead::kDamaged;
  for (;;) {
    // The chunks run to the end chunk or to the first that cannot be read whole: a file
    // without its end chunk keeps what it holds. A descriptor's block is another matter
    // (readBlock): one that is cut short fails the load.
    if (!chunks.next(tag, body, size) || tag == kChunkEnd) return ChunkRead::kRead;
    if (tag == kChunkDirectory) {
      if (size < 2) return ChunkRead::kDamaged;
      table.SetSlotIndex(kSlotDirectory, lv::getLe16(body));
    } else if (tag == kChunkOldSettings) {
      if (size > kOldSettingsMaxBytes) return ChunkRead::kDamaged;
      SceneSettings settings = table.settings();
      applyOldSettings(settings, body, size);
      table.SetSettings(settings);
    } else if (tag == kChunkDescriptor) {
      const ChunkRead read = readDescriptor(table, chunks, body, size, failure);
      if (read != ChunkRead::kRead) return read;
    }
    // Any other chunk (a stray block among them) is passed over.
  }
}

int CDskTbl::Load(const char* path, uint32_t clipboard) {
  const std::string name = clipboard ? "clipboard" : path ? path : "";
  std::string bytes;
  const uint8_t* data = nullptr;
  size_t length = 0;
  if (clipboard) {
    data = dskLock(clipboard);
    length = static_cast<size_t>(dskSize(clipboard));
  } else {
    CDskArchiveFile archive;
    CDskFile plain;
    if (archive.ReadAll(name, bytes) || plain.ReadAll(name, bytes)) {
      data = reinterpret_cast<const uint8_t*>(bytes.data());
      length = bytes.size();
    }
  }
  auto show = [](const std::string& text) {
    lv::messageBox(text, lv::programName(), lv::MB_OK | lv::MB_ICONEXCLAMATION);
  };
  if (!data) {
    show(withName("Unable to open File '%s'!", name));
    return 0;
  }
  CDskTbl fresh;
  std::string failure;
  const ChunkRead read = ReadChunks(fresh, data, length, failure);
  if (read == ChunkRead::kNotScene) {
    show("It's not 3D-File!");
    return 0;
  }
  if (read != ChunkRead::kRead || !CompleteLoadedTable(fresh, clipboard ? nullptr : name.c_str(), failure)) {
    if (!failure.empty()) show(failure);
    show(withName("Error while reading file '%s'", name));
    return 0;
  }
  SwapTables(*this, fresh);
  return 1;
}
