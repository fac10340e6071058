// Scene chunk files: round trips through every carrier, damaged files that must fail
// cleanly, and the faults of saving (old files kept, textures kept, no stale records).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filelib/tests/testfolder.h"
#include "include/littleendian.h"
#include "scene/chunkfile.h"
#include "scene/dskmemory.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "scene/chunkload.h"
#include "scene/slotrecords.h"

namespace {

// A small scene: two nodes (the second moved by the user), a camera, a textured material
// and the background, an environment, a descriptor skipped on save and one not stored.
class ChunkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    defineSlotArray(t, kSlotNodes, 2, sizeof(node), kDskNode);
    node* n = t.SlotRecords<node>(kSlotNodes);
    for (int i = 0; i < 2; ++i) n[i].Reset();
    n[0].SetName("root");
    n[0].SetFirstChild(1);
    n[1].SetName("box");
    n[1].SetParent(0);
    defineSlotArray(t, kSlotCameras, 1, sizeof(camera), kDskCamera);
    t.SlotRecords<camera>(kSlotCameras)->Reset();
    defineSlotArray(t, kSlotMaterials, 2, sizeof(CMtl), kDskMaterial);
    CMtl* m = t.SlotRecords<CMtl>(kSlotMaterials);
    m[0].Reset();
    m[0].SetName("Brick");
    m[1].Reset();
    m[1].SetName("bg");
    m[1].SetFlags(m[1].flags() | kMtlBackground);
    setTexture(8, 8);
    defineSlotArray(t, kSlotEnvironment, 1, sizeof(environment), kDskEnvironment);
    t.SlotRecords<environment>(kSlotEnvironment)->SetAmbient(color{100, 0, 200});
    skipped = t.Add(3, 4, kDskIdPairs);
    t.Descriptor(skipped)->SetFlags(kDescSkipSave);
    empty = t.Add(5, 4, kDskIdPairs);
    t.Descriptor(empty)->SetFlags(kDescNotStored);
    std::memset(t.Block(empty), 0x55, 20);
    ViewState view = t.viewState();
    view.reserved35_ = 0x1234;
    view.SetCurrentNode(1);
    t.SetViewState(view);
    SceneSettings s = t.settings();
    s.SetInt(1, 77);
    s.SetFloat(SceneSettings::kAmbientBrightening, 0.0f);
    t.SetSettings(s);
  }

  void setTexture(uint16_t w, uint16_t h) {
    CMtl* m = t.SlotRecords<CMtl>(kSlotMaterials);
    m[0].SetFlags(m[0].flags() | kMtlMap);
    m[0].SetWidth(w);
    m[0].SetHeight(h);
    m[0].SetBitsPerPixel(24);
    const uint16_t d = t.Add(1, uint32_t(w) * h * 3, kDskTexturePixels);
    t.SlotRecords<CMtl>(kSlotMaterials)[0].SetPixels(d);
    uint8_t* p = t.Block(d);
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i) p[3 * i] = 200, p[3 * i + 1] = 60, p[3 * i + 2] = 20;
  }

  void moveBox(CVector position) {
    SceneTablesLike();
    NodeTransform* xf = t.SlotRecords<NodeTransform>(kSlotTransforms);
    xf[1].SetFlags(kTransformMoved);
    xf[1].SetBasePosition(position);
  }
  // Transforms as the evaluator makes them: one per node, not stored.
  void SceneTablesLike() {
    if (t.SlotPresent(kSlotTransforms)) return;
    const uint16_t d = defineSlotArray(t, kSlotTransforms, 2, sizeof(NodeTransform), kDskNodeTransform);
    t.Descriptor(d)->SetFlags(kDescNotStored);
    for (int i = 0; i < 2; ++i) t.SlotRecords<NodeTransform>(kSlotTransforms)[i].Reset();
  }

  uint32_t toClipboard(CDskTbl& table) {
    uint32_t block = 0;
    EXPECT_EQ(table.Save(nullptr, &block), 1);
    return block;
  }

  std::vector<uint8_t> bytesOfBlock(uint32_t block) {
    const uint8_t* p = dskLock(block);
    return std::vector<uint8_t>(p, p + dskSize(block));
  }

  uint32_t blockOf(const std::vector<uint8_t>& bytes) {
    const uint32_t block = dskAlloc(bytes.size());
    std::memcpy(dskLock(block), bytes.data(), bytes.size());
    return block;
  }

  TestFolder folder{"scene"};
  CDskTbl t;
  uint16_t skipped = kNone, empty = kNone;
};

