// The recent-file list: order, the nine places, and the keys it leaves in the profile.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/profile.h"
#include "viewer/recentfiles.h"

namespace {

// The profile is a file on disk that outlives a test, so SetUp removes the list's section and each
// test starts with no stored keys.
class RecentFilesTest : public testing::Test {
 protected:
  void SetUp() override { profile.removeSection(RecentFileList::kSection); }
  // Reads File1 to File9 straight from the profile, not through Load(), so a test sees exactly
  // which keys Save() left. A missing key shows as "-".
  std::vector<std::string> stored() {
    std::vector<std::string> keys;
    for (int i = 1; i <= 9; ++i) {
      std::optional<std::string> v = profile.getString(RecentFileList::kSection, "File" + std::to_string(i));
      keys.push_back(v ? *v : "-");
    }
    return keys;
  }
  std::string fileText() {
    std::ifstream in(profile.path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  lv::Profile profile{"Lumivex"};
};

// The second "/a.3d" moves to the front instead of taking a fourth place, and it still counts as a
// change: four calls of Add, four notifications.
TEST_F(RecentFilesTest, TheMostRecentComesFirstAndARepeatMovesUp) {
  RecentFileList list(profile);
  int changes = 0;
  list.changed = [&] { ++changes; };
  for (const char* path : {"/a.3d", "/b.qxr", "/c.qxp", "/a.3d"}) list.Add(path);
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"/a.3d", "/c.qxp", "/b.qxr"}));
  EXPECT_EQ(changes, 4);
  list.Add("");  // no name, no entry
  EXPECT_EQ(list.size(), 3);
}

// After eleven additions /f1 and /f2 have fallen out, which leaves /f11 down to /f3.
TEST_F(RecentFilesTest, NinePlacesTheOldestFallsOut) {
  RecentFileList list(profile);
  for (int i = 1; i <= 11; ++i) list.Add("/f" + std::to_string(i));
  ASSERT_EQ(list.size(), 9);
  EXPECT_EQ(list.entries().front(), "/f11");
  EXPECT_EQ(list.entries().back(), "/f3");
}

// The second Save() has one name fewer than the first. File3 must be gone afterwards, or the next
// Load() would bring the removed entry back.
TEST_F(RecentFilesTest, SavedKeysReadBackAndARemovedEntryLeavesNoKey) {
  RecentFileList list(profile);
  for (const char* path : {"/one.3d", "/two.3d", "/three.3d"}) list.Add(path);
  list.Save();
  EXPECT_EQ(stored(), (std::vector<std::string>{"/three.3d", "/two.3d", "/one.3d", "-", "-", "-", "-", "-", "-"}));
  const std::string text = fileText();
  EXPECT_NE(text.find("[Recent File List]"), std::string::npos) << text;
  EXPECT_NE(text.find("/three.3d"), std::string::npos) << text;
  list.Remove(0);
  list.Remove(7);  // out of range: nothing
  list.Save();
  EXPECT_EQ(stored(), (std::vector<std::string>{"/two.3d", "/one.3d", "-", "-", "-", "-", "-", "-", "-"}));

  RecentFileList again(profile);
  again.Load();
  EXPECT_EQ(again.entries(), (std::vector<std::string>{"/two.3d", "/one.3d"}));
}

// File1 is missing, so loading must not stop at the first gap. File6 repeats File2 and File7 holds
// a number; neither becomes an entry.
TEST_F(RecentFilesTest, LoadingSkipsHolesAndRepeats) {
  profile.setString(RecentFileList::kSection, "File2", "/x");
  profile.setString(RecentFileList::kSection, "File5", "/y");
  profile.setString(RecentFileList::kSection, "File6", "/x");
  profile.setDword(RecentFileList::kSection, "File7", 4);  // not a name
  RecentFileList list(profile);
  list.Load();
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"/x", "/y"}));
}

}  // namespace
