// The document's files: opening as the framework does (the name goes into the recent-file
// list), recent entries, saving and Save As names, long paths, and image documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config.h"
#include "filelib/image.h"
#include "scene/dsktbl.h"
#include "platform/handles.h"
#include "viewer/bitbutton.h"
#include "viewer/fly.h"
#include "viewer/port3d.h"
#include "viewer/tree_scene.h"
#include "docsite.h"
#include "recordingengine.h"
#include "treefixture.h"
#include "viewscenefixture.h"

namespace {

// A 3 x 2 GIF with a palette of red, green and blue: rows 0 1 2 / 2 1 0.
const uint8_t kGif[] = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00,
                        0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
                        0x02, 0x00, 0x00, 0x08, 0x09, 0x00, 0x01, 0x04, 0x10, 0x20, 0x20, 0x00, 0x80, 0x80, 0x00, 0x3b};

class DocFilesTest : public testing::Test {
 protected:
  DocFilesTest() : view_(surface_) {
    // A plain pointer for reading the deliveries. The bus owns the stream.
    recorder_ = new RecordingStream();
    bus_.addStream("REC", recorder_, "");
    site_.bus_ = &bus_;
    surface_.busPointer = &bus_;
    view_.SetRender(&engine_, nullptr);
    site_.view_ = &view_;
    // Drops recent files stored earlier, so each test starts from an empty list.
    site_.profile.removeSection(RecentFileList::kSection);
  }
  std::string sceneFile(const std::string& name) {
    ViewSceneFixture scene;
    scene.build({});  // cameras only: a scene the stream shows without meshes
    const std::string path = folder_.file(name);
    // A check that goes on after a failure, since the asserting kind cannot be used in a function
    // that returns a value.
    EXPECT_EQ(scene.table.Save(path.c_str()), 1);
    return path;
  }
  // Runs the bus first so that waiting messages reach the recorder, then empties the recorder.
  // Each call therefore reports only what was sent since the last one.
  std::vector<std::string> sentPaths() {
    bus_.handleMessage();
    std::vector<std::string> paths;
    for (const RecordedDelivery& d : recorder_->deliveries) paths.push_back(d.path);
    recorder_->deliveries.clear();
    return paths;
  }

  QXRManager bus_;
  RecordingStream* recorder_;
  viewtest::FakeSurface surface_;
  RecordingEngine engine_;
  CViewWnd view_;
  TestSite site_;
  TempFolder folder_;
};

