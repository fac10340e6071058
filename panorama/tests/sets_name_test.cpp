// Set names to file lists: numbered sequences with gaps, reverse, the profile's list,
// other letter cases, and wildcard sets split by shooting time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bus.h"
#include "core/tests/scratch.h"
#include "panorama/tests/sets_photos.h"
#include "panorama/imageset.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "platform/profile.h"

namespace {

class SetNames : public ::testing::Test {
 protected:
  void SetUp() override {
    pano() = PanoModule();
    qxrMain().batchList.clear();
    qxrMain().outputNames.clear();
    qxrMain().outputName.clear();
    dir_ = scratchFolder("setnames").string() + "/";
  }
  void touch(const std::string& name) { std::ofstream(dir_ + name) << "x"; }
  std::vector<std::string> parse(const std::string& name, int expectedResult = 0) {
    PanoImageList list;
    EXPECT_EQ(parseSetName(qxrMain(), dir_ + name, list, rotation_, reverse_, fisheye_), expectedResult) << name;
    std::vector<std::string> files;
    for (const PanoImage& image : list) files.push_back(image.file.substr(dir_.size()) + "|" + image.name);
    return files;
  }

  std::string dir_;
  int32_t rotation_ = 0, reverse_ = 0, fisheye_ = 0;
};

TEST(NextName, CountsLikeAnOdometer) {
  struct Row {
    const char* text;
    size_t length;
    const char* next;
  } rows[] = {{"IMG_0007", 0, "IMG_0008"}, {"IMG_0099", 0, "IMG_0100"}, {"a9", 0, ""},       {"99", 0, "100"},
              {"az", 0, "ba"},           {"aZ", 0, "bA"},           {"Zz", 0, ""},         {"x_", 0, "x_"},
              {"abc", 2, "ac"},          {"p10a", 0, "p10b"},       {"IMG_9", 0, ""},      {"", 0, ""}};
  for (const Row& row : rows) EXPECT_EQ(nextName(row.text, row.length), row.next) << row.text;
}

TEST_F(SetNames, NumberedSequenceSkipsGapsWithinTwiceTheCount) {
  for (const char* f : {"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg", "IMG_0013.jpg"}) touch(f);
  EXPECT_EQ(parse("IMG_0007#3.jpg"),
            (std::vector<std::string>{"IMG_0007.jpg|IMG_0007", "IMG_0008.jpg|IMG_0008", "IMG_0010.jpg|IMG_0010"}));
  // At most twice the count of names is tried: 0013 is the seventh name from 0007, 0020
  // is beyond the six names tried from 0013.
  EXPECT_EQ(parse("IMG_0007#4.jpg").size(), 4u);
  touch("IMG_0020.jpg");
  EXPECT_EQ(parse("IMG_0013#3.jpg"), (std::vector<std::string>{"IMG_0013.jpg|IMG_0013"}));
  EXPECT_TRUE(parse("IMG_0005#3.jpg", static_cast<int>(BUS_MALFORMED)).empty());
  // A count beyond any sequence is capped, and the names are tried one by one.
  EXPECT_EQ(parse("IMG_0007#99999999999.jpg").size(), 5u);
  touch("a9.jpg");
  EXPECT_EQ(parse("a9#3.jpg"), (std::vector<std::string>{"a9.jpg|a9"}));
}

TEST_F(SetNames, ReverseInBatchModeTurnsTheOrder) {
  for (const char* f : {"s1.jpg", "s2.jpg", "s3.jpg"}) touch(f);
  pano().batch = 1;
  reverse_ = 1;
  EXPECT_EQ(parse("s1#3.jpg"), (std::vector<std::string>{"s3.jpg|s3", "s2.jpg|s2", "s1.jpg|s1"}));
}

TEST_F(SetNames, NamesInAnotherLetterCaseAreFound) {
  for (const char* f : {"IMG_0001.JPG", "IMG_0002.JPG"}) touch(f);
  EXPECT_EQ(parse("IMG_0001#2.jpg"), (std::vector<std::string>{"IMG_0001.JPG|IMG_0001", "IMG_0002.JPG|IMG_0002"}));
}

TEST_F(SetNames, TheProfileListGivesFilesAndOptions) {
  touch("photo.jpg");
  touch("left.jpg");
  touch("right.jpg");
  rotation_ = 3;  // outside batch mode the pending options start from nothing
  EXPECT_EQ(parse("photo.jpg"), (std::vector<std::string>{"photo.jpg|photo"}));
  EXPECT_EQ(rotation_, 0);
  lv::appProfile().setString(kRecentFileData, dir_ + "photo.jpg", "photo.jpg,rotate=90");
  EXPECT_EQ(parse("photo.jpg"), (std::vector<std::string>{"photo.jpg|photo"}));
  EXPECT_EQ(rotation_, 1);
  lv::appProfile().setString(kRecentFileData, dir_ + "left#2.jpg", " reverse=1, left.jpg, right.jpg,fisheye=1");
  EXPECT_EQ(parse("left#2.jpg"), (std::vector<std::string>{"right.jpg|right", "left.jpg|left"}));
  EXPECT_EQ(reverse_, 1);
  EXPECT_EQ(fisheye_, 1);
}

// The list is stored as the host joins the registered items, with ","; names that hold
// the list's own separators read back as themselves.
TEST_F(SetNames, StoredNamesWithSeparatorsReadBackAsThemselves) {
  const std::vector<std::string> names = {"a,1.jpg", "b=2.jpg", "c, =d.jpg", "rotate=90.jpg", " lead.jpg"};
  std::string stored = "rotate=180";
  for (const std::string& name : names) {
    touch(name);
    stored += "," + escapeListItem(name);
  }
  lv::appProfile().setString(kRecentFileData, dir_ + "a,1#5.jpg", stored);
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(name + "|" + name.substr(0, name.size() - 4));
  // A stored item loses its leading blanks, as every item does.
  expected.back() = "lead.jpg|lead";
  touch("lead.jpg");
  EXPECT_EQ(parse("a,1#5.jpg"), expected);
  EXPECT_EQ(rotation_, 2);
}

// A rotated single panorama is registered with its options only; its own list opens it
// again (a list without file items keeps the set's file).
TEST_F(SetNames, AListOfOnlyOptionsKeepsTheSetsFile) {
  touch("wide.jpg");
  lv::appProfile().setString(kRecentFileData, dir_ + "wide.jpg", "rotate=90");
  EXPECT_EQ(parse("wide.jpg"), (std::vector<std::string>{"wide.jpg|wide"}));
  EXPECT_EQ(rotation_, 1);
}

TEST(SetFileOrder, NameOrderWithoutRegardToCaseComesFirst) {
  std::vector<std::string> sorted = sortSetFiles({"b.jpg", "C.jpg", "a.jpg", "B2.jpg"});
  EXPECT_EQ(sorted, (std::vector<std::string>{"a.jpg", "b.jpg", "B2.jpg", "C.jpg"}));
}

// Photographs with shooting times written by exiftool.
class WildcardSets : public SetNames {
 protected:
  void shoot(const std::string& name, const char* time) { shootPhoto(dir_ + name, time); }
};

TEST_F(WildcardSets, ShotsApartByMoreThanTheGapAreTwoPanoramas) {
  shoot("P1.jpg", "2004:06:30 14:00:00");
  shoot("p2.jpg", "2004:06:30 14:01:40");
  shoot("P3.jpg", "2004:06:30 14:11:40");
  shoot("p4.jpg", "2004:06:30 14:12:00");
  pano().batch = 1;
  pano().group = 120;
  pano().outputNameCopy = "/out/room.qxr";
  qxrMain().outputName = "/out/room.qxr";
  EXPECT_EQ(parse("*.jpg"), (std::vector<std::string>{"P1.jpg|P1", "p2.jpg|p2"}));
  EXPECT_EQ(qxrMain().outputName, "/out/roomP1.qxr");
  EXPECT_EQ(pano().nextBatchFile, dir_ + "*.jpg");
  ASSERT_EQ(qxrMain().batchList.size(), 2u);
  // The next load of the same pattern takes the second group; its output is named from
  // the original output name, not from the first group's.
  EXPECT_EQ(parse("*.jpg"), (std::vector<std::string>{"P3.jpg|P3", "p4.jpg|p4"}));
  EXPECT_EQ(qxrMain().outputName, "/out/roomP3.qxr");
  EXPECT_TRUE(qxrMain().batchList.empty());
}

TEST_F(WildcardSets, WithoutAGapEveryFileIsOneSet) {
  for (const char* f : {"b.JPG", "a.jpg", "c.txt"}) touch(f);
  EXPECT_EQ(parse("*.jpg"), (std::vector<std::string>{"a.jpg|a", "b.JPG|b"}));
  EXPECT_EQ(qxrMain().outputName, "");
}

}  // namespace
