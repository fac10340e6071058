// The main frame's logic without a window: play commands and the frame slider, where the
// frame goes, the accelerator keys of the bars and sizes, and the recent-file labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/msg.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/mainwnd_commands.h"
#include "viewer/mainwnd_menu_table.h"
#include "viewer/mainwnd_placement.h"
#include "viewer/mainwnd_play.h"
#include "viewer/mainwnd_prompts.h"

namespace {

// One table with a single FrameRange record serves each test. First frame 2, last frame 40 and
// current frame 10 all differ, so a seek to the start (2) cannot be mistaken for a reset to 0 or
// for a frame that never moved.
class PlayTest : public testing::Test {
 protected:
  PlayTest() {
    table.Create(16, 16);
    defineSlotArray(table, kSlotFrameRange, 1, sizeof(FrameRange), kDskFrameRange);
    range().Reset();
    range().SetFirst(2);
    range().SetLast(40);
    range().SetFrameCount(41);
    range().SetCurrent(10.0f);
  }
  // Returns the record inside the table, not a copy, so what a test sets here is what
  // runPlayCommand reads, and its changes show up here.
  FrameRange& range() { return *table.SlotRecords<FrameRange>(kSlotFrameRange); }
  CDskTbl table;
};

// The state is 1 for forward, -1 for rewind and 0 for stopped. Forward and rewind toggle: forward
// at 1 stops, while forward at -1 switches straight to 1 without a stop between.
TEST_F(PlayTest, CommandsMoveTheFrameAndTheState) {
  struct Row {
    int id;
    int stateBefore;
    int stateAfter;
    float frameAfter;
    int draws;
  } rows[] = {
      {kPlayNext, 0, 0, 11.0f, 0},     {kPlayPrevious, 0, 0, 9.0f, 0},  {kPlaySeekStart, 1, 1, 2.0f, 1},
      {kPlaySeekEnd, -1, -1, 40.0f, 1}, {kPlayForward, 0, 1, 10.0f, 0}, {kPlayForward, 1, 0, 10.0f, 0},
      {kPlayForward, -1, 1, 10.0f, 0}, {kPlayRewind, 0, -1, 10.0f, 0},  {kPlayRewind, -1, 0, 10.0f, 0},
      {kPlayStop, 1, 0, 10.0f, 0},
  };
  for (const Row& r : rows) {
    // The rows share one record, so the frame a previous row left behind has to be undone first.
    range().SetCurrent(10.0f);
    int state = r.stateBefore;
    int draws = 0;
    // 99 is no play state, so a callback that failed to store the state could not pass for the
    // expected 0.
    int stateWhileDrawing = 99;
    ASSERT_TRUE(runPlayCommand(r.id, table, state, [&] {
      ++draws;
      stateWhileDrawing = state;
    })) << r.id;
    EXPECT_EQ(state, r.stateAfter) << r.id;
    EXPECT_FLOAT_EQ(range().current(), r.frameAfter) << r.id;
    EXPECT_EQ(draws, r.draws) << r.id;
    // A seek stops play for its draw and then puts the state back: from 1 the callback sees 0, and
    // afterwards the state is 1 again.
    if (draws) {
      EXPECT_EQ(stateWhileDrawing, 0) << r.id;  // the seeks draw one still frame
    }
  }
  int state = 0;
  // An id that is no play command is refused, as is a real one on a table without a frame range.
  // Neither may touch the state, which stays 0 although forward would set 1.
  EXPECT_FALSE(runPlayCommand(207, table, state, nullptr));
  CDskTbl empty;
  EXPECT_FALSE(runPlayCommand(kPlayForward, empty, state, nullptr));
  EXPECT_EQ(state, 0);
}

TEST(PlayEnablingTest, StepsOnlyWhileStopped) {
  const PlayEnabling playing = playEnabling(1);
  EXPECT_FALSE(playing.stepsEnabled);
  EXPECT_TRUE(playing.forwardChecked);
  EXPECT_FALSE(playing.stopChecked);
  const PlayEnabling stopped = playEnabling(0);
  EXPECT_TRUE(stopped.stepsEnabled && stopped.stopChecked && !stopped.forwardChecked && !stopped.rewindChecked);
  EXPECT_TRUE(playEnabling(-1).rewindChecked);
}

// The frame is taken modulo the last frame itself, not last + 1: 13.25 with last 10 gives 3.
// Wrapping comes before the fraction is cut, so -0.5 becomes 9.5 and then 9. A last frame of 0 and
// frames that are not finite give 0.
TEST(FrameSliderTest, PositionWrapsByTheLastFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float frame;
    uint16_t last;
    int position;
  } rows[] = {
      {7.0f, 0, 0},        {7.5f, 10, 7},        {13.25f, 10, 3},     {-3.0f, 10, 7},
      {-0.5f, 10, 9},      {5.0f, 0xFFF6, 5},    {nan, 10, 0},        {inf, 10, 0},
      {-inf, 10, 0},       {1e30f, 10, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(frameSliderPosition(r.frame, r.last), r.position) << r.frame << " " << r.last;
}

// Both sides must measure at least 256 and at most the given size: 10 to 265 is 255 wide and
// refused, 10 to 266 is 256 and accepted. The screen list decides separately whether the rectangle
// can be reached.
TEST(PlacementTest, ASavedRectangleIsUsedOnlyWhenReachableAndLargeEnough) {
  const std::vector<WindowRect> screens = {{0, 0, 1280, 1024}};
  struct Row {
    WindowRect saved;
    bool usable;
  } rows[] = {
      {{100, 100, 900, 700}, true},    {{0, 0, 0, 0}, false},          {{100, 100, 300, 300}, false},
      {{0, 0, 1281, 500}, false},      {{10, 10, 265, 400}, false},    {{10, 10, 266, 266}, true},
      {{2000, 100, 2800, 700}, false},  // wholly beside the screen
      {{-700, -500, 100, 100}, true},   // partly on it
      // Sides far apart, as a damaged profile holds them: no overflow, never usable.
      {{INT_MIN, 0, 1024, 768}, false}, {{0, INT_MIN, 800, 600}, false},
      {{INT_MAX, 0, INT_MIN, 600}, false}, {{0, 0, INT_MAX, INT_MAX}, false},
  };
  // INT_MIN to 1024 spans more than a 32-bit int can hold, so these rows need a width computed
  // without int arithmetic that overflows.
  for (const Row& r : rows)
    EXPECT_EQ(savedRectUsable(r.saved, 1280, 1024, screens), r.usable) << r.saved.left << "," << r.saved.top;
}

// The new rectangle keeps the old centre: 100..900 by 100..700 is centred on 500,400, so 400 x 300
// gives 300..700 by 250..550. It is then moved inside the screen, with -1 as the lowest left and
// top: 690..1490 on a 1280 screen becomes 480..1280.
TEST(PlacementTest, PresetsStayOnTheScreen) {
  struct Row {
    int id;
    WindowRect before;
    WindowRect after;
  } rows[] = {
      {31004, {0, 0, 800, 600}, {-1, -1, 800, 600}},  // 1024 x 720 on an 800 x 600 screen
      {31001, {100, 100, 900, 700}, {300, 250, 700, 550}},
      {31003, {600, 500, 1000, 900}, {400, 400, 1200, 1000}},
      {31003, {900, 800, 1280, 1024}, {480, 424, 1280, 1024}},  // past the right and bottom edges
      {31002, {-50, -50, 50, 50}, {-1, -1, 639, 479}},
  };
  for (const Row& r : rows) {
    int w = 0, h = 0;
    ASSERT_TRUE(presetSize(r.id, w, h));
    // This row alone uses the smaller screen. Its preset does not fit there, so it is cut at 800
    // and 600 instead of being moved.
    const bool small = r.id == 31004;
    EXPECT_EQ(presetRect(r.before, w, h, small ? 800 : 1280, small ? 600 : 1024), r.after) << r.id;
  }
  int w = 0, h = 0;
  EXPECT_FALSE(presetSize(31005, w, h));
}

// Windowed mode fills only the first pair and full screen only the second; -1 marks the pair not
// in use. Full screen takes the larger of 1280 x 1024 and the screen for each axis on its own, so
// 1024 x 1280 gives 1280 x 1280.
TEST(PlacementTest, TrackingLimitsByMode) {
  struct Row {
    const char* what;
    bool fullScreen;
    int screenWidth, screenHeight;
    TrackingLimits limits;
  } rows[] = {
      {"windowed", false, 1920, 1080, {256, 256, -1, -1}},
      {"full screen on a smaller screen", true, 800, 600, {-1, -1, 1280, 1024}},
      {"full screen on a screen of that size", true, 1280, 1024, {-1, -1, 1280, 1024}},
      // The frame must still cover the whole of a larger screen.
      {"full screen on a wider screen", true, 1920, 1080, {-1, -1, 1920, 1080}},
      {"full screen on a taller screen", true, 1024, 1280, {-1, -1, 1280, 1280}},
  };
  for (const Row& r : rows) EXPECT_EQ(trackingLimits(r.fullScreen, r.screenWidth, r.screenHeight), r.limits) << r.what;
}

// The same digit means different commands under different modifiers, and nothing without one. The
// 31001 and 31003 results are the ids that presetSize accepts.
TEST(FrameKeysTest, BarsSizesAndScreenKeys) {
  struct Row {
    uint32_t key;
    KeyModifiers modifiers;
    int command;
  } rows[] = {
      {'1', {true, false, false}, 4004},          {'2', {true, false, false}, 4001},
      {'3', {true, false, false}, 4000},          {'1', {false, true, false}, 31001},
      {'3', {false, true, false}, 31003},         {lv::VK_RETURN, {false, true, false}, 4008},
      {lv::VK_RETURN, {false, false, false}, 0},  {'I', {true, false, false}, 43100},
      {lv::VK_F1 + 9, {}, 40022},                 {lv::VK_ESCAPE, {}, 32826},
      {'1', {}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(acceleratorCommand(r.key, r.modifiers), r.command) << r.key;
}

// The modifier state follows the messages as they are taken from the queue, not the keyboard at
// that moment, so a key released early still counts for the key queued before its release.
TEST(FrameKeysTest, AQuickCtrlKeyIsSeenAfterTheKeyWentUp) {
  QueuedModifiers modifiers;
  modifiers.note(lv::WM_KEYDOWN, lv::VK_CONTROL);
  EXPECT_TRUE(modifiers.ctrl());
  modifiers.note(lv::WM_KEYDOWN, '1');
  EXPECT_TRUE(modifiers.ctrl());
  modifiers.note(lv::WM_KEYUP, lv::VK_CONTROL);
  EXPECT_FALSE(modifiers.ctrl());
  // Only key messages may change the state. In a mouse message the same parameter is a mask of
  // buttons and keys, which can equal a key code by chance.
  modifiers.note(lv::WM_MOUSEMOVE, lv::VK_SHIFT);
  EXPECT_FALSE(modifiers.shift());
}

TEST(MenuTableTest, RecentFilesHaveTheirPlaceAndLabels) {
  const std::vector<MenuSpec>& menu = mainMenu();
  ASSERT_EQ(menu.size(), 5u);
  // A greyed entry adds 1 and an enabled one 100, so a total of 1 proves a single, greyed place;
  // two greyed ones would give 2.
  int recentPlaces = 0;
  for (const MenuItemSpec& item : menu[0].items)
    if (item.id == kRecentFileCommand) recentPlaces += item.greyed ? 1 : 100;
  EXPECT_EQ(recentPlaces, 1);
  EXPECT_EQ(recentFileLabel(0, "/a/b.qxr"), "&1 /a/b.qxr");
  // The label number is the index plus one. An ampersand in the path is doubled, because a single
  // one would mark a menu shortcut letter and vanish from the text.
  EXPECT_EQ(recentFileLabel(8, "/R&D/x.3d"), "&9 /R&&D/x.3d");
}

TEST(PromptTest, PromptAndTipSplitAtTheLineFeed) {
  EXPECT_EQ(commandPrompt(33019), "Auto Stitching");
  EXPECT_EQ(commandTip(33019), "Auto Stitching (Space)");
  EXPECT_EQ(commandTip(33017), "Panorama Info");
  EXPECT_EQ(commandString(4009), "");
}

}  // namespace