TEST_F(ChunkFile, ClipboardRoundTripKeepsDescriptorsHeaderAndBlocks) {
  const uint32_t block = toClipboard(t);
  ASSERT_NE(block, 0u);
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(nullptr, block), 1);
  dskFree(block);
  EXPECT_EQ(loaded.viewState().reserved35_, 0x1234);
  EXPECT_EQ(loaded.viewState().currentNode(), 1);
  EXPECT_EQ(loaded.settings().intValue(1), 77);
  for (int slot : {kSlotNodes, kSlotCameras, kSlotMaterials})
    EXPECT_EQ(loaded.SlotCount(slot), t.SlotCount(slot)) << "slot " << slot;
  EXPECT_EQ(loaded.SlotRecords<node>(kSlotNodes)[1].name(), "box");
  // The skipped descriptor is not in the file; the one not stored comes back zero-filled.
  EXPECT_FALSE(loaded.Present(skipped));
  ASSERT_TRUE(loaded.Present(empty));
  EXPECT_EQ(loaded.Block(empty)[7], 0);
  const CMtl& m = loaded.SlotRecords<CMtl>(kSlotMaterials)[0];
  ASSERT_TRUE(loaded.Block(m.pixels()));
  EXPECT_EQ(loaded.Block(m.pixels())[0], 200);
  EXPECT_EQ(m.flags() & (kMtlReadImageFiles | kMtlReadTextureBlock), 0u);
  // The evaluator's transforms are made again.
  EXPECT_EQ(loaded.SlotCount(kSlotTransforms), 2u);
}

TEST_F(ChunkFile, ATableWithGapsRoundTripsAgain) {
  // The skipped descriptor leaves an unused entry in the loaded table; saving that table
  // writes no descriptor for it, so the second load finds the same scene.
  const uint32_t first = toClipboard(t);
  CDskTbl once;
  ASSERT_EQ(once.Load(nullptr, first), 1);
  dskFree(first);
  ASSERT_FALSE(once.Present(skipped));
  const uint32_t second = toClipboard(once);
  CDskTbl twice;
  ASSERT_EQ(twice.Load(nullptr, second), 1);
  dskFree(second);
  EXPECT_EQ(twice.slotIndex(kSlotDirectory), t.slotIndex(kSlotDirectory));
  ASSERT_TRUE(twice.SlotRecords<node>(kSlotNodes));
  EXPECT_EQ(twice.SlotRecords<node>(kSlotNodes)[1].name(), "box");
  EXPECT_EQ(twice.SlotCount(kSlotMaterials), 2u);
  EXPECT_TRUE(twice.Present(empty));
  for (uint16_t i = 0; i < twice.descriptorCount(); ++i)
    if (twice.Descriptor(i)->type() != 0) EXPECT_EQ(twice.Descriptor(i)->index(), i);
}

