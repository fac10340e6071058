// CDskTbl::Save: a table as a chunk file (plain, archive with texture members, or the
// clipboard's memory block), or as a tagged scene stream for ".qxr" names.
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/trace.h"
#include "include/littleendian.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "scene/chunkfile.h"
#include "scene/dsktbl.h"
#include "scene/qxrext.h"
#include "scene/scenepaths.h"
#include "scene/xqlwriter.h"

namespace {

bool writeDescriptor(CDskTbl& table, uint16_t index, CDskCarrier& file) {
  DskDescriptor* d = table.Descriptor(index);
  if (!d) return false;
  if (d->flags() & kDescSkipSave) return true;
  // An entry never used, or cleared, holds nothing to store (and its index field may
  // still be 0: read back it would replace descriptor 0).
  if (d->type() == 0 && d->count() == 0 && d->bytes() == 0 && d->flags() == 0) return true;
  const uint16_t type = d->type();
  d->SetLayout(type == kDskNode || type == kDskCamera ? 1 : 0);
  DskDescriptor stored;
  std::memcpy(static_cast<void*>(&stored), d, sizeof stored);
  stored.SetIndex(index);  // where it sits, which is where the loader puts it
  stored.SetBlock(0);      // a handle means nothing outside this process
  if (!WriteChunk(file, kChunkDescriptor, &stored, sizeof stored)) return false;
  if (stored.count() == 0 || stored.bytes() == 0 || (stored.flags() & kDescNotStored)) return true;
  const unsigned char* block = table.Block(index);
  if (!block) {
    traceLog("CDskTbl::Save descriptor %u holds fewer bytes than it declares\n", index);
    return false;
  }
  return WriteChunk(file, kChunkBlock, block, stored.bytes());
}

// The extension records of a save: one ":DATA.NODE.<name>.POS" per moved node, in a block
// started anew, so that no earlier save's records are replayed again.
void writeMovedNodes(CDskTbl& table) {
  table.Clear(table.slotIndex(kSlotExtension));  // its entry is used again for the new records
  const node* nodes = table.SlotRecords<node>(kSlotNodes);
  const NodeTransform* xf = table.SlotRecords<NodeTransform>(kSlotTransforms);
  if (!nodes || !xf) {
    table.SetSlotIndex(kSlotExtension, kNone);
    return;
  }
  const uint32_t count = std::min(table.SlotCount(kSlotNodes), table.SlotCount(kSlotTransforms));
  CQXRExt ext;
  ext.Attach(&table);
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!(xf[i].flags() & kTransformMoved)) continue;
    if (!ext.BeginRecord(":DATA.NODE.%s.POS", nodes[i].name().c_str())) continue;
    // The blocks may move while the extension grows: the values are taken first.
    const CVector values[3] = {xf[i].basePosition(), xf[i].baseRotation(), xf[i].baseScale()};
    ext.Append(values, sizeof values);
    nodes = table.SlotRecords<node>(kSlotNodes);
    xf = table.SlotRecords<NodeTransform>(kSlotTransforms);
    any = true;
  }
  if (any)
    ext.Finish();
  else
    table.SetSlotIndex(kSlotExtension, kNone);
}

// The material flags that an archive save sets for the file it writes; the table in
// memory keeps its own.
std::vector<uint32_t> materialFlags(CDskTbl& table) {
  std::vector<uint32_t> flags;
  const CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
  for (uint32_t i = 0; m && i < table.SlotCount(kSlotMaterials); ++i) flags.push_back(m[i].flags());
  return flags;
}

void restoreReimportFlags(CDskTbl& table, const std::vector<uint32_t>& before) {
  CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
  const uint32_t reimport = kMtlReadImageFiles | kMtlReadTextureBlock;
  for (uint32_t i = 0; m && i < table.SlotCount(kSlotMaterials) && i < before.size(); ++i)
    m[i].SetFlags((m[i].flags() & ~reimport) | (before[i] & reimport));
}

// The textures of an archive save wait in a temporary table while the chunks are written
// with placeholders; whatever happens they come back. Each pixel array goes out once,
// however many materials share it, and comes back by its index, whatever its type: a
// second export of a shared array would free the pixels already waiting, and a swap
// back by matching types would leave the placeholder of an array whose type is not the
// importer's.
class TexturesOut {
 public:
  TexturesOut(CDskTbl& table) : table_(table), flags_(materialFlags(table)) {
    temporary_.Create(table.capacity() ? table.capacity() : kDskDefaultCapacity, kDskDefaultCapacity);
    out_ = true;
    ok_ = exportAll();
  }
  ~TexturesOut() {
    swapBack();
    restoreReimportFlags(table_, flags_);
  }
  bool ok() const { return ok_; }
  bool swapBack() {
    if (!out_) return true;
    out_ = false;
    bool all = true;
    for (uint16_t index : swapped_)
      if (!table_.Swap(temporary_, index)) all = false;
    swapped_.clear();
    return all;
  }
  // After the chunk member is stored: the textures as image members of the archive.
  bool writeMembers(const std::string& archive) { return table_.ExportAllTextures(archive.c_str(), temporary_) != 0; }

 private:
  // One array: out to the temporary table on its first use, the re-import mark for
  // every material that uses it.
  bool exportOne(uint16_t material, uint16_t pixels, TextureBlock* block) {
    const bool first = std::find(swapped_.begin(), swapped_.end(), pixels) == swapped_.end();
    if (first) {
      const uint32_t kept = table_.Descriptor(pixels)->block();
      if (!table_.ExportTextures(nullptr, temporary_, material, block)) return false;
      const DskDescriptor* waiting = temporary_.Descriptor(pixels);
      if (waiting && waiting->block() == kept) swapped_.push_back(pixels);
      return true;
    }
    CMtl* m = table_.SlotRecords<CMtl>(kSlotMaterials);
    m[material].SetFlags(m[material].flags() | (block ? kMtlReadTextureBlock : kMtlReadImageFiles));
    return true;
  }

