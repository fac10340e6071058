// The viewer's toolkit-free rules: the key table, the seconds text, the engine list and
// the chooser's selection, and the main frame's command routing and accelerators.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/defs.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bus.h"
#include "viewer/dlg_engine_list.h"
#include "viewer/mainwnd_commands.h"
#include "viewer/view.h"
#include "viewer/view_keys.h"

namespace fs = std::filesystem;

namespace {

// Both cases of a letter give the upper-case code, so 'a' becomes 'A'. '+' and '=' share 0xBB, and
// '-' and '_' share 0xBD, because each pair sits on one key of a US keyboard. The keypad's plus
// and minus keep codes of their own, while its Enter folds into 0x0D. A key without a mapping must
// give 0.
TEST(KeyTable, ToolkitKeysBecomeWindowsVirtualKeys) {
  const std::pair<int, uint32_t> rows[] = {
      {'a', 'A'},           {'Z', 'Z'},           {'7', '7'},         {'`', 0xC0},        {WXK_F1, 0x70},
      {WXK_F12, 0x7B},      {WXK_PAGEUP, 0x21},   {WXK_PAGEDOWN, 0x22}, {WXK_HOME, 0x24}, {WXK_RETURN, 0x0D},
      {WXK_NUMPAD_ENTER, 0x0D}, {WXK_NUMPAD_ADD, 0x6B}, {WXK_NUMPAD_SUBTRACT, 0x6D}, {'+', 0xBB}, {'=', 0xBB},
      {'-', 0xBD},          {'_', 0xBD},          {WXK_SPACE, 0x20},  {WXK_ESCAPE, 0x1B}, {WXK_INSERT, 0x2D},
      {WXK_CONTROL, 0x11},  {WXK_SHIFT, 0x10},    {WXK_ALT, 0x12},    {WXK_NUMPAD3, 0x63}, {WXK_NONE, 0},
      {WXK_SCROLL, 0},
  };
  for (const auto& [toolkit, vk] : rows) EXPECT_EQ(virtualKeyOf(toolkit), vk) << toolkit;
}

// The way back has to pick one toolkit key where several share a code: 0xBB gives '=' and not '+',
// 0x0D gives WXK_RETURN and not the keypad's Enter. A code no key stands for, such as 0x07, gives
// 0.
TEST(KeyTable, EveryVirtualKeyAsksTheToolkitForItsPlainKey) {
  const std::pair<uint32_t, int> rows[] = {{'A', 'A'},         {'0', '0'},          {0x11, WXK_CONTROL},
                                           {0x10, WXK_SHIFT},  {0x12, WXK_ALT},     {0x70, WXK_F1},
                                           {0x7B, WXK_F12},    {0xBB, '='},         {0xC0, '`'},
                                           {0x0D, WXK_RETURN}, {0x60, WXK_NUMPAD0}, {0x07, 0}};
  for (const auto& [vk, toolkit] : rows) EXPECT_EQ(toolkitKeyOf(vk), toolkit) << vk;
}

// The sign has a column of its own after a leading space, and the whole seconds are padded to at
// least four digits, so -2.25 reads " -0002.250". Larger values widen the text, up to ten whole
// digits.
TEST(SecondsText, SignWholeSecondsAndRoundedThousandths) {
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding has to carry into the whole seconds: 0.9996 becomes 0001.000, not 0000.1000. NaN
  // reads as zero, and infinities and finite values too large for ten digits stop at
  // 9999999999.999 with their sign.
  const std::pair<float, const char*> rows[] = {
      {0.0f, "  0000.000"},        {1.5f, "  0001.500"},           {-2.25f, " -0002.250"},
      {12345.6789f, "  12345.679"}, {0.0004f, "  0000.000"},        {0.9996f, "  0001.000"},
      {std::nanf(""), "  0000.000"}, {inf, "  9999999999.999"},     {-inf, " -9999999999.999"},
      {3.0e38f, "  9999999999.999"}, {-1.0e20f, " -9999999999.999"},
  };
  for (const auto& [seconds, text] : rows) EXPECT_STREQ(FormatSeconds(seconds), text) << seconds;
}

// Gives each test an empty folder named after it, so the engines one test copies are not listed by
// another.
class EngineFolder : public testing::Test {
 protected:
  EngineFolder() {
    folder_ = fs::path(std::getenv("LV_TEST_TMP") ? std::getenv("LV_TEST_TMP") : "/tmp") /
              ("engines_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An interrupted run can leave its folder behind, and copy_file fails when the target already
    // exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~EngineFolder() override { fs::remove_all(folder_); }
  void copy(const char* from, const std::string& name) { fs::copy_file(from, folder_ / name); }
  // The slash at the end lets a test build an expected path by appending the file name.
  std::string folder() const { return folder_.string() + "/"; }
  fs::path folder_;
};

TEST_F(EngineFolder, OnlyEnginesOfVersion0500OrLaterAreListedAndTheCurrentFolderStays) {
  copy(LV_TEST_ENGINE, "First.dlr");
  copy(LV_TEST_OLD_ENGINE, "Old.dlr");
  copy(LV_TEST_MODULE, "NoEntry.dlr");  // loads, but has no GetRenderDesc
  copy(LV_TEST_ENGINE, "Second.DLR");   // the pattern matches without regard to case
  // The current folder belongs to the whole process, so a listing that moved it would change what
  // relative paths mean everywhere else.
  const fs::path before = fs::current_path();
  std::vector<EngineEntry> engines = listEngines(folder());
  EXPECT_EQ(fs::current_path(), before);
  // Stops the test here on a wrong count, since the next line indexes both entries.
  ASSERT_EQ(engines.size(), 2u);
  std::vector<std::string> titles = {engines[0].title, engines[1].title};
  // A folder is read in no fixed order, so the titles are sorted before they are compared.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
  for (const EngineEntry& engine : engines) {
    EXPECT_EQ(engine.path, folder() + (engine.title == "First" ? "First.dlr" : "Second.DLR"));
    EXPECT_EQ(engine.description, "Stand-in engine of the start-up tests");
    EXPECT_EQ(engine.version, "5.0.2.7");
  }
}

// A folder in which no engine qualifies gives an empty list, which chooseEngine must then accept.
TEST_F(EngineFolder, AFolderOfOldEnginesListsNone) {
  copy(LV_TEST_OLD_ENGINE, "Old.dlr");
  copy(LV_TEST_OLD_ENGINE, "Older.dlr");
  EXPECT_TRUE(listEngines(folder()).empty());
}

// Catches a list with a fixed limit of twenty. The copies have the same content, so this also
// shows that entries are told apart by file and not by what the engine says of itself.
TEST_F(EngineFolder, MoreThanTwentyEnginesAreAllListed) {
  for (int i = 0; i < 22; ++i) copy(LV_TEST_ENGINE, "E" + std::to_string(i) + ".dlr");
  EXPECT_EQ(listEngines(folder()).size(), 22u);
}

TEST(EngineChoice, SelectionAndWhenTheDialogIsShown) {
  // Only the path is filled in, so a match by name has to take the name from the path.
  auto entry = [](const std::string& path) { return EngineEntry{"", path, "", ""}; };
  const std::vector<EngineEntry> two = {entry("/p/QXRrend.dlr"), entry("/p/AppTest.dlr")};
  const std::vector<EngineEntry> one = {entry("/p/QXRrend.dlr")};
  struct Row {
    const std::vector<EngineEntry>* engines;
    std::string saved;
    bool forced;
    // An index into the engines, or -1 when there are none.
    int selection;
    bool dialog;
  };
  const std::vector<EngineEntry> none;
  const Row rows[] = {
      {&one, "", false, 0, false},                     // one engine: taken without asking
      {&one, "/else/Other.dlr", false, 0, false},
      {&one, "", true, 0, true},                       // forced: always asked
      {&two, "/p/AppTest.dlr", false, 1, false},       // saved engine found by its path
      {&two, "/p/AppTest.dlr", true, 1, true},
      {&two, "/moved/AppTest.dlr", false, 1, true},    // found by name only: asked
      {&two, "/moved/Unknown.dlr", false, 0, true},    // not found: the first, asked
      {&none, "/p/AppTest.dlr", false, -1, false},
  };
  for (const Row& row : rows) {
    EngineChoice choice = chooseEngine(*row.engines, row.saved, row.forced);
    EXPECT_EQ(choice.selection, row.selection) << row.saved << " forced " << row.forced;
    EXPECT_EQ(choice.showDialog, row.dialog) << row.saved << " forced " << row.forced;
  }
}

// The ids 32999 and 34000 pin both ends of the module range, which runs from 33000 to 33999
// inclusive. In the same way 212 and 214 show that 213 is a single id and not part of a range.
TEST(MainFrameCommands, RoutesOfTheCommandIds) {
  const std::pair<int, CommandRoute> rows[] = {
      {33000, CommandRoute::Modules}, {33010, CommandRoute::Modules},   {33999, CommandRoute::Modules},
      {32999, CommandRoute::None},    {34000, CommandRoute::None},      {57665, CommandRoute::Exit},
      {57601, CommandRoute::FileOpen}, {57670, CommandRoute::Help},     {57671, CommandRoute::Help},
      {57664, CommandRoute::About},   {32706, CommandRoute::Undo},      {32707, CommandRoute::Redo},
      {4019, CommandRoute::InfoToggle}, {101, CommandRoute::None},     {40020, CommandRoute::SceneOptions},
      {213, CommandRoute::NetworkControl}, {212, CommandRoute::None},  {214, CommandRoute::None},
  };
  for (const auto& [id, route] : rows) EXPECT_EQ(routeOf(id), route) << id;
}

// Command 213 asks the network control to run at the bottom: one message, as a module
// serving "NETCTRL" receives it.
TEST(MainFrameCommands, NetworkControlRunsAtTheBottom) {
  // Receives deliveries from the bus and keeps those whose path begins with NETCTRL, each as the
  // path, a space and the text read from the message.
  struct NetControl : QXRClient {
    int handleMessage() override {
      if (std::strcmp(bus->currentPath->getComponent(0, 0), "NETCTRL") != 0) return 0;
      received.push_back(std::string(bus->currentPath->getComponent(0, 3)) + " " + bus->readString());
      return 0;
    }
    std::vector<std::string> received;
  };
  QXRManager bus;
  auto* control = new NetControl;  // the bus owns it
  ASSERT_EQ(bus.addStream("NETCTRL", control, ""), 0);
  sendNetworkControl(bus);
  // Sending alone is not enough for the check: the bus has to handle its messages before the
  // client's list is read.
  bus.handleMessage();
  // Comparing the whole list also fails if the command is sent twice.
  EXPECT_EQ(control->received, std::vector<std::string>{"NETCTRL.RUN BOTTOM"});
}

// All three modifier flags must match, not just the needed one: 'X' with only the second flag
// gives 57665, but with the first flag as well it gives 0. A result of 0 means the key is no
// accelerator.
TEST(MainFrameCommands, AcceleratorsNeedTheirExactModifiers) {
  struct Row {
    uint32_t key;
    KeyModifiers modifiers;
    int command;
  };
  // The keys are virtual key codes, and the commands are ids that routeOf takes: 32706 goes on to
  // Undo, and 33010 and 33019 fall in the module range.
  const Row rows[] = {
      {'X', {false, true, false}, 57665}, {'X', {false, false, false}, 0}, {'X', {true, true, false}, 0},
      {'Z', {true, false, false}, 32706}, {'Z', {true, false, true}, 0},   {'Y', {true, false, false}, 32707},
      {'S', {true, false, false}, 33010}, {0x20, {}, 33019},               {0x2D, {}, 33030},
      {0x7B, {}, 33014},                  {0x71, {}, 57664},               {0x70, {}, 101},
      {0xC0, {}, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(acceleratorCommand(row.key, row.modifiers), row.command) << row.key;
}

}  // namespace