TEST_F(ChunkFile, ArchiveSaveThenCopyAndPasteKeepsTheTexture) {
  const std::string archive = folder / "scene.3d";
  ASSERT_EQ(t.Save(archive.c_str()), 1);
  CMtl& m = t.SlotRecords<CMtl>(kSlotMaterials)[0];
  // The flags that mark the file's textures for re-import are not the table's.
  EXPECT_EQ(m.flags() & kMtlReadImageFiles, 0u);
  EXPECT_EQ(t.Count(m.pixels()), 1u);
  EXPECT_EQ(t.Descriptor(m.pixels())->bytes(), 8u * 8 * 3);
  const uint32_t block = toClipboard(t);
  CDskTbl pasted;
  ASSERT_EQ(pasted.Load(nullptr, block), 1);
  dskFree(block);
  const CMtl& p = pasted.SlotRecords<CMtl>(kSlotMaterials)[0];
  ASSERT_TRUE(p.flags() & kMtlMap);
  ASSERT_TRUE(pasted.Block(p.pixels()));
  EXPECT_EQ(pasted.Descriptor(p.pixels())->bytes(), 8u * 8 * 3);
  EXPECT_EQ(pasted.Block(p.pixels())[1], 60);
  // And the archive itself gives the texture back from its member.
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(archive.c_str()), 1);
  const CMtl& a = loaded.SlotRecords<CMtl>(kSlotMaterials)[0];
  ASSERT_TRUE(loaded.Block(a.pixels()));
  EXPECT_NEAR(loaded.Block(a.pixels())[0], 200, 8);
}

TEST_F(ChunkFile, ArchiveSavesGiveEveryTextureBack) {
  // Pixels under another type than the importer gives them (an older file's), and one
  // pixel array that two materials share.
  for (const char* what : {"another type", "shared"}) {
    SetUp();
    CMtl* m = t.SlotRecords<CMtl>(kSlotMaterials);
    const uint16_t pixels = m[0].pixels();
    if (what[0] == 'a') {
      t.Descriptor(pixels)->SetType(kDskTable256);
    } else {
      m[1].SetFlags(m[1].flags() | kMtlMap);
      m[1].SetWidth(8);
      m[1].SetHeight(8);
      m[1].SetBitsPerPixel(24);
      m[1].SetPixels(pixels);
    }
    const std::string archive = folder / "scene.3d";
    EXPECT_EQ(t.Save(archive.c_str()), 1) << what;
    EXPECT_EQ(t.Descriptor(pixels)->bytes(), 8u * 8 * 3) << what;
    const uint8_t* kept = t.Block(pixels);
    EXPECT_TRUE(kept && kept[0] == 200 && kept[1] == 60 && kept[191] == 20) << what;
    CDskTbl loaded;
    ASSERT_EQ(loaded.Load(archive.c_str()), 1) << what;
    const CMtl* a = loaded.SlotRecords<CMtl>(kSlotMaterials);
    for (int i = 0; i < (what[0] == 's' ? 2 : 1); ++i) {
      const uint8_t* back = loaded.Block(a[i].pixels());
      EXPECT_TRUE(back && std::abs(back[0] - 200) < 8 && loaded.Descriptor(a[i].pixels())->bytes() == 192u)
          << what << " material " << i;
    }
    std::filesystem::remove(archive);
  }
}

TEST_F(ChunkFile, EachSaveStartsTheExtensionRecordsAnew) {
  moveBox(CVector(1, 2, 3));
  const uint32_t first = toClipboard(t);
  dskFree(first);
  const uint16_t descriptors = t.descriptorCount();
  const uint32_t second = toClipboard(t);
  EXPECT_EQ(t.descriptorCount(), descriptors) << "the extension entry is used again";
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(nullptr, second), 1);
  // The records themselves are in the file once: one POS record, then the zero length.
  const std::vector<uint8_t> bytes = bytesOfBlock(second);
  dskFree(second);
  const std::string text(bytes.begin(), bytes.end());
  const std::string record = ":DATA.NODE.box.POS";
  const size_t at = text.find(record);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find(record, at + 1), std::string::npos);
  EXPECT_EQ(uint8_t(text[at - 1]), record.size());
  EXPECT_EQ(lv::getLe32(&bytes[at + record.size()]), 36u);
  EXPECT_EQ(bytes[at + record.size() + 4 + 36], 0);
  // Loading replays and removes them.
  EXPECT_EQ(loaded.slotIndex(kSlotExtension), kNone);
}

