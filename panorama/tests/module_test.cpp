// The engine's module object on a real bus: what each message it decodes changes, the
// edit-mode switch, and the user-message function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "panorama/tests/modulebus.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "platform/handles.h"
#include "platform/notice.h"

namespace {

using ModuleObject = lvtest::ModuleOnBus;

uint32_t floatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

TEST_F(ModuleObject, FisheyeValuesTravelAsIntOrFloatBits) {
  struct Row {
    uint32_t sent;
    float expected;
  } rows[] = {{300u, 300.0f}, {0x3FC00000u, 1.5f}, {static_cast<uint32_t>(-5), -5.0f},
              {floatBits(-2.25f), -2.25f}, {0x80000000u, -0.0f}, {0u, 0.0f}};
  for (const Row& row : rows) {
    sendInt(":MAIN.FishEye.Radius", static_cast<int32_t>(row.sent));
    EXPECT_FLOAT_EQ(pano().fisheyeRadius, row.expected) << std::hex << row.sent;
    sendInt(":MAIN.FishEye.Angle", static_cast<int32_t>(row.sent));
    EXPECT_FLOAT_EQ(pano().fisheyeAngle, row.expected) << std::hex << row.sent;
  }
  bus_.writePath(":MAIN.FishEye.Offset");
  bus_.writeInt(12);
  bus_.writeInt(static_cast<int32_t>(floatBits(0.5f)));
  deliver();
  EXPECT_FLOAT_EQ(pano().fisheyeOffsetX, 12.0f);
  EXPECT_FLOAT_EQ(pano().fisheyeOffsetY, 0.5f);
}

TEST_F(ModuleObject, RotationsBecomeQuarterTurnsTowardZero) {
  struct Row {
    float degrees;
    int32_t turns;
  } materialRows[] = {{270.0f, 3}, {-90.0f, -1}, {89.9f, 0}, {-179.0f, -1}, {360.0f, 4},
                      {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}};
  for (const Row& row : materialRows) {
    sendFloat(":DATA.MATERIAL.Image 01.ROTATE", row.degrees);
    EXPECT_EQ(pano().rotation, row.turns) << row.degrees;
  }
  struct IntRow {
    int32_t degrees;
    int32_t turns;
  } fileRows[] = {{359, 3}, {90, 1}, {-270, -3}, {45, 0}};
  for (const IntRow& row : fileRows) {
    sendInt(":MAIN.FILE.ROTATE", row.degrees);
    EXPECT_EQ(pano().rotation, row.turns) << row.degrees;
  }
}

TEST_F(ModuleObject, MaterialMessagesFillTheMapAndTheFisheyeFlag) {
  bus_.writePath(":DATA.MATERIAL.Image 02.MAPNAME");
  bus_.writeString("/photos/b.jpg");
  bus_.writePath(":DATA.MATERIAL.Image 03.MAPNAME");
  bus_.writeString("");  // an empty map name is not entered
  deliver();
  EXPECT_EQ(qxrMain().materialMap.size(), 1u);
  EXPECT_EQ(qxrMain().materialMap["Image 02"], "/photos/b.jpg");
  sendFloat(":DATA.MATERIAL.Image 02.FISHEYE", 0.25f);
  EXPECT_EQ(pano().fisheye, 1);
  sendFloat(":DATA.MATERIAL.Image 02.FISHEYE", 0.0f);
  EXPECT_EQ(pano().fisheye, 0);
}

TEST_F(ModuleObject, FileSettingsAndTheOutputNameTurnBatchModeOn) {
  sendInt(":MAIN.FILE.REVERSE", 1);
  sendInt(":MAIN.FILE.GROUP", 120);
  sendInt(":MAIN.FILE.FISHEYE", 1);
  EXPECT_EQ(pano().reverse, 1);
  EXPECT_EQ(pano().group, 120);
  EXPECT_EQ(pano().fisheye, 1);
  EXPECT_EQ(pano().batch, 0);
  bus_.writePath(":MAIN.FILE.OUTPUT");
  bus_.writeString("/out/room.qxr");
  deliver();
  EXPECT_EQ(pano().batch, 1);
  EXPECT_EQ(qxrMain().outputName, "/out/room.qxr");
  EXPECT_EQ(pano().outputNameCopy, "/out/room.qxr");
  EXPECT_EQ(qxrMain().lastGroup, "FILE");
  EXPECT_EQ(qxrMain().lastCommand, "OUTPUT");
}

TEST_F(ModuleObject, ModeButtonsWithoutImagesShowTheTextAndStayInSelectCamera) {
  // Without a toolbar nothing switches, not even the status text.
  sendInt(":MAIN.BUTTON", kModeTiltLens);
  EXPECT_TRUE(written().empty());
  int toolbarObject = 0;
  uint32_t toolbar = lvHandleCreate(&toolbarObject, LV_HANDLE_WINDOW);
  sendInt(":MAIN.WINDOW.TOOLBAR", static_cast<int32_t>(toolbar));
  for (int32_t mode : {kModeSelectCamera, kModeTiltLens, kModeSelectImage, kModeMoveHotspot, kModeCreateHotspot}) {
    recorder_.deliveries.clear();
    sendInt(":MAIN.BUTTON", mode);
    EXPECT_EQ(qxrMain().editMode, kModeSelectCamera) << mode;
    EXPECT_EQ(qxrMain().state, kStateIdle) << mode;
    ASSERT_FALSE(written().empty()) << mode;
    EXPECT_EQ(written()[0], "MAIN.SHOW.STATUS") << mode;
  }
  lvHandleRelease(toolbar, LV_HANDLE_WINDOW);
}

// Each edit mode makes its node of the scene current: the camera (node 2) to look around
// and to place a new hotspot, the correction node (node 1) to move images and hotspots.
TEST_F(ModuleObject, EachModeMakesItsNodeCurrent) {
  attachImages(3);
  int toolbarObject = 0;
  uint32_t toolbar = lvHandleCreate(&toolbarObject, LV_HANDLE_WINDOW);
  sendInt(":MAIN.WINDOW.TOOLBAR", static_cast<int32_t>(toolbar));
  struct Row {
    int32_t mode;
    uint16_t node;
  } rows[] = {{kModeSelectImage, 1}, {kModeSelectCamera, 2}, {kModeTiltLens, 1},
              {kModeCreateHotspot, 2}, {kModeMoveHotspot, 1}};
  for (const Row& row : rows) {
    ViewState view = scene_.viewState();
    view.SetCurrentNode(7);
    scene_.SetViewState(view);
    EXPECT_EQ(qxrMain().setControl(row.mode), 1) << row.mode;
    EXPECT_EQ(qxrMain().editMode, row.mode);
    EXPECT_EQ(scene_.viewState().currentNode(), row.node) << row.mode;
  }
  lvHandleRelease(toolbar, LV_HANDLE_WINDOW);
}

TEST_F(ModuleObject, LinksOfAReplayedFileJoinTheListWhenItCloses) {
  qxrMain().selectedLink = 0;
  bus_.writePath(":MAIN.FILE.LOAD");
  bus_.writeString("/p/tour.qxp");  // not an image set: only the set name is kept
  bus_.writePath(":DATA.LINK.Door.URL");
  bus_.writeString("next.html");
  bus_.writeString("_top");
  bus_.writePath(":DATA.LINK.Door.AREA");
  for (float a : {10.0f, -5.0f, 20.0f, 15.0f}) bus_.writeFloat(a);
  bus_.writePath(":DATA.LINK.Door.TYPE");
  bus_.writeString("WIRE");
  deliver();
  EXPECT_EQ(qxrMain().setName, "/p/tour.qxp");
  EXPECT_EQ(qxrMain().linkCount(), 0);
  EXPECT_EQ(qxrMain().selectedLink, -1) << "a replayed link selects nothing";
  bus_.writePath(":MAIN.FILE.CLOSE");
  bus_.writeString("/p/tour.qxp");
  bus_.writeString("");
  deliver();
  ASSERT_EQ(qxrMain().linkCount(), 1);
  const PanoLink& link = qxrMain().links[0];
  EXPECT_EQ(link.name, "Door");
  EXPECT_EQ(link.url, "next.html");
  EXPECT_EQ(link.target, "_top");
  EXPECT_EQ(link.type, kLinkWire);
  EXPECT_EQ(link.colour, 0xFFFF00u);
  EXPECT_FLOAT_EQ(link.area[3], 15.0f);
}

// The end of a batch job is written again in the next idle cycle when the ring was full
// at the time: a job always ends with its status.
TEST_F(ModuleObject, AnExitTheFullRingRefusedIsWrittenInTheNextCycle) {
  // Messages of ever smaller payloads until not even a path fits.
  std::vector<uint8_t> block(64 * 1024, 0);
  for (int size = static_cast<int>(block.size()); size >= 1; size /= 2) {
    while (bus_.writePath(":FILL") == 0 && bus_.writeBytes(block.data(), size) == 0) {
    }
  }
  qxrMain().batchFailed = 1;
  qxrMain().endBatchJob();
  EXPECT_EQ(qxrMain().pendingExitWait, 3000);
  deliver();
  auto exits = [this] {
    const std::vector<std::string> paths = written();
    return std::count(paths.begin(), paths.end(), std::string("MAIN.EXIT"));
  };
  EXPECT_EQ(exits(), 0);
  bus_.handleCycle();
  deliver();
  EXPECT_EQ(exits(), 1);
  EXPECT_EQ(qxrMain().pendingExitWait, -1);
  const RecordedDelivery& last = recorder_.deliveries.back();
  ASSERT_EQ(last.path, "MAIN.EXIT");
  ASSERT_EQ(last.payload.size(), 8u);
  EXPECT_EQ(last.payload[4], 1) << "the job's failure travels with the exit";
  bus_.handleCycle();
  deliver();
  EXPECT_EQ(exits(), 1) << "written once";
  qxrMain().batchFailed = 0;
}

TEST_F(ModuleObject, ALinkMessageOutsideAFileNeedsAView) {
  qxrMain().lastGroup = "BUTTON";
  bus_.writePath(":DATA.LINK.Door.URL");
  bus_.writeString("x.html");
  bus_.writeString("");
  deliver();
  EXPECT_EQ(qxrMain().linkCount(), 0);  // no view known: no link can be added
}

struct Shown {
  std::string text, caption;
  uint32_t type = 0;
  int calls = 0;
};
Shown shown;
int recordNotice(const std::string& text, const std::string& caption, uint32_t type) {
  shown.text = text;
  shown.caption = caption;
  shown.type = type;
  ++shown.calls;
  return lv::IDNO;
}

TEST(ShowMessage, ErrorCaptionsGetTheStopIconAndEmptyTextsShowNothing) {
  lv::setNoticeHandler(&recordNotice);
  shown = Shown();
  EXPECT_EQ(showMessage(0, "Load Error", "Can't find file %s", "a.jpg"), 0);
  EXPECT_EQ(shown.text, "Can't find file a.jpg");
  EXPECT_EQ(shown.caption, "Load Error");
  EXPECT_EQ(shown.type, lv::MB_ICONSTOP);
  EXPECT_EQ(showMessage(lv::MB_YESNO, "WARNING", "Again?"), lv::IDNO);
  EXPECT_EQ(shown.type, lv::MB_YESNO);
  int calls = shown.calls;
  EXPECT_EQ(showMessage(1, "ERROR", "%s", ""), 0);
  EXPECT_EQ(showMessage(-3, "ERROR", "%s", ""), -3);
  EXPECT_EQ(shown.calls, calls);
  lv::setNoticeHandler(nullptr);
}

// A formatted path or text that would not fit the 256-byte message text is refused with
// a message, never cut into the name of another file.
TEST_F(ModuleObject, TextsTooLongForTheMessageTextAreRefused) {
  lv::setNoticeHandler(&recordNotice);
  struct Row {
    size_t length;  // of the formatted text
    bool sent;
  } rows[] = {{255, true}, {256, false}, {400, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    shown = Shown();
    recorder_.deliveries.clear();
    std::string text(row.length - 6, 't'), component(row.length - 5, 'c');
    qxrMain().sendPath(":REC.TEXT");
    qxrMain().sendStringf("/pano/%s", text.c_str());
    qxrMain().sendPathf(":REC.%s", component.c_str());
    deliver();
    std::vector<std::string> paths;
    for (const RecordedDelivery& d : recorder_.deliveries) paths.push_back(d.path);
    ASSERT_FALSE(recorder_.deliveries.empty());
    const RecordedDelivery& first = recorder_.deliveries.front();
    EXPECT_EQ(first.path, "REC.TEXT");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "REC." + component), row.sent ? 1 : 0);
    if (row.sent) {
      ASSERT_EQ(first.payload.size(), 1 + row.length);
      EXPECT_EQ(first.payload[0], row.length);
      EXPECT_EQ(shown.calls, 0);
    } else {
      // Left out whole: no piece of the text goes out.
      EXPECT_TRUE(first.payload.empty());
      EXPECT_EQ(shown.calls, 2);
      EXPECT_EQ(shown.text.rfind("path too long: :REC.ccc", 0), 0u) << shown.text;
    }
  }
  lv::setNoticeHandler(nullptr);
}

TEST(ModuleHelpers, ExtensionsScalesAndClamps) {
  EXPECT_EQ(fileExt("/a.b/photo.jpeg"), ".JPEG");
  EXPECT_EQ(fileExt("/a.b/photo"), "");
  EXPECT_EQ(fileExt("C:\\x\\IMG_0001#12.Jpg"), ".JPG");
  EXPECT_FLOAT_EQ(percentToScale(50), 1.0f);
  EXPECT_FLOAT_EQ(percentToScale(100), 10.0f);
  EXPECT_FLOAT_EQ(percentToScale(0), 0.0f);
  EXPECT_FLOAT_EQ(clampFloat(-1, 5), 0.0f);
  EXPECT_FLOAT_EQ(clampFloat(7, 5), 5.0f);
  EXPECT_FLOAT_EQ(clampFloat(3, 5), 3.0f);
}

}  // namespace
