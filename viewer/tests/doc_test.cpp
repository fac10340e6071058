// The document without a window: slots and the current slot, attaching the importer's
// tables, and what opening a document sends by its extension.
#include <gtest/gtest.h>

#include "core/config.h"
#include "platform/handles.h"
#include "scene/dsktbl.h"
#include "viewer/doc.h"
#include "viewer/port.h"
#include "viewfixture.h"

namespace {

class Site final : public DocumentSite {
 public:
  QXRManager* bus() const override { return bus_; }
  CViewWnd* view() const override { return view_; }
  void showError(const std::string& text) override { errors.push_back(text); }
  void postCommand(int id) override { commands.push_back(id); }

  QXRManager* bus_ = nullptr;
  CViewWnd* view_ = nullptr;
  std::vector<std::string> errors;
  std::vector<int> commands;
};

class DocTest : public testing::Test {
 protected:
  DocTest() {
    recorder_ = new RecordingStream();
    bus_.addStream("REC", recorder_, "");
    site_.bus_ = &bus_;
    surface_.busPointer = &bus_;
  }
  std::vector<std::string> delivered() {
    bus_.handleMessage();
    std::vector<std::string> paths;
    for (const RecordedDelivery& d : recorder_->deliveries)
      paths.push_back(d.path + " " + std::string(d.payload.begin() + 1, d.payload.end()));
    recorder_->deliveries.clear();
    return paths;
  }
  // A table as the importer hands it over: behind a handle.
  uint32_t importedTable() { return lvHandleCreate(new CDskTbl(), LV_HANDLE_SCENE_TABLE); }

  QXRManager bus_;
  RecordingStream* recorder_;
  Site site_;
  viewtest::FakeSurface surface_;
};

TEST_F(DocTest, TheCurrentSlotFollowsNewAndDeletedScenes) {
  CViewDoc doc(site_);
  EXPECT_EQ(doc.CurrentScene(), nullptr);
  EXPECT_EQ(doc.NewScene(2, 0, 0), 1);
  EXPECT_EQ(doc.currentSlot(), 2);
  EXPECT_NE(doc.CurrentScene(), nullptr);
  doc.DeleteScene(2);
  EXPECT_EQ(doc.currentSlot(), 1);
  EXPECT_EQ(doc.CurrentScene(), nullptr);
  doc.NewScene(0, 10, 5);
  doc.DeleteAll();
  EXPECT_EQ(doc.currentSlot(), -1);
}

TEST_F(DocTest, AnAttachedTableReplacesTheOldOneAndTheSameHandleTwiceKeepsIt) {
  CViewDoc doc(site_);
  uint32_t first = importedTable();
  uint32_t second = importedTable();
  EXPECT_EQ(doc.AttachDsk(first), 0);  // no view to show it in, but the document owns it
  EXPECT_EQ(doc.CurrentScene(), lv::resolveHandle<CDskTbl>(first, LV_HANDLE_SCENE_TABLE));
  doc.AttachDsk(first);  // sent again: still the same live table
  ASSERT_NE(lvHandleResolve(first, LV_HANDLE_SCENE_TABLE), nullptr);
  doc.AttachDsk(second);
  EXPECT_EQ(lvHandleResolve(first, LV_HANDLE_SCENE_TABLE), nullptr);  // freed
  EXPECT_EQ(doc.CurrentScene(), lv::resolveHandle<CDskTbl>(second, LV_HANDLE_SCENE_TABLE));
  EXPECT_EQ(doc.AttachDsk(0), 0);  // no table: slot 0 is emptied
  EXPECT_EQ(lvHandleResolve(second, LV_HANDLE_SCENE_TABLE), nullptr);
}

// A table the scene stream cannot show (empty) fails in the port's initialisation: the
// box shows the view's text and play is not started. (A real scene is shown by the
// window tests.)
TEST_F(DocTest, ATableThatCannotBeShownIsReportedInABox) {
  viewtest::RecordingEngine engine;
  CViewWnd view(surface_);
  view.SetRender(&engine, nullptr);
  site_.view_ = &view;
  CViewDoc doc(site_);
  configSettings().autoPlayMode = 1;
  EXPECT_EQ(doc.AttachDsk(importedTable()), 0);
  ASSERT_EQ(site_.errors.size(), 1u);
  EXPECT_EQ(site_.errors[0].rfind("Init Port failed\nInitScene failed", 0), 0u) << site_.errors[0];
  ASSERT_NE(view.port(0), nullptr);
  EXPECT_EQ(view.port(0)->name(), "3DPort_0");
  EXPECT_TRUE(site_.commands.empty());
  doc.DeleteAll();  // the port lets go of the table before it is freed
  EXPECT_EQ(view.port(0), nullptr);
}

TEST_F(DocTest, OpeningSendsByExtension) {
  CViewDoc doc(site_);
  struct Row {
    std::string path;
    int result;
    std::vector<std::string> sent;
  };
  const Row rows[] = {
      {"/x/room", 1, {"MAIN.FILE.LOAD /x/room.qxr", "FILE.LOAD /x/room.qxr"}},
      {"/x/trip.2024.QXP", 1, {"MAIN.FILE.LOAD /x/trip.2024.QXP", "FILE.LOAD /x/trip.2024.QXP"}},
      {"/x/a.jpg", 1, {"MAIN.FILE.LOAD /x/a.jpg"}},
      {"/x/a.dxf", 1, {"MAIN.FILE.LOAD /x/a.dxf", "DXF.LOAD /x/a.dxf"}},
      {"/x/a.abc", 0, {"MAIN.FILE.LOAD /x/a.abc"}},
      {"/x/missing.3d", 0, {"MAIN.FILE.LOAD /x/missing.3d"}},
      {"/" + std::string(300, 'n') + ".qxr", 0, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(doc.OpenDocument(row.path), row.result) << row.path;
    EXPECT_EQ(delivered(), row.sent) << row.path;
  }
}

}  // namespace