TEST_F(ChunkFile, FailedLoadLeavesTheTableAsItWas) {
  const uint32_t block = toClipboard(t);
  std::vector<uint8_t> cut = bytesOfBlock(block);
  dskFree(block);
  cut.resize(cut.size() - 10);
  const uint32_t damaged = blockOf(cut);
  const uint16_t count = t.descriptorCount();
  EXPECT_EQ(t.Load(nullptr, damaged), 0);
  dskFree(damaged);
  EXPECT_EQ(t.descriptorCount(), count);
  ASSERT_TRUE(t.SlotRecords<node>(kSlotNodes));
  EXPECT_EQ(t.SlotRecords<node>(kSlotNodes)[1].name(), "box");
}

// Builds a file from chunks.
std::vector<uint8_t> chunk(uint16_t tag, const std::vector<uint8_t>& data, uint32_t declared = ~0u) {
  std::vector<uint8_t> out(6);
  lv::putLe16(out.data(), tag);
  lv::putLe32(out.data() + 2, declared == ~0u ? uint32_t(data.size()) : declared);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> descriptorBytes(uint16_t index, uint32_t count, uint32_t bytes, uint16_t type,
                                     uint16_t flags = 0, uint32_t block = 0) {
  std::vector<uint8_t> d(19, 0);
  lv::putLe16(&d[0], index);
  lv::putLe32(&d[2], count);
  lv::putLe32(&d[6], bytes);
  lv::putLe16(&d[10], type);
  lv::putLe16(&d[12], flags);
  lv::putLe32(&d[15], block);
  return d;
}

std::vector<uint8_t> header() {
  return chunk(kChunkHeader, std::vector<uint8_t>(kChunkHeaderText, kChunkHeaderText + sizeof kChunkHeaderText));
}

std::vector<uint8_t> directoryOnly(uint16_t camerasAt = kNone) {
  std::vector<uint8_t> dir(19 * 4, 0);
  lv::putLe16(&dir[0], 2);
  lv::putLe16(&dir[4], 10);
  lv::putLe16(&dir[6], camerasAt);
  std::vector<uint8_t> out = chunk(kChunkDirectory, {0, 0});
  for (auto part : {chunk(kChunkDescriptor, descriptorBytes(0, 19, 76, kDskIdPairs)), chunk(kChunkBlock, dir)})
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(ChunkFile, DamagedFilesFailCleanly) {
  const std::vector<uint8_t> end = chunk(kChunkEnd, {});
  const std::vector<uint8_t> node115(115, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {
      {"a sound file", join({header(), directoryOnly(), end}), 1},
      // The chunks run to the end chunk or the first that cannot be read whole.
      {"the end chunk missing", join({header(), directoryOnly()}), 1},
      {"a length beyond the file", join({header(), directoryOnly(), chunk(77, {1, 2}, 4000)}), 1},
      {"a chunk head cut short", join({header(), directoryOnly(), std::vector<uint8_t>{0xFF, 0xFF, 0}}), 1},
      {"the directory after a cut chunk", join({header(), chunk(77, {1, 2}, 4000), directoryOnly()}), 0},
      {"a descriptor's block cut short",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 2, 8, kDskIdPairs)),
             chunk(kChunkBlock, std::vector<uint8_t>(8), 20)}),
       0},
      {"a descriptor last, without its block",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 2, 8, kDskIdPairs))}), 0},
      // A block flagged "not stored" costs the file nothing: its size is capped by what
      // a table makes for itself (a node transform per node, 16-bit node numbers).
      {"a not-stored block of 1.1 GB",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 1, 1100000000u, kDskIdPairs, kDescNotStored)), end}),
       0},
      {"a not-stored transform array for 70000 nodes",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 70000, 70000u * 268, kDskNodeTransform, kDescNotStored)), end}),
       0},
      {"a not-stored transform array for 65536 nodes",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 65536, 65536u * 268, kDskNodeTransform, kDescNotStored)), end}),
       1},
      {"the header text outside tag 1",
       join({chunk(kChunkHeader, {'V', 'I', 'E'}), std::vector<uint8_t>{'W', 'E', 'R', ' ', 'D', 'A', 'T', 'A'}}), 0},
      {"a descriptor of 17 bytes", join({header(), directoryOnly(), chunk(kChunkDescriptor, std::vector<uint8_t>(17)), end}), 0},
      {"a node block of 115 bytes per node",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 1, 114, kDskNode)),
             chunk(kChunkBlock, node115), end}),
       0},
      {"a block shorter than declared",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 2, 8, kDskIdPairs)),
             chunk(kChunkBlock, std::vector<uint8_t>(6)), end}),
       0},
      {"a descriptor without its block",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(1, 2, 8, kDskIdPairs)), end}), 0},
      {"an unreachable index",
       join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(60000, 1, 4, kDskIdPairs)),
             chunk(kChunkBlock, std::vector<uint8_t>(4)), end}),
       0},
      {"a settings chunk over 256 bytes", join({header(), directoryOnly(), chunk(kChunkOldSettings, std::vector<uint8_t>(300)), end}), 0},
      {"a short settings chunk", join({header(), directoryOnly(), chunk(kChunkOldSettings, {9, 0, 0, 0}), end}), 1},
      {"unknown and stray chunks", join({header(), chunk(5, {1}), directoryOnly(), chunk(kChunkBlock, {1, 2}), end}), 1},
      {"no directory", join({header(), chunk(kChunkDirectory, {0, 0}), end}), 0},
      {"an empty entry after the directory", join({header(), directoryOnly(), chunk(kChunkDescriptor, descriptorBytes(0, 0, 0, 0)), end}), 1},
  };
  for (const Case& c : cases) {
    const uint32_t block = blockOf(c.bytes);
    CDskTbl loaded;
    EXPECT_EQ(loaded.Load(nullptr, block), c.result) << c.what;
    dskFree(block);
  }
}