  bool exportAll() {
    bool all = true;
    const uint32_t count = table_.SlotCount(kSlotMaterials);
    for (uint32_t i = 0; i < count; ++i) {
      const CMtl* m = table_.SlotRecords<CMtl>(kSlotMaterials);
      if (!m || !(m[i].flags() & kMtlMap)) continue;
      const uint16_t material = static_cast<uint16_t>(i);
      if (table_.Present(m[i].pixels()) && !exportOne(material, m[i].pixels(), nullptr)) all = false;
      m = table_.SlotRecords<CMtl>(kSlotMaterials);
      const uint16_t blockIndex = m[i].textureBlock();
      TextureBlock* block = blockIndex == 0 ? nullptr : table_.Records<TextureBlock>(blockIndex);
      if (block && table_.Present(block->pixels()) && !exportOne(material, block->pixels(), block)) all = false;
    }
    return all;
  }

  CDskTbl& table_;
  CDskTbl temporary_;
  std::vector<uint32_t> flags_;
  std::vector<uint16_t> swapped_;  // the indices whose pixels wait in the temporary table
  bool out_ = false;
  bool ok_ = false;
};

bool reserveFor(CDskTbl& table, CDskCarrier& file) {
  CDskCountFile count;
  return WriteChunks(table, count) && count.bytes() <= kMaxBlockBytes && file.Reserve(static_cast<size_t>(count.bytes()));
}

bool saveClipboard(CDskTbl& table, uint32_t& clipboard) {
  CDskMemFile memory;
  if (!reserveFor(table, memory) || !WriteChunks(table, memory)) return false;
  clipboard = memory.Detach();
  return clipboard != 0;
}

bool cannotOpen() {
  lv::messageBox("Write error!", lv::programName(), lv::MB_OK | lv::MB_ICONEXCLAMATION);
  return false;
}

bool savePlain(CDskTbl& table, const std::string& path) {
  CDskFile file;
  if (!file.OpenForWriting(path)) return cannotOpen();
  return WriteChunks(table, file) && file.Close();
}

bool saveArchive(CDskTbl& table, const std::string& path) {
  StagedArchive staged(path);
  if (staged.path().empty()) return cannotOpen();
  TexturesOut textures(table);
  if (!textures.ok()) return false;
  {
    CDskArchiveFile member;
    if (!member.OpenForWriting(staged.path())) return cannotOpen();
    if (!reserveFor(table, member) || !WriteChunks(table, member) || !member.Close()) return false;
  }
  if (!textures.swapBack()) return false;
  return textures.writeMembers(staged.path()) && staged.commit();
}

// ".qxr": the tagged scene stream, in archive mode as "main.xql" of an archive named by
// the path, with the textures beside it in the archive.
bool saveTagged(CDskTbl& table, const std::string& path, bool archive) {
  const std::string target = std::filesystem::absolute(path).string();
  std::optional<StagedArchive> staged;
  if (archive) staged.emplace(target);
  const std::string where = staged ? staged->path() : target;
  if (where.empty()) return cannotOpen();
  const std::string streamPath = archive ? where + "\\main.xql" : where;
  textureFolder = archive ? where + "\\" : lv::folderOf(where);
  bool ok = false;
  {
    CVFile file(streamPath);
    if (!file.Open(streamPath, CVFile::modeWriter)) {
      ok = cannotOpen();
    } else if (!WriteTaggedScene(file, table)) {
      file.Discard();
    } else {
      ok = file.Close() != 0 && (!staged || staged->commit());
    }
  }
  // The staging folder goes with the save: the texture folder names where the scene is.
  textureFolder = archive ? target + "\\" : lv::folderOf(target);
  return ok;
}

}  // namespace

bool WriteChunks(CDskTbl& table, CDskCarrier& file) {
  uint8_t directory[2];
  lv::putLe16(directory, table.slotIndex(kSlotDirectory));
  if (!WriteChunk(file, kChunkHeader, kChunkHeaderText, sizeof kChunkHeaderText) ||
      !WriteChunk(file, kChunkDirectory, directory, sizeof directory))
    return false;
  for (uint32_t i = 0; i < table.descriptorCount(); ++i)
    if (!writeDescriptor(table, static_cast<uint16_t>(i), file)) return false;
  return WriteChunk(file, kChunkEnd, nullptr, 0);
}

int CDskTbl::Save(const char* path, uint32_t* clipboard, int archive) {
  const std::string target = path ? path : "";
  writeMovedNodes(*this);
  const std::string extension = lv::toUpper(lv::extensionOf(target));
  bool ok = false;
  if (!clipboard && extension.find(".XQL") != std::string::npos) {
    traceLog("CDskTbl::Save %s: a bare stream is not a scene file\n", target.c_str());
  } else {
    SyncSettings(0);
    SyncViewState(0);
    SyncDirectory(0);
    if (clipboard)
      ok = saveClipboard(*this, *clipboard);
    else if (extension.find(".QXR") != std::string::npos)
      ok = saveTagged(*this, target, archive != 0);
    else
      ok = archive != 0 ? saveArchive(*this, target) : savePlain(*this, target);
  }
  if (!ok) traceLog("ERROR CDskTbl::Save %s\n", clipboard ? "clipboard" : target.c_str());
  return ok ? 1 : 0;
}