TEST_F(DocFilesTest, AnOpenedFileBecomesTheFirstRecentEntryAndTitlesTheDocument) {
  CViewDoc doc(site_);
  const std::string a = sceneFile("a.3d"), b = sceneFile("b.3d");
  ASSERT_EQ(doc.OpenDocumentFile(a), 1) << (site_.errors.empty() ? "" : site_.errors[0]);
  ASSERT_EQ(doc.OpenDocumentFile(b), 1);
  // The newest comes first: b was opened after a.
  EXPECT_EQ(site_.recent.entries(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(site_.profile.getProfileString(RecentFileList::kSection, "File1"), b);  // written at once
  EXPECT_EQ(doc.title(), "b.3d");
  ASSERT_NE(view_.port(0), nullptr);
  // The second file took over slot 0, so the port keeps the name of the first slot.
  EXPECT_EQ(view_.port(0)->name(), "3DPort_0");
  // A document the "FILE" stream registers goes in the same way.
  EXPECT_TRUE(doc.registerDocumentPath("/pano/c.qxr"));
  EXPECT_EQ(site_.recent.entries().front(), "/pano/c.qxr");
}

// A panorama the importer built pans on a sideways drag from the first drag; a scene
// chunk file keeps the controller's general mode.
TEST_F(DocFilesTest, AnAttachedPanoramaStartsInPanTiltModeAChunkFileInTheDefault) {
  CViewDoc doc(site_);
  ASSERT_EQ(doc.OpenDocument(sceneFile("model.3d")), 1);
  auto* chunkPort = dynamic_cast<C3DPort*>(view_.port(0));
  ASSERT_NE(chunkPort, nullptr);
  ASSERT_NE(chunkPort->controller(), nullptr);
  EXPECT_EQ(chunkPort->controller()->motionMode(), IFlyController::kDefaultMode);

  // The handle made below passes the table to the document, which frees it, so the test does not
  // delete it.
  auto* table = new CDskTbl();
  ASSERT_EQ(table->Load(sceneFile("pano.3d").c_str()), 1);
  ASSERT_EQ(doc.AttachDsk(lvHandleCreate(table, LV_HANDLE_SCENE_TABLE)), 1);
  // The port is asked for again, because attaching a table replaces the scene in slot 0 and
  // chunkPort may no longer exist.
  auto* panoramaPort = dynamic_cast<C3DPort*>(view_.port(0));
  ASSERT_NE(panoramaPort, nullptr);
  ASSERT_NE(panoramaPort->controller(), nullptr);
  EXPECT_EQ(panoramaPort->controller()->motionMode(), IFlyController::kPanTiltMode);
}

TEST_F(DocFilesTest, ARecentEntryOpensItsFileAndOneThatFailsLeavesTheList) {
  CViewDoc doc(site_);
  const std::string kept = sceneFile("kept.3d");
  const std::string gone = folder_.file("gone.3d");
  // The later addition goes to the front, so kept is entry 0 and gone is entry 1. Opening kept
  // leaves that order as it is.
  site_.recent.Add(gone);
  site_.recent.Add(kept);
  EXPECT_EQ(doc.OpenRecentFile(0), 1);
  EXPECT_EQ(doc.pathName(), kept);
  // No file was written under this name, so the open fails and the entry is dropped.
  EXPECT_EQ(doc.OpenRecentFile(1), 0);
  EXPECT_EQ(site_.recent.entries(), (std::vector<std::string>{kept}));
  // The stored list has to shrink as well: the key itself is gone, not just set to an empty text.
  EXPECT_EQ(site_.profile.getString(RecentFileList::kSection, "File2"), std::nullopt);
  // An index past the end is refused with 0.
  EXPECT_EQ(doc.OpenRecentFile(5), 0);
}

TEST_F(DocFilesTest, AnOverlongPathIsRefusedWithABoxNeverCut) {
  CViewDoc doc(site_);
  // The name alone has 253 characters, within the usual limit for one file name, so it is the
  // whole path that is too long.
  const std::string longPath = folder_.file(std::string(250, 'n') + ".3d");  // over 255 with the folder
  // The name a silent cut would have produced. The last check shows that no file was written
  // there.
  const std::string cutName = longPath.substr(0, CViewDoc::kLongestPath);
  EXPECT_EQ(doc.OpenDocumentFile(longPath), 0);
  // The refusal comes before any module is told of the file.
  EXPECT_TRUE(sentPaths().empty());
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_NE(site_.errors[0].find("longer than 255"), std::string::npos);
  EXPECT_TRUE(site_.recent.entries().empty());

  // Without a scene the save would fail for want of a table, and the length check would not be
  // what is tested.
  doc.NewScene(0, 0, 0);
  EXPECT_EQ(doc.SaveDocument(longPath), 0);
  EXPECT_EQ(site_.errors.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(cutName));
}

TEST_F(DocFilesTest, SavingAddsQxrToANameWithoutExtension) {
  CViewDoc doc(site_);
  EXPECT_EQ(doc.SaveDocument(folder_.file("none")), 0);  // no table yet
  ASSERT_EQ(doc.OpenDocumentFile(sceneFile("s.3d")), 1);
  EXPECT_EQ(doc.SaveDocument(folder_.file("plain")), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_.file("plain.qxr")));
  EXPECT_EQ(doc.SaveDocument(folder_.file("copy.3d")), 1);
  // A name with an extension is kept as it is, and the file is read back to show that it holds the
  // same number of nodes.
  CDskTbl back;
  EXPECT_EQ(back.Load(folder_.file("copy.3d").c_str()), 1);
  EXPECT_EQ(back.SlotCount(kSlotNodes), doc.CurrentScene()->SlotCount(kSlotNodes));
}

// Filter 0 is the scene filter. Under filter 1 the chosen name is returned unchanged, with or
// without an extension. The dot in "/d.x/room" belongs to the folder, so the file still counts as
// having no extension.
TEST(SaveAsName, OnlyTheSceneFilterAddsItsExtension) {
  struct Row {
    const char* chosen;
    int filter;
    const char* saved;
  } rows[] = {
      {"/d/room", 0, "/d/room.qxr"},       {"/d/room.3d", 0, "/d/room.3d"},
      {"/d.x/room", 0, "/d.x/room.qxr"},   {"/d/room", 1, "/d/room"},  // then saved as "/d/room.qxr"
      {"/d/room.qxr", 1, "/d/room.qxr"},
  };
  for (const Row& r : rows) EXPECT_EQ(saveAsFileName(r.chosen, r.filter), r.saved) << r.chosen << " " << r.filter;
  EXPECT_EQ(withDefaultExtension("/d/room"), "/d/room.qxr");
  EXPECT_EQ(withDefaultExtension("/d/room.2d"), "/d/room.2d");
}

// The scene tree as the document reaches it, over a tree control in memory.
class DocTreeSite final : public SceneTreeSite {
 public:
  explicit DocTreeSite(CViewDoc& doc) : doc_(doc) {}
  // Asks the document on each call, so the tree follows the current scene and holds no table of
  // its own.
  CDskTbl* currentScene() const override { return doc_.CurrentScene(); }
  void redrawView() override {}
  void refillCameraSelector() override {}
  int debugDisplay() const override { return 1; }

 private:
  CViewDoc& doc_;
};

// Walks the tree depth first with a stack instead of recursion and returns the texts from top to
// bottom.
std::vector<std::string> itemTexts(const MemoryTree& items) {
  std::vector<std::string> texts;
  std::vector<TreeItem> pending{items.firstChild(kNoItem)};
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    if (item == kNoItem) continue;
    texts.push_back(items.itemText(item));
    // The sibling is pushed before the child, so the child comes off first: NODE with children A
    // and B gives NODE, A, B. Missing links are pushed too and skipped when they come off.
    pending.push_back(items.nextSibling(item));
    pending.push_back(items.firstChild(item));
  }
  return texts;
}