TEST_F(ChunkFile, FileValuesNeverPassForHandlesOrSlots) {
  // A block field holding a live handle, and a directory naming a camera array that the
  // file does not hold.
  const uint32_t live = dskAlloc(16);
  dskLock(live)[0] = 42;
  const std::vector<uint8_t> bytes =
      join({header(), directoryOnly(9), chunk(kChunkDescriptor, descriptorBytes(1, 4, 16, kDskIdPairs, kDescNotStored, live)),
            chunk(kChunkEnd, {})});
  const uint32_t block = blockOf(bytes);
  {
    CDskTbl loaded;
    ASSERT_EQ(loaded.Load(nullptr, block), 1);
    EXPECT_NE(loaded.Descriptor(1)->block(), live);
    EXPECT_EQ(loaded.Block(1)[0], 0);
    EXPECT_EQ(loaded.slotIndex(kSlotCameras), kNone);
  }
  // Freeing the loaded table left the live block alone.
  ASSERT_EQ(dskSize(live), 16u);
  EXPECT_EQ(dskLock(live)[0], 42);
  dskFree(live);
  dskFree(block);
}

// Runs body with writes limited to limit bytes per file (a write beyond fails), as a
// full disk would: permissions fail nothing when tests run as root.
template <class Body>
void withFileSizeLimit(rlim_t limit, Body body) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small{limit, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  body();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
}

TEST_F(ChunkFile, FailedWritesKeepTheOldFile) {
  for (int archive : {0, -1}) {
    const std::string path = folder / (archive ? "archive.3d" : "plain.3d");
    writeWhole(path, bytesOf("old content"));
    int result = -1;
    withFileSizeLimit(200, [&] { result = t.Save(path.c_str(), nullptr, archive); });
    EXPECT_EQ(result, 0) << "archive " << archive;
    EXPECT_EQ(readWhole(path), bytesOf("old content")) << "archive " << archive;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "nothing left beside it";
    std::filesystem::remove(path);
    // The table still has its texture.
    const CMtl& m = t.SlotRecords<CMtl>(kSlotMaterials)[0];
    EXPECT_EQ(t.Descriptor(m.pixels())->bytes(), 8u * 8 * 3);
  }
}

