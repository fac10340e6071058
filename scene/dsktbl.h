#pragma once
// CDskTbl, the scene database: a 112-byte header followed (through a handle) by a
// growable array of 19-byte descriptors, each owning one zero-filled block of packed
// records of one kind. The header is read in place by every deliverable, so the class
// holds nothing but its packed header; its layout is checked below.
#include <cstddef>
#include <cstdint>

#include "scene/dskmemory.h"
#include "scenerecords.h"

// The well-known slots of the header (+0 .. +36), by position.
enum DskSlot : int {
  kSlotDirectory = 0,      // +0,  id 2
  kSlotCameras = 1,        // +2,  id 10
  kSlotObjects = 2,        // +4,  id 11
  kSlotNodes = 3,          // +6,  id 13
  kSlotTransforms = 4,     // +8,  id 28
  kSlotStrips = 5,         // +10, id 30
  kSlotLights = 6,         // +12, id 14
  kSlotMaterials = 7,      // +14, id 18
  kSlotReserved31 = 8,     // +16, id 31
  kSlotReserved20 = 9,     // +18, id 20
  kSlotReserved21 = 10,    // +20, id 21 (written into the directory, not restored)
  kSlotViewRecords = 11,   // +22, id 22
  kSlotFrameRange = 12,    // +24, id 23
  kSlotViewState = 13,     // +26, id 24
  kSlotPalette = 14,       // +28, id 25
  kSlotLegacyAmbient = 15, // +30, id 26 (read from old files only)
  kSlotEnvironment = 16,   // +32, id 27
  kSlotSettings = 17,      // +34, id 29
  kSlotExtension = 18,     // +36, id 40
  kSlotCount = 19,
};

// Capacity and step every caller uses.
constexpr uint16_t kDskDefaultCapacity = 8192;

#pragma pack(push, 1)
class CDskTbl {
 public:
  // The header as laid out in memory; every deliverable reads it in place.
  // Reach the fields through the accessors below.
  uint16_t slots_[18];
  uint16_t extension_;
  ViewState viewState_;
  SceneSettings settings_;
  uint16_t descriptorCount_;
  uint16_t capacity_;
  uint16_t step_;
  uint32_t descriptors_;  // handle of capacity x 19 bytes, zero-filled when allocated

  CDskTbl();
  ~CDskTbl();
  CDskTbl(const CDskTbl&) = delete;
  CDskTbl& operator=(const CDskTbl&) = delete;

  // --- the table operations ---
  void Create(uint16_t capacity, uint16_t step);
  void Free();
  int Realloc(uint32_t index);
  uint16_t Add(uint32_t count, uint32_t elementSize, uint16_t type);
  // Add with a block made already (dskAlloc, dskBind) of exactly count x elementSize
  // bytes, which the table then owns; kNone (the block still the caller's) otherwise.
  uint16_t AddBlock(uint32_t count, uint32_t elementSize, uint16_t type, uint32_t block);
  int Set(uint16_t index, uint32_t count, uint32_t elementSize, uint16_t type);
  int SetDescriptor(uint16_t index, const DskDescriptor& descriptor);
  void Clear(uint16_t index);
  // Inserts n zero elements before position (negative or beyond the end: appends);
  // returns the position used, kNone on failure.
  int32_t Insert(uint16_t index, uint32_t elementSize, int32_t position, uint32_t n);
  int Swap(CDskTbl& other, uint16_t index);
  int SwapAll(CDskTbl& other);
  int Copy(const CDskTbl& source);
  // direction 0 writes the persistent descriptor from the header, 1 reads it back.
  int SyncDirectory(int direction);
  int SyncViewState(int direction);
  int SyncSettings(int direction);

  // --- material textures (image files, archives) ---
  // Reads the texture of material (or of its texture block) from the image its pixel
  // descriptor holds, or from the image members beside the loaded file. 1 when loaded.
  int ImportTextures(const char* loadedPath, uint16_t material, TextureBlock* block);
  // Export steps of an archive save: without target the texture is swapped with a
  // placeholder kept in temporary; with a target archive the texture is written into it.
  int ExportTextures(const char* target, CDskTbl& temporary, uint16_t material, TextureBlock* block);
  int ExportAllTextures(const char* target, CDskTbl& temporary);