// A scene chunk file is shown like an imported scene: its nodes in the tree, and play
// started when the configuration asks for it.
TEST_F(DocFilesTest, AnOpenedSceneFileFillsTheTreeAndStartsPlay) {
  CViewDoc doc(site_);
  MemoryTree items;
  DocTreeSite treeSite(doc);
  // Built before the document is opened, since the test makes no later call to fill it. The items
  // must come from the open itself.
  SceneTree tree(items, treeSite);
  ViewSceneFixture scene;  // meshes "A" and "B"
  const std::string path = folder_.file("room.3d");
  ASSERT_EQ(scene.table.Save(path.c_str()), 1);
  configSettings().autoPlayMode = 1;
  ASSERT_EQ(doc.OpenDocument(path), 1) << (site_.errors.empty() ? "" : site_.errors[0]);
  const std::vector<std::string> texts = itemTexts(items);
  for (const char* text : {"NODE", "A", "B"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  // Exactly one command is posted, the one that starts play.
  EXPECT_EQ(site_.commands, std::vector<int>{205});
}

TEST_F(DocFilesTest, AGifOpensAsABitmapButtonOverOneMaterial) {
  CViewDoc doc(site_);
  // The upper-case extension also shows that an image is recognised without regard to case.
  const std::string path = folder_.file("pic.GIF");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is opened below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kGif), sizeof kGif);
  ASSERT_EQ(doc.OpenDocument(path), 1) << (site_.errors.empty() ? "" : site_.errors[0]);
  EXPECT_TRUE(sentPaths().empty());  // an image document is not the modules' business
  auto* button = dynamic_cast<CBitButton*>(view_.port(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->name(), "Bitmap_0");
  // This id lies in the range the main frame routes to the modules.
  EXPECT_EQ(button->commandId, 33001);

  CDskTbl& table = *doc.CurrentScene();
  ASSERT_EQ(table.SlotCount(kSlotMaterials), 1u);
  const CMtl& m = *table.SlotRecords<CMtl>(kSlotMaterials);
  EXPECT_EQ(m.flags(), 0x32u);
  EXPECT_EQ(m.diffuse(), (color{255, 255, 255}));
  EXPECT_EQ(m.bitsPerPixel(), 8);
  EXPECT_EQ(m.width(), 3);
  EXPECT_EQ(m.height(), 2);
  // A still image is stored as an animation of one frame, and it has a frame period all the same.
  EXPECT_EQ(m.frameCount(), 1);
  EXPECT_EQ(m.framePeriod(), 50);
  EXPECT_EQ(m.remap(), kNone);
  const uint8_t* pixels = table.Block(m.pixels());
  ASSERT_NE(pixels, nullptr);
  CImage image;
  ASSERT_EQ(image.Load(path), 1);
  // Six bytes are the whole image: 3 x 2 pixels of one byte each. They are compared with the
  // loader's own result, so the material must keep the loader's row order.
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), std::vector<uint8_t>(image.pixels, image.pixels + 6));
  const uint8_t* palette = table.Block(m.palette());
  ASSERT_NE(palette, nullptr);
  // The first two palette entries at three bytes each, red and then green.
  EXPECT_EQ(std::vector<uint8_t>(palette, palette + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));

  EXPECT_EQ(doc.OpenDocument(folder_.file("missing.gif")), 0);
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0], "Can't load file :\n" + folder_.file("missing.gif"));
  // The new image must load before the old table is given up, so the reference taken above is
  // still the current scene.
  EXPECT_EQ(doc.CurrentScene(), &table);  // the open image stays
}

}  // namespace
