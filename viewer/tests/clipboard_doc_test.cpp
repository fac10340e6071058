// Copy, Cut and Paste of the document's scene through a clipboard of the test's own.
#include <gtest/gtest.h>

#include "scene/dskmemory.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "viewer/port.h"
#include "docsite.h"
#include "recordingengine.h"
#include "viewscenefixture.h"

namespace {

class ClipboardDocTest : public testing::Test {
 protected:
  ClipboardDocTest() : view_(surface_) {
    // The bus owns the stream, so it is not deleted here.
    bus_.addStream("REC", new RecordingStream(), "");
    site_.bus_ = &bus_;
    surface_.busPointer = &bus_;
    view_.SetRender(&engine_, nullptr);
    site_.view_ = &view_;
  }
  // The document with the fixture's scene in slot 0, shown in a port.
  void openScene(CViewDoc& doc) {
    // The scene goes through a real file and OpenDocumentFile, so the document is in the state an
    // ordinary open leaves. A failed assertion returns from this helper only, and the calling test
    // goes on.
    const std::string path = folder_.file("scene.3d");
    ViewSceneFixture scene;
    scene.build({});  // cameras only: a scene the stream shows without meshes
    ASSERT_EQ(scene.table.Save(path.c_str()), 1);
    ASSERT_EQ(doc.OpenDocumentFile(path), 1);
  }
  // Saving with a null path writes the chunk to a memory block and returns its handle. The bytes
  // are copied out before the block is freed, so the result outlives it, and two scenes can be
  // compared byte for byte.
  static std::vector<uint8_t> chunkBytes(CDskTbl& table) {
    uint32_t block = 0;
    EXPECT_EQ(table.Save(nullptr, &block), 1);
    std::vector<uint8_t> bytes(dskLock(block), dskLock(block) + dskSize(block));
    dskFree(block);
    return bytes;
  }