  // --- scene chunk files (chunksave.cpp, chunkload.cpp) ---
  // Saves the table: with clipboard given, as a chunk block whose handle it receives;
  // otherwise by the path's extension (".qxr" a tagged scene stream, ".xql" refused,
  // any other a chunk file). archive != 0 (the default -1): a zip archive with the
  // textures as image members. 1 on success; a failed save keeps the old file.
  int Save(const char* path, uint32_t* clipboard = nullptr, int archive = -1);
  // Loads a chunk file (an archive's member ".3d", or the plain file) or, with a
  // clipboard handle, that block. 1 on success, when the table is replaced; on failure
  // the table is left as it was.
  int Load(const char* path, uint32_t clipboard = 0);
  // Older environment records become the 15-byte form; 0 when the record cannot be read.
  int RepairFog();
  // 707-byte materials of older files become CMtl records.
  int UpgradeMaterials();
  // The faces of every mesh that mixes materials, sorted by material index, so that the
  // render engine switches materials once per run (loads and imports end with it).
  void SortFaces();

  // --- reading the arrays ---
  // True when the array at descriptor index exists: index not kNone, count and byte size
  // non-zero. Every reader of an array applies this test before touching its block.
  bool Present(uint16_t index) const;
  bool SlotPresent(int slot) const { return Present(slotIndex(slot)); }
  // The descriptor at index, or null when the array cannot reach it (Realloc fails).
  DskDescriptor* Descriptor(uint16_t index);
  const DskDescriptor* Descriptor(uint16_t index) const;
  // The block of a present array (null otherwise) and its element count.
  unsigned char* Block(uint16_t index) const;
  uint32_t Count(uint16_t index) const;
  // Records of a present array whose block holds at least count x sizeof(Record) bytes;
  // null otherwise, so a reader never runs past a short block.
  template <class Record>
  Record* Records(uint16_t index) const {
    const DskDescriptor* d = Descriptor(index);
    if (!d || !Present(index)) return nullptr;
    const uint64_t need = static_cast<uint64_t>(d->count()) * sizeof(Record);
    if (dskSize(d->block()) < need) return nullptr;
    return reinterpret_cast<Record*>(dskLock(d->block()));
  }
  template <class Record>
  Record* SlotRecords(int slot) const { return Records<Record>(slotIndex(slot)); }
  uint32_t SlotCount(int slot) const { return Count(slotIndex(slot)); }

  // --- header fields ---
  uint16_t slotIndex(int slot) const;
  void SetSlotIndex(int slot, uint16_t index);
  ViewState viewState() const { return lv::packed::load<ViewState>(this, offsetof(CDskTbl, viewState_)); }
  void SetViewState(const ViewState& v) { lv::packed::store(this, offsetof(CDskTbl, viewState_), v); }
  SceneSettings settings() const { return lv::packed::load<SceneSettings>(this, offsetof(CDskTbl, settings_)); }
  void SetSettings(const SceneSettings& s) { lv::packed::store(this, offsetof(CDskTbl, settings_), s); }
  LV_FIELD(descriptorCount, SetDescriptorCount, descriptorCount_)
  LV_FIELD(capacity, SetCapacity, capacity_)
  LV_FIELD(step, SetStep, step_)
  LV_FIELD(descriptorArray, SetDescriptorArray, descriptors_)

 private:
  DskDescriptor* entries() const;
  void growCount(uint16_t index);
  void resetHeader();
};
#pragma pack(pop)

static_assert(sizeof(CDskTbl) == 112);
static_assert(offsetof(CDskTbl, extension_) == 36 && offsetof(CDskTbl, viewState_) == 38);
static_assert(offsetof(CDskTbl, settings_) == 50 && offsetof(CDskTbl, descriptorCount_) == 102);
static_assert(offsetof(CDskTbl, capacity_) == 104 && offsetof(CDskTbl, step_) == 106);
static_assert(offsetof(CDskTbl, descriptors_) == 108);

// Marks the overlay subtrees (names beginning ">>" or "<<") for drawing with their own
// projection: called with node 0 and flag 0 after a scene is loaded or imported.
void MarkSpecialNodes(CDskTbl& table, uint16_t index, int inherited);

// A list of u16 values the renderer sorts its visible nodes in.
struct IndexList {
  uint16_t count = 0;
  uint16_t* values = nullptr;

  IndexList() = default;
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;
  ~IndexList() { Free(); }

  uint16_t* Alloc(uint16_t n);
  void Free();
  void Sort(uint16_t n, int (*compare)(const void*, const void*));
};
