// The logic of the shared controls without a display: a repeat button driven by a timer
// of the test's own, the spin edit's number and text, and the history combos' lists and
// the profile keys they write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panorama/ui/historylogic.h"
#include "panorama/ui/spinlogic.h"
#include "platform/profile.h"

namespace {

using namespace panoui;

// A timer on a clock of the test: due ticks fire when the clock is advanced.
class TestTimer final : public RepeatTimer {
 public:
  void start(int id, int milliseconds) override {
    ids.push_back(id);
    delays.push_back(milliseconds);
    due = now + milliseconds;
    running = true;
  }
  void stop(int id) override {
    ids.push_back(id);
    running = false;
  }
  void advanceTo(int t, RepeatStepper& stepper) {
    while (running && due <= t) {
      now = due;
      stepper.tick();
    }
    now = t;
  }
  int now = 0, due = 0;
  bool running = false;
  std::vector<int> ids, delays;
};

struct CountingPage final : ControlPage {
  void readControls() override { ++reads; }
  void writeControls() override { ++writes; }
  int reads = 0, writes = 0;
};

// The value after pressing at 0, holding for held milliseconds and releasing.
float afterHolding(int held, float start, float step, float low = 0, float high = 100) {
  TestTimer timer;
  SpinValue value;
  value.set(start, 1023, 1175, 1176, low, high);
  RepeatStepper stepper(step, timer);
  CountingPage page;
  stepper.setOwner(&value, &page);
  stepper.pressed();
  timer.advanceTo(held, stepper);
  stepper.released();
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(page.reads, page.writes) << "every step reads and writes the page";
  return value.value;
}

TEST(RepeatButton, StepsOnceForAClickThenEvery40MillisecondsAfterTheFirst200) {
  struct Row {
    int held;
    float start, step, expected;
  } rows[] = {
      {50, 10, +1, 11},     // a short click: the release's step only
      {199, 10, +1, 11},
      {200, 10, +1, 12},    // the first repeat
      {239, 10, +1, 12},
      {240, 10, +1, 13},
      {1000, 10, +1, 32},   // one second: 1 + 20 + 1
      {1000, 50, -1, 28},
      {1000, 95, +1, 100},  // stops at the maximum
      {1000, 3, -1, 0},     // and at the minimum
  };
  for (const Row& row : rows) EXPECT_FLOAT_EQ(afterHolding(row.held, row.start, row.step), row.expected) << row.held;
}

TEST(RepeatButton, UsesTimer1001WithTheFirstDelayThenAFifthOfIt) {
  TestTimer timer;
  SpinValue value;
  value.set(0, 1023, 1175, 1176, 0, 100);
  RepeatStepper stepper(+1, timer);
  stepper.setOwner(&value, nullptr);
  stepper.pressed();
  timer.advanceTo(250, stepper);
  stepper.released();
  EXPECT_EQ(timer.delays, (std::vector<int>{200, 40, 40, 40}));
  for (int id : timer.ids) EXPECT_EQ(id, 1001);

  RepeatStepper orphan(+1, timer);  // no owner: nothing of its own
  orphan.pressed();
  orphan.released();
  EXPECT_FALSE(timer.running);
}

TEST(SpinEdit, SetKeepsTheValueTwiceAndTheRangeStartsUnset) {
  SpinValue value;
  EXPECT_FLOAT_EQ(value.minimum, -1.0f);
  EXPECT_FLOAT_EQ(value.maximum, -1.0f);
  value.set(640, 1023, 1175, 1176, 16, 4096);
  EXPECT_FLOAT_EQ(value.kept, 640);
  EXPECT_EQ(value.leftId, 1175);
  value.stepBy(-1000);
  EXPECT_FLOAT_EQ(value.value, 16);
  EXPECT_FLOAT_EQ(value.kept, 640);
}

TEST(SpinEdit, ShowsSixSignificantDigitsAndReadsDecimalNumbers) {
  struct Row {
    float value;
    const char* shown;
  } shown[] = {{50, "50"}, {0.5f, "0.5"}, {1234567, "1.23457e+06"}, {-3.25f, "-3.25"}, {100, "100"}};
  for (const Row& row : shown) EXPECT_EQ(spinText(row.value), row.shown);
  EXPECT_EQ(parseSpinText("42"), 42.0f);
  EXPECT_EQ(parseSpinText(" 7.5 "), 7.5f);
  EXPECT_EQ(parseSpinText("-1"), -1.0f);
  for (const char* bad : {"", "abc", "12abc", "1,5", "nan", "1e999"}) EXPECT_FALSE(parseSpinText(bad)) << bad;
}

std::vector<std::string> stored(lv::Profile& profile, const std::string& section, const std::string& prefix, int n) {
  std::vector<std::string> values;
  for (int k = 1; k <= n; ++k) values.push_back(profile.getProfileString(section, prefix + std::to_string(k), "-"));
  return values;
}

TEST(HistoryCombo, ListsTheDefaultTheValueAndTheHistoryWithoutBlanksOrRepeats) {
  lv::Profile& profile = lv::appProfile();
  const std::string section = "HistoryListTest";
  profile.removeSection(section);
  profile.setString(section, "LoadingText 1", "Older");
  profile.setString(section, "LoadingText 2", "   ");
  profile.setString(section, "LoadingText 3", "Loading...");
  profile.setString(section, "LoadingText 4", "older");  // case matters
  profile.setString(section, "LoadingText 5", "Older");
  std::string setting = "Now loading";
  HistoryLogic logic;
  EXPECT_EQ(logic.fill(profile, section, "LoadingText ", &setting, "Loading..."),
            (std::vector<std::string>{"Loading...", "Now loading", "Older", "older"}));
  EXPECT_EQ(logic.opening(), "Now loading");
  EXPECT_TRUE(logic.fill(profile, section, "LoadingText ", &setting, "Loading...", false).empty());
}

TEST(HistoryCombo, SaveWritesThePreviousValueFirstAndNeverTheNewOne) {
  lv::Profile& profile = lv::appProfile();
  const std::string section = "HistorySaveTest";
  profile.removeSection(section);
  profile.setString(section, "WebTitle1", "Old title");
  profile.setString(section, "WebTitle4", "kept above the last written");
  std::string setting = "Current title";
  HistoryLogic logic;
  const std::vector<std::string> list = logic.fill(profile, section, "WebTitle", &setting, "Default title");
  ASSERT_EQ(list, (std::vector<std::string>{"Default title", "Current title", "Old title", "kept above the last written"}));
  logic.save(profile, "Old title", list);
  EXPECT_EQ(setting, "Old title");
  EXPECT_EQ(stored(profile, section, "WebTitle", 4),
            (std::vector<std::string>{"Current title", "kept above the last written", "-", "kept above the last written"}))
      << "the replaced value, then the older ones; the new value is not history";

  HistoryLogic unbound;
  unbound.fill(profile, section, "Other", nullptr, "x");
  unbound.save(profile, "y", {"x"});
  EXPECT_EQ(profile.getProfileString(section, "Other1", "-"), "-") << "without a setting nothing is written";
}

TEST(HotspotHistories, OfferTheLinkValueThenTheStoredOnesOrTheDefaults) {
  lv::Profile& profile = lv::appProfile();
  profile.removeSection(kHotspotSection);
  EXPECT_EQ(hotspotUrls(profile, "", "https://home.example/"), (std::vector<std::string>{"", "https://home.example/"}));
  EXPECT_EQ(hotspotTargets(profile, "_top"),
            (std::vector<std::string>{"_top", " _self", " _blank", " _parent", " _top"}));

  writeHotspotHistory(profile, "URL", "  b.html ", {"a.html", "", "b.html", "c.html"});
  EXPECT_EQ(stored(profile, kHotspotSection, "URL", 4), (std::vector<std::string>{"b.html", "a.html", "c.html", "-"}));
  profile.setString(kHotspotSection, "URL5", "after a gap");
  EXPECT_EQ(hotspotUrls(profile, "a.html", "https://home.example/"),
            (std::vector<std::string>{"a.html", "b.html", "c.html"}))
      << "up to the first empty value, the link's own URL not twice";
  writeHotspotHistory(profile, "Target", "_blank", {"_blank", "frame2"});
  EXPECT_EQ(hotspotTargets(profile, ""), (std::vector<std::string>{"", "_blank", "frame2"}));
}

}  // namespace