TEST_F(ChunkFile, ATextureThatCannotBeWrittenFailsTheArchiveSave) {
  // The material claims more pixels than its block holds: no member can be made of it.
  CMtl& m = t.SlotRecords<CMtl>(kSlotMaterials)[0];
  m.SetHeight(64);
  const std::string path = folder / "scene.3d";
  writeWhole(path, bytesOf("old content"));
  EXPECT_EQ(t.Save(path.c_str()), 0);
  EXPECT_EQ(readWhole(path), bytesOf("old content"));
  EXPECT_EQ(t.Descriptor(m.pixels())->bytes(), 8u * 8 * 3);
}

TEST_F(ChunkFile, ATaggedArchiveSaveLeavesTheTextureFolderAtItsTarget) {
  const std::string path = std::filesystem::absolute(folder / "scene.qxr").string();
  ASSERT_EQ(t.Save(path.c_str()), 1);
  EXPECT_EQ(textureFolder, path + "\\");  // not the staging folder, which is gone
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(ChunkFile, BareStreamsAreRefused) {
  const std::string path = folder / "scene.xql";
  EXPECT_EQ(t.Save(path.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(NearestPaletteColor, SearchesEntries245To10ByParity) {
  std::vector<uint8_t> palette(768, 255);
  auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) { palette[3 * i] = r, palette[3 * i + 1] = g, palette[3 * i + 2] = b; };
  set(5, 0, 0, 0);      // below 10: never chosen
  set(100, 10, 10, 10);
  set(50, 10, 10, 10);  // the same colour lower down wins the tie
  set(51, 12, 12, 12);
  EXPECT_EQ(NearestPaletteColor(0, 0, 0, palette.data(), -1), 50);
  EXPECT_EQ(NearestPaletteColor(0, 0, 0, palette.data(), 1), 51);
  EXPECT_EQ(NearestPaletteColor(0, 0, 0, palette.data(), 0), 50);
  EXPECT_EQ(NearestPaletteColor(0, 0, 0, nullptr, -1), 246);
  EXPECT_EQ(NearestPaletteColor(0, 0, 0, palette.data(), 3), 246);
}

TEST(ColourChannel, TruncatesAndLimits) {
  EXPECT_EQ(colourChannel(127.9f), 127);
  EXPECT_EQ(colourChannel(-3.0f), 0);
  EXPECT_EQ(colourChannel(300.0f), 255);
  EXPECT_EQ(colourChannel(std::nanf("")), 0);
}

TEST(RepairFog, OldRecordsBecomeTheShortFormAndOthersFail) {
  CDskTbl t;
  t.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  const uint16_t d = t.Add(1, 36, kDskEnvironment);
  t.SetSlotIndex(kSlotEnvironment, d);
  uint8_t* old = t.Block(d);
  lv::putLe32(old, 1);
  const float values[5] = {5.0f, 50.0f, 2.0f, std::nanf(""), -1.0f};
  std::memcpy(old + 4, values, sizeof values);
  ASSERT_EQ(t.RepairFog(), 1);
  const environment* env = t.SlotRecords<environment>(kSlotEnvironment);
  ASSERT_TRUE(env);
  EXPECT_EQ(env->fogMode(), 1);
  EXPECT_EQ(env->fogStart(), 5.0f);
  EXPECT_EQ(env->fogColour(), (color{255, 0, 0}));
  EXPECT_EQ(env->ambient(), (color{30, 30, 30}));
  EXPECT_EQ(t.settings().intValue(SceneSettings::kFogOn), 1);
  EXPECT_EQ(t.RepairFog(), 1);  // the short form is kept
  t.Set(d, 1, 20, kDskEnvironment);
  EXPECT_EQ(t.RepairFog(), 0);
}

}  // namespace

namespace {

// Older materials whose sizes, palette block and scene palette give nothing to work with.
TEST(UpgradeMaterials, ZeroSizesShortPalettesAndNoScenePaletteAreHarmless) {
  CDskTbl t;
  t.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  const uint16_t old = t.Add(2, kOldMaterialBytes, kDskOldMaterial);
  t.SetSlotIndex(kSlotMaterials, old);
  const uint16_t palette = t.Add(1, 800, kDskPalette);  // longer than 768, too short for a remap
  uint8_t* r = t.Block(old);
  for (uint8_t* m : {r, r + kOldMaterialBytes}) {
    lv::putLe16(m + 17, kNone);
    lv::putLe16(m + 25, kNone);
    lv::putLe16(m + 683, palette);
    lv::putLe16(m + 687, 9000);  // names nothing
    lv::putLe32(m + 49, 100);    // pixels, but a size of 0 x 0
  }
  std::memcpy(r, "Plain", 5);
  const uint16_t pixels = t.Add(1, 16, kDskTexturePixels);
  r = t.Block(old);
  lv::putLe16(r + 25, pixels);
  std::memset(t.Block(palette) + 768, 0xEE, 32);
  r[kOldMaterialBytes + 31] = 3;  // the background, kind 3: too short, but no pixels to resample
  ASSERT_EQ(t.UpgradeMaterials(), 1);
  int count = 0;
  const CMtl* m = slotRecords<CMtl>(t, kSlotMaterials, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(m[0].name(), "Plain");
  EXPECT_EQ(m[1].frameCount(), 1);  // 100 / (0 x 0) counts as one frame
  EXPECT_EQ(m[1].flags() & kMtlBackground, kMtlBackground);
  EXPECT_EQ(m[0].palette(), palette);
  EXPECT_EQ(m[0].pixels(), pixels);
  const uint8_t* remap = t.Block(m[0].remap());
  ASSERT_TRUE(remap);
  EXPECT_EQ(remap[5], 246);   // below 20 and no scene palette: nothing qualifies
  EXPECT_EQ(remap[30], 20);   // others are lowered by 10, from the identity: the palette
  EXPECT_EQ(remap[0], 246);   // block holds no whole remap table after its 768 bytes
  const uint8_t* background = t.Block(m[1].remap());
  ASSERT_TRUE(background);
  EXPECT_EQ(background[31], 20);  // 21, made even
  EXPECT_FALSE(t.Present(old));
}

// What a scene's save and load keep: the settings, the environment's ambient colour and
// every node's tracks (matrix and hide keys: count and bytes).
struct SceneState {
  std::vector<uint32_t> settings;
  color ambient{};
  std::vector<std::string> tracks;

  explicit SceneState(const CDskTbl& t) {
    for (size_t i = 0; i < SceneSettings::kSlots; ++i) settings.push_back(t.settings().raw(i));
    if (const environment* env = t.SlotRecords<environment>(kSlotEnvironment)) ambient = env->ambient();
    int count = 0;
    const node* nodes = slotRecords<node>(t, kSlotNodes, count);
    for (int i = 0; i < count; ++i)
      tracks.push_back(nodes[i].name() + ": " + keys(t, nodes[i].matrixKeys()) + " / " + keys(t, nodes[i].hideKeys()));
  }
  static std::string keys(const CDskTbl& t, uint16_t d) {
    if (d == kNone || !t.Present(d)) return "none";
    const uint8_t* block = t.Block(d);
    return std::to_string(t.Count(d)) + ":" + std::string(block, block + t.Descriptor(d)->bytes());
  }
  bool operator==(const SceneState& o) const {
    return settings == o.settings && ambient.r == o.ambient.r && ambient.g == o.ambient.g && ambient.b == o.ambient.b &&
           tracks == o.tracks;
  }
};

std::string fuzzInput(const char* name) { return std::string(std::getenv("LV_SOURCE_DIR")) + "/scene/tests/fuzz/" + name; }

// Inputs a fuzzer found: each is saved and loaded three times and must come back as it
// was after the first load, its descriptors staying where they are. One holds a hide-key reference to an array the file does not
// have (the save's settings used to land there, so the node gained a hide track of
// settings bytes); one holds its settings flagged "not stored" (every save dropped them
// and every load brightened the ambient colour again).
TEST_F(ChunkFile, FoundInputsSurviveSavingAndLoadingAgain) {
  // One names the node array for the strips (the load wrote block handles into the nodes,
  // so every save differed). Two name the directory's own descriptor for another slot: for the node transforms,
  // which the load used to clear (its next save wrote the directory over the
  // environment), and for the settings, which the save then wrote into the directory's
  // descriptor and lost.
  for (const char* name : {"roundtrip-dangling-hide-keys.3d", "roundtrip-settings-not-stored.3d",
                           "roundtrip-transform-slot-names-directory.3d", "roundtrip-settings-slot-names-directory.3d",
                           "roundtrip-strip-slot-names-nodes.3d"}) {
    CDskTbl loaded;
    ASSERT_EQ(loaded.Load(fuzzInput(name).c_str()), 1) << name;
    const SceneState first(loaded);
    for (int round = 1; round <= 3; ++round) {
      const uint32_t block = toClipboard(loaded);
      CDskTbl again;
      ASSERT_EQ(again.Load(nullptr, block), 1) << name << " round " << round;
      dskFree(block);
      EXPECT_TRUE(SceneState(again) == first) << name << " round " << round;
      if (round > 1) EXPECT_EQ(again.descriptorCount(), loaded.descriptorCount()) << name << " round " << round;
      SwapTables(loaded, again);
    }
  }
  // The dangling reference itself names nothing after the load.
  CDskTbl dangling;
  ASSERT_EQ(dangling.Load(fuzzInput("roundtrip-dangling-hide-keys.3d").c_str()), 1);
  EXPECT_EQ(dangling.SlotRecords<node>(kSlotNodes)[0].hideKeys(), kNone);
}

TEST_F(ChunkFile, HugeBlocksNotStoredInTheFileAreRefused) {
  for (const char* name : {"oom-notstored-descriptor-min.3d", "oom-notstored-1GB-loads.3d"}) {
    CDskTbl loaded;
    EXPECT_EQ(loaded.Load(fuzzInput(name).c_str()), 0) << name;
  }
}

TEST_F(ChunkFile, SettingsAndDirectoryFlaggedOutOfTheFileAreStoredAnyway) {
  // A table whose persistent forms carry flags that would keep them out of a file (as a
  // loaded file may bring them): the save stores them all the same.
  t.SyncSettings(0);
  t.SyncDirectory(0);
  t.Descriptor(t.slotIndex(kSlotSettings))->SetFlags(kDescNotStored);
  t.Descriptor(t.slotIndex(kSlotDirectory))->SetFlags(kDescSkipSave);
  const uint32_t block = toClipboard(t);
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(nullptr, block), 1);
  dskFree(block);
  EXPECT_EQ(loaded.settings().intValue(1), 77);
  EXPECT_EQ(loaded.Descriptor(loaded.slotIndex(kSlotSettings))->flags(), 0);
}

TEST_F(ChunkFile, NodeTransformDescriptorsKeepTheirFlags) {
  // Outside the transform slot, an array of transform records is stored by its flags
  // like any other: with its block when bit 0 is clear, as a zero block when it is set.
  const uint16_t stored = t.Add(1, sizeof(NodeTransform), kDskNodeTransform);
  std::memset(t.Block(stored), 0x3C, sizeof(NodeTransform));
  const uint16_t notStored = t.Add(1, sizeof(NodeTransform), kDskNodeTransform);
  t.Descriptor(notStored)->SetFlags(kDescNotStored);
  std::memset(t.Block(notStored), 0x3C, sizeof(NodeTransform));
  const uint32_t block = toClipboard(t);
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(nullptr, block), 1);
  dskFree(block);
  ASSERT_TRUE(loaded.Present(stored) && loaded.Present(notStored));
  EXPECT_EQ(loaded.Descriptor(stored)->flags(), 0);
  EXPECT_EQ(loaded.Block(stored)[100], 0x3C);
  EXPECT_EQ(loaded.Descriptor(notStored)->flags(), kDescNotStored);
  EXPECT_EQ(loaded.Block(notStored)[100], 0);
}

}  // namespace