  // Members are destroyed in reverse order, so the view goes before the engine, the surface and
  // the bus it was given. Each document is local to its test and goes before all of them.
  QXRManager bus_;
  viewtest::FakeSurface surface_;
  RecordingEngine engine_;
  CViewWnd view_;
  TestSite site_;
  TempFolder folder_;
};

TEST_F(ClipboardDocTest, CopyPutsTheScenesChunkBytes) {
  CViewDoc doc(site_);
  EXPECT_EQ(doc.OnEditCopy(), 0);  // nothing to copy
  EXPECT_FALSE(doc.CanPaste());
  openScene(doc);
  ASSERT_EQ(doc.OnEditCopy(), 1);
  EXPECT_EQ(site_.fakeClipboard.bytes, chunkBytes(*doc.CurrentScene()));
  EXPECT_TRUE(doc.CanPaste());
}

TEST_F(ClipboardDocTest, AFailedCopyShowsWhyAndCutKeepsTheScene) {
  struct Row {
    // The two ways to fail: the clipboard cannot be opened, or it opens but refuses the data.
    bool opens, accepts;
    const char* text;
  } rows[] = {{false, true, "Open Clipboard failed\nCAUSE: "}, {true, false, "Write Data to Clipboard failed!\nCAUSE: "}};
  for (const Row& r : rows) {
    CViewDoc doc(site_);
    openScene(doc);
    CDskTbl* scene = doc.CurrentScene();
    // Cleared after the scene is opened, so the single error counted below comes from the cut.
    site_.errors.clear();
    site_.fakeClipboard.opens = r.opens;
    site_.fakeClipboard.accepts = r.accepts;
    EXPECT_EQ(doc.OnEditCut(), 0);
    ASSERT_EQ(site_.errors.size(), 1u);
    // Tests the beginning only, as the cause that follows depends on the system.
    EXPECT_EQ(site_.errors[0].rfind(r.text, 0), 0u) << site_.errors[0];
    // The same pointer shows that the table was kept, not deleted and built again. Cut must delete
    // only after its copy has succeeded.
    EXPECT_EQ(doc.CurrentScene(), scene);
    ASSERT_NE(view_.port(0), nullptr);
    EXPECT_EQ(view_.port(0)->name(), "3DPort_0");
  }
}

TEST_F(ClipboardDocTest, CutThenPasteRestoresTheSceneInPortClipboard) {
  CViewDoc doc(site_);
  openScene(doc);
  // Taken now because the cut removes the table it is read from.
  const std::vector<uint8_t> before = chunkBytes(*doc.CurrentScene());
  ASSERT_EQ(doc.OnEditCut(), 1);
  EXPECT_EQ(doc.CurrentScene(), nullptr);
  EXPECT_EQ(view_.port(0), nullptr);
  EXPECT_EQ(doc.pathName(), "empty");
  const size_t recentBefore = site_.recent.entries().size();

  // A folder left from an earlier file is planted here, so that the next check can see the paste
  // clear it. A pasted scene comes from no folder.
  sceneFolder = "/old/";
  ASSERT_EQ(doc.OnEditPaste(), 1);
  EXPECT_EQ(sceneFolder, "");
  ASSERT_NE(doc.CurrentScene(), nullptr);
  EXPECT_EQ(chunkBytes(*doc.CurrentScene()), before);
  ASSERT_NE(view_.port(0), nullptr);
  EXPECT_EQ(view_.port(0)->name(), "Clipboard");
  EXPECT_EQ(doc.title(), "Untitled");
  EXPECT_EQ(site_.recent.entries().size(), recentBefore);  // neither name is a file
  EXPECT_EQ(site_.popups, (std::vector<std::string>{"Pasting from Clipboard..."}));
}

TEST_F(ClipboardDocTest, ABrokenPasteLeavesTheOpenScene) {
  CViewDoc doc(site_);
  openScene(doc);
  CDskTbl* scene = doc.CurrentScene();
  const std::vector<uint8_t> before = chunkBytes(*scene);
  // The clipboard claims to hold a scene but has eleven bytes of plain text, so the paste has to
  // fail on the content and must do so before it gives up the open scene.
  site_.fakeClipboard.hasScene = true;
  site_.fakeClipboard.bytes = {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'};
  EXPECT_EQ(doc.OnEditPaste(), 0);
  EXPECT_EQ(doc.CurrentScene(), scene);
  EXPECT_EQ(chunkBytes(*scene), before);
  ASSERT_NE(view_.port(0), nullptr);
  EXPECT_EQ(view_.port(0)->name(), "3DPort_0");

  // The second way to fail: the clipboard does not open at all.
  site_.fakeClipboard.opens = false;
  EXPECT_EQ(doc.OnEditPaste(), 0);
  EXPECT_EQ(doc.CurrentScene(), scene);
}

// The wait cursor covers the clipboard's work and is gone before any box.
TEST_F(ClipboardDocTest, TheWaitCursorLastsWhileTheClipboardWorks) {
  using Events = std::vector<std::string>;
  CViewDoc doc(site_);
  openScene(doc);
  struct Row {
    const char* what;
    bool opens, accepts;
    int (CViewDoc::*command)();
    Events events;
  } rows[] = {
      {"copy", true, true, &CViewDoc::OnEditCopy, {"wait", "put", "ready"}},
      {"a copy the clipboard refuses", true, false, &CViewDoc::OnEditCopy, {"wait", "put", "ready", "box"}},
      {"a copy with no clipboard", false, true, &CViewDoc::OnEditCopy, {"wait", "ready", "box"}},
      {"paste", true, true, &CViewDoc::OnEditPaste, {"wait", "get", "ready"}},
      {"a paste with no clipboard", false, true, &CViewDoc::OnEditPaste, {"wait", "ready", "box"}},
  };
  // The rows share one document and one clipboard, so their order matters: the paste that succeeds
  // reads what the first copy put there.
  for (const Row& r : rows) {
    site_.events.clear();
    site_.fakeClipboard.opens = r.opens;
    site_.fakeClipboard.accepts = r.accepts;
    (doc.*r.command)();
    EXPECT_EQ(site_.events, r.events) << r.what;
  }
  // The last row left the clipboard unable to open. With both flags on again, a cut must show the
  // same events as a copy, without a box.
  site_.fakeClipboard.opens = site_.fakeClipboard.accepts = true;
  site_.events.clear();
  doc.OnEditCut();
  EXPECT_EQ(site_.events, (Events{"wait", "put", "ready"}));
}

// A paste over a shown scene replaces it: the old port goes before its table is freed
// (the sanitizer build catches a port reading a freed table).
TEST_F(ClipboardDocTest, PasteOverAShownSceneReplacesItsPortFirst) {
  CViewDoc doc(site_);
  openScene(doc);
  ASSERT_EQ(doc.OnEditCopy(), 1);
  // Kept for comparison only. After the paste this pointer must not be followed.
  CDskTbl* old = doc.CurrentScene();
  ASSERT_EQ(doc.OnEditPaste(), 1);
  EXPECT_NE(doc.CurrentScene(), old);
  EXPECT_EQ(view_.port(0)->name(), "Clipboard");
}

}  // namespace
