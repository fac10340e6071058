// The image dialog's logic without a window: sequences found from one file (shooting
// times by exiftool), panorama folders read through "main.xql", the information texts,
// the slider's glide, the rotation spin and OK's second press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/scratch.h"
#include "panorama/imagedlg_accept.h"
#include "panorama/imagedlg_filter.h"
#include "panorama/imagedlg_info.h"
#include "panorama/imagedlg_list.h"
#include "panorama/imagedlg_slider.h"
#include "panorama/paths.h"
#include "panorama/tests/sets_photos.h"

namespace {

std::string numbered(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
  return name;
}

// A photo set IMG_0012..IMG_0020 shot 20 seconds apart, with a gap of gapAfter seconds
// after the file numbered gapFile.
class Sequences : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratchFolder("imagedlg_seq").string() + "/"; }
  void shootRun(int gapFile, int gapSeconds) {
    int seconds = 0;
    for (int n = 12; n <= 20; ++n) {
      char time[32];
      std::snprintf(time, sizeof time, "2024:06:30 14:%02d:%02d", seconds / 60, seconds % 60);
      shootPhoto(dir_ + numbered(n), time);
      seconds += n == gapFile ? gapSeconds : 20;
    }
  }
  std::string dir_;
};

TEST_F(Sequences, ShotsWithinTwoMinutesMakeOneNumberedSet) {
  shootRun(0, 0);
  const std::vector<std::string> files = findSequence(dir_ + numbered(12), true);
  ASSERT_EQ(files.size(), 9u);
  EXPECT_EQ(files.back(), dir_ + numbered(20));
  EXPECT_EQ(sequenceBoxText(files), "IMG_0012#9.JPG");
  // Without multiple selection the search ends at the first file found.
  EXPECT_EQ(findSequence(dir_ + numbered(12), false).size(), 1u);
}

TEST_F(Sequences, AGapOfMoreThanTwoMinutesEndsTheSeries) {
  shootRun(15, 121);
  const std::vector<std::string> files = findSequence(dir_ + numbered(12), true);
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(sequenceBoxText(files), "IMG_0012#4.JPG");
}

TEST_F(Sequences, FilesWithoutShootingTimeKeepTheRunAndGapsAreSkipped) {
  // 0012 and 0014 carry times 60 s apart, 0013 has none (as the ring generator writes),
  // 0015 is missing, 0016 has none either.
  shootPhoto(dir_ + numbered(12), "2024:06:30 14:00:00");
  writePhoto(dir_ + numbered(13), 48, 32);
  shootPhoto(dir_ + numbered(14), "2024:06:30 14:01:00");
  writePhoto(dir_ + numbered(16), 48, 32);
  EXPECT_EQ(sequenceBoxText(findSequence(dir_ + numbered(12), true)), "IMG_0012#4.JPG");
}

TEST_F(Sequences, TakesAtMost64FilesAndOnlyOneAloneIsNoSet) {
  for (int n = 1; n <= 70; ++n) writePhoto(dir_ + numbered(n), 8, 8);
  EXPECT_EQ(findSequence(dir_ + numbered(1), true).size(), 64u);
  EXPECT_EQ(sequenceBoxText({dir_ + numbered(70)}), "IMG_0070.JPG");
}

TEST_F(Sequences, SecondOkTakesTheWholeSet) {
  shootRun(0, 0);
  ImageDialogList list;
  list.reset(dir_);
  ASSERT_EQ(list.addImageFile(numbered(12)), 1);
  OkDecision first = decideOk(list, true, dir_ + numbered(12), numbered(12));
  EXPECT_FALSE(first.accept);
  EXPECT_EQ(first.boxText, "IMG_0012#9.JPG");
  OkDecision second = decideOk(list, true, dir_ + first.boxText, first.boxText);
  EXPECT_TRUE(second.accept);
  EXPECT_EQ(list.count(), 9);
  // Without multiple selection, and for a lone file without followers, OK accepts.
  ImageDialogList one;
  one.reset(dir_);
  one.addImageFile(numbered(20));
  EXPECT_TRUE(decideOk(one, true, dir_ + numbered(20), numbered(20)).accept);
  EXPECT_TRUE(decideOk(list, false, dir_ + numbered(12), numbered(12)).accept);
}

// The set name that a sequence search leaves in the file box names the set's files; a
// name that only looks like one, and an empty name, add nothing and leave no failure.
TEST_F(Sequences, TheOfferedSetNameListsTheSetsFiles) {
  // The demo's kind of series: both cases of the extension in one run.
  for (int n = 1; n <= 6; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.%s", n, n <= 3 ? "jpg" : "JPG");
    writePhoto(dir_ + name, 48, 32);
  }
  const std::vector<std::string> files = findSequence(dir_ + "IMG_0001.jpg", true);
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(sequenceBoxText(files), "IMG_0001#6.jpg");
  struct Row {
    const char* name;
    int32_t count;
  } rows[] = {{"IMG_0001#6.jpg", 6}, {"IMG_0001#4.jpg", 4}, {"IMG_0002#12.jpg", 5}, {"IMG_0001#x.jpg", 0},
              {"IMG_0001#1.jpg", 0}, {"", 0}};
  for (const Row& row : rows) {
    ImageDialogList list;
    list.reset(dir_);
    list.addImageFile(row.name);
    EXPECT_EQ(list.count(), row.count) << row.name;
    if (row.count) {
      EXPECT_EQ(imageListInfo(list), "48x32x24 Images: " + std::to_string(row.count)) << row.name;
    }
  }
  ImageDialogList empty;
  empty.reset(dir_);
  empty.addImageFile("");
  EXPECT_EQ(imageListInfo(empty), "");
  // A failure belongs to the selection that had it.
  empty.addImageFile("missing.jpg");
  EXPECT_NE(imageListInfo(empty), "");
  empty.reset(dir_);
  EXPECT_EQ(imageListInfo(empty), "");
  // A folder typed into the box, with or without its separator, or by a relative name,
  // lists nothing and is no failure: the control goes there.
  std::filesystem::create_directories(dir_ + "empty");
  for (const std::string& folder : {dir_, dir_ + "empty/", dir_ + "empty", std::string("empty/")}) {
    empty.reset(dir_);
    EXPECT_EQ(empty.addImageFile(folder), 0) << folder;
    EXPECT_EQ(empty.count(), 0) << folder;
    EXPECT_EQ(imageListInfo(empty), "") << folder;
  }
}

// A tagged scene stream record: tag length, tag, 32-bit size, payload.
void record(std::ofstream& out, const std::string& tag, const std::string& payload) {
  out.put(static_cast<char>(tag.size()));
  out << tag;
  const int32_t size = static_cast<int32_t>(payload.size());
  out.write(reinterpret_cast<const char*>(&size), 4);
  out << payload;
}
std::string floatPayload(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string intPayload(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string namePayload(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

class Panoramas : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratchFolder("imagedlg_pano").string() + "/";
    std::filesystem::create_directories(dir_ + "ring.qxr");
  }
  std::string writeStream(const std::vector<std::pair<std::string, std::string>>& records) {
    std::ofstream out(dir_ + "ring.qxr/main.xql", std::ios::binary);
    for (const auto& [tag, payload] : records) record(out, tag, payload);
    return dir_ + "ring.qxr";
  }
  std::string dir_;
};

TEST_F(Panoramas, ThreeImagesWithTheirRotation) {
  struct Row {
    float degrees;
    int32_t turns;
  } rows[] = {{90, 1}, {270, 3}, {180, 2}, {-90, 3}, {0, 0}, {450, 1}};
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) writePhoto(dir_ + "ring.qxr/" + f, 40, 30);
  for (const Row& row : rows) {
    const std::string path = writeStream({{"MATERIAL.Image 01", ""}, {"MAPNAME", namePayload("a.jpg")},
                                          {"ROTATE", floatPayload(row.degrees)}, {"..", ""},
                                          {"MAPNAME", namePayload("b.jpg")}, {"MAPNAME", namePayload("c.jpg")}});
    ImageDialogList list;
    list.reset(dir_);
    EXPECT_EQ(list.addImageFile(path), 1);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.rotation(), row.turns) << row.degrees;
    EXPECT_EQ(list.images()[1].file, dir_ + "ring.qxr/b.jpg");
  }
}

// A panorama stored without a rotation is shown upright, whatever was turned before.
TEST_F(Panoramas, WithoutARotationThePanoramaIsUpright) {
  writePhoto(dir_ + "ring.qxr/a.jpg", 40, 30);
  const std::string path = writeStream({{"MAPNAME", namePayload("a.jpg")}});
  ImageDialogList list;
  list.reset(dir_);
  list.setRotation(3);
  ASSERT_EQ(list.addImageFile(path), 1);
  EXPECT_EQ(list.rotation(), 0);
  // Nothing added: the rotation stays.
  list.reset(dir_);
  list.setRotation(2);
  EXPECT_EQ(list.addImageFile(dir_ + "none.qxr"), 0);
  EXPECT_EQ(list.rotation(), 2);
}

TEST_F(Panoramas, FramesBecomeBandsOfOneImage) {
  writePhoto(dir_ + "ring.qxr/strip.jpg", 40, 64);
  struct Row {
    int32_t frames;
    int32_t entries;
    int32_t units;
  } rows[] = {{4, 4, 1}, {1, 1, 64}, {0, 1, 64}, {1000, 64, 1}, {-5, 1, 64}};
  for (const Row& row : rows) {
    const std::string path =
        writeStream({{"MAPNAME", namePayload("strip.jpg")}, {"FRAMES", intPayload(row.frames)}});
    ImageDialogList list;
    list.reset(dir_);
    list.addImageFile(path);
    ASSERT_EQ(list.count(), row.entries) << row.frames;
    EXPECT_EQ(list.unitsPerImage(), row.units) << row.frames;
    if (row.entries > 1) {
      EXPECT_EQ(list.images()[1].height, 64 / row.entries);
      EXPECT_EQ(list.images()[1].pixels.pixels,
                list.frameImage()->pixels + static_cast<size_t>(64 / row.entries) * 40 * 3);
      EXPECT_EQ(list.infos()[0].bandOf, row.entries);
      // The bands' pixels are the image's (a grey of 128 through JPEG).
      const RgbBuffer& last = list.images()[static_cast<size_t>(row.entries) - 1].pixels;
      EXPECT_NEAR(last.pixels[last.byteSize() - 1], 128, 3);
    }
  }
}

TEST_F(Panoramas, RecordsAreReadInsideTheFileOnly) {
  writePhoto(dir_ + "ring.qxr/a.jpg", 40, 30);
  // A name record whose size claims more than the file holds, and one whose length byte
  // claims more than its payload: neither is read.
  {
    std::ofstream out(dir_ + "ring.qxr/main.xql", std::ios::binary);
    record(out, "MAPNAME", "\x09" "a.jpg");
  }
  ImageDialogList list;
  list.reset(dir_);
  EXPECT_EQ(list.addImageFile(dir_ + "ring.qxr"), 0);
  {
    std::ofstream out(dir_ + "ring.qxr/main.xql", std::ios::binary);
    record(out, "MAPNAME", namePayload("a.jpg"));
    out.put(7).write("MAPNAME", 7);
    const int32_t huge = 1 << 30;
    out.write(reinterpret_cast<const char*>(&huge), 4);
    out << "\x05" "a.jpg";
  }
  EXPECT_EQ(list.addImageFile(dir_ + "ring.qxr"), 1);
  EXPECT_EQ(list.count(), 1);
  // Without "main.xql" nothing is added.
  std::filesystem::remove(dir_ + "ring.qxr/main.xql");
  list.reset(dir_);
  EXPECT_EQ(list.addImageFile(dir_ + "ring.qxr"), 0);
}

TEST(ImageList, InfoTextsFollowTheSelection) {
  const std::string dir = scratchFolder("imagedlg_info").string() + "/";
  writePhoto(dir + "b.jpg", 40, 30);
  writePhoto(dir + "a.jpg", 40, 30);
  writePhoto(dir + "wide.jpg", 200, 50);
  ImageDialogList list;
  list.reset(dir);
  EXPECT_EQ(imageListInfo(list), "");
  EXPECT_EQ(list.addImageFile("missing.jpg"), 0);
  EXPECT_EQ(imageListInfo(list), "Can't get info image " + dir + "missing.jpg");
  EXPECT_EQ(list.addImageFile("clip.avi"), 0);
  list.addImageFile("wide.jpg");
  EXPECT_EQ(imageListInfo(list), "Panorama 200x50x24");
  list.setRotation(1);
  EXPECT_EQ(imageListInfo(list), "200x50x24");
  list.addImageFile("b.jpg");
  list.addImageFile("a.jpg");
  list.setCurrentIndex(2);
  list.sort();
  EXPECT_EQ(list.images()[0].name, "a");
  EXPECT_EQ(list.images()[2].name, "wide");
  EXPECT_EQ(list.currentIndex(), 0);  // a.jpg was current and moved to the front
  EXPECT_EQ(imageListInfo(list), "40x30x24 Images: 3");
  EXPECT_EQ(sliderInfo(list, 2), "200x50x24 Image 3/3");
  const std::string info = imageInfoText(list, 2);
  EXPECT_EQ(info.substr(0, info.find('\n') + 1), "   Image Name             \t:  wide.jpg  \n");
  EXPECT_NE(info.find("   Image Resolution       \t:  200x50x24  \n"), std::string::npos);
}

TEST(ImageList, FileSizesAsTheBoxShowsThem) {
  struct Row {
    uint64_t bytes;
    const char* text;
  } rows[] = {{0, "0"}, {1024, "1024"}, {1025, "1 Kb"}, {1048576, "1024 Kb"}, {1048577, "1.000 Mb"},
              {3 * 1048576 + 524288, "3.500 Mb"}};
  for (const Row& row : rows) EXPECT_EQ(fileSizeText(row.bytes), row.text) << row.bytes;
}

TEST(ImageSlider, ReleaseGlidesToTheNearestImage) {
  struct Row {
    int32_t position;
    int32_t target;
    size_t steps;
  } rows[] = {{30, 30, 0}, {50, 64, 4}, {10, 0, 3}, {64 + 18, 64, 5}, {64 + 19, 83, 0}, {64 + 45, 64 + 45, 0}, {64 + 46, 128, 5},
              {64 + 47, 128, 5}, {0, 0, 0}};
  for (const Row& row : rows) {
    EXPECT_EQ(glideTarget(row.position, 64), row.target) << row.position;
    const std::vector<int32_t> path = glidePositions(row.position, 64);
    EXPECT_EQ(path.size(), row.steps) << row.position;
    if (!path.empty()) {
      EXPECT_EQ(path.back(), row.target);
    }
    for (size_t i = 1; i < path.size(); ++i) EXPECT_LE(std::abs(path[i] - path[i - 1]), 4);
  }
  // Frames of one image move one unit per image: nothing to glide.
  EXPECT_EQ(glideTarget(3, 1), 3);
}

TEST(ImageSlider, SpinReverseAndPreviewSpot) {
  EXPECT_EQ(spinRotation(3, 1), 0);
  EXPECT_EQ(spinRotation(0, -1), 3);
  EXPECT_EQ(rotateLabel("Rotate", 0), "Rotate");
  EXPECT_EQ(rotateLabel("Rotate", 1), "Rotate 90");
  EXPECT_EQ(rotateLabel("Drehen", 3), "Drehen 270");
  EXPECT_EQ(reversedPosition(64, 4, 64), 128);
  const PreviewSpot spot = previewSpot(96, 4, 64, false);
  EXPECT_EQ(spot.index, 1);
  EXPECT_FLOAT_EQ(spot.fraction, 0.5f);
  EXPECT_EQ(previewSpot(96, 4, 64, true).index, 2);
  EXPECT_EQ(previewSpot(10000, 4, 64, false).index, 3);
  EXPECT_EQ(panoramaViews(400, 100, 0), 6);
  EXPECT_EQ(panoramaViews(400, 100, 1), 2);
}

TEST(ImageFilter, IndexExtensionAndStartingName) {
  const std::vector<FilterEntry> panoramas =
      parseFilter(" QXR File Format  (*.qxr)|*.qxr| QTVR File Format (*.mov)|*.mov| JPEG File Format (*.jpg)|*.jpg");
  ASSERT_EQ(panoramas.size(), 3u);
  EXPECT_EQ(filterIndexFor(panoramas, "/p/x.MOV"), 2);
  EXPECT_EQ(filterIndexFor(panoramas, "/p/x.tif"), 1);
  EXPECT_EQ(filterExtension(panoramas, 3), ".jpg");
  EXPECT_EQ(filterExtension(panoramas, 0), ".JPG");
  EXPECT_EQ(filterExtension({}, 2), ".JPG");
  const std::vector<FilterEntry> jpeg = parseFilter(kDefaultImageFilter);
  ASSERT_EQ(jpeg.size(), 1u);
  EXPECT_EQ(filterExtension(jpeg, 1), ".jpg");
  EXPECT_EQ(initialFileName("/p/IMG_0012.JPG", true), "/p/IMG_0012");
  EXPECT_EQ(initialFileName("/p/IMG_0012.JPG", false), "/p/IMG_0012.JPG");
  EXPECT_EQ(initialFileName("/photos/", false), "/photos/.");
  EXPECT_EQ(initialFileName("/p/", false), "");
  EXPECT_EQ(replaceExtension("/p/ring.qxr", ".mov"), "/p/ring.mov");
  EXPECT_EQ(replaceExtension("ring", ".jpg"), "ring.jpg");
  EXPECT_EQ(replaceExtension("/p.d/ring", ".jpg"), "/p.d/ring.jpg");
  EXPECT_EQ(replaceExtension("/p/", ".jpg"), "/p/");
  EXPECT_EQ(splitFileBoxNames("\"a.jpg\" \"b c.jpg\" \"d.jpg\""),
            (std::vector<std::string>{"a.jpg", "b c.jpg", "d.jpg"}));
  EXPECT_EQ(splitFileBoxNames("IMG_0012.JPG"), (std::vector<std::string>{"IMG_0012.JPG"}));
}

// The file control compares names with their case: it gets every spelling of each
// pattern, and the type choice keeps each entry's own text.
TEST(ImageFilter, TheControlsWildcardMatchesEveryCase) {
  EXPECT_EQ(caseFoldedPattern("*.jpg"), "*.jpg;*.Jpg;*.jPg;*.JPg;*.jpG;*.JpG;*.jPG;*.JPG");
  EXPECT_EQ(caseFoldedPattern("*.*"), "*.*");
  EXPECT_EQ(caseFoldedPattern("*.jpegxl"), "*.jpegxl;*.JPEGXL");
  const std::string jpeg = caseFoldedPattern("*.jpeg");
  EXPECT_EQ(std::count(jpeg.begin(), jpeg.end(), ';'), 15);
  EXPECT_EQ(fileControlWildcard(parseFilter(kDefaultImageFilter)),
            "JPEG Format (*.jpg)|*.jpg;*.Jpg;*.jPg;*.JPg;*.jpG;*.JpG;*.jPG;*.JPG");
  EXPECT_EQ(fileControlWildcard(parseFilter("Pictures|*.GIF;*.tga|All|*.*")),
            "Pictures|*.gif;*.Gif;*.gIf;*.GIf;*.giF;*.GiF;*.gIF;*.GIF;*.tga;*.Tga;*.tGa;*.TGa;*.tgA;*.TgA;*.tGA;*.TGA"
            "|All|*.*");
  // Each entry's text and its extension, as the three-entry save filter gives them.
  const std::vector<FilterEntry> save =
      parseFilter(" QXR File Format  (*.qxr)|*.qxr| QTVR File Format (*.mov)|*.mov| JPEG File Format (*.jpg)|*.jpg");
  const std::string wildcard = fileControlWildcard(save);
  EXPECT_EQ(wildcard.substr(0, wildcard.find('|')), " QXR File Format  (*.qxr)");
  EXPECT_NE(wildcard.find("| QTVR File Format (*.mov)|*.mov;"), std::string::npos);
  EXPECT_EQ(filterExtension(save, 2), ".mov");
  EXPECT_EQ(parseFilter("Any file").front().pattern, "*.*");
  // Patterns that differ only in case give their spellings once: the control would list
  // every file once for each.
  EXPECT_EQ(fileControlWildcard(parseFilter("JPEG|*.jpg;*.JPG")), fileControlWildcard(parseFilter("JPEG|*.jpg")));
}

TEST(ImageSlider, AStitchedPanoramaScrollsAlongItsStrip) {
  // 1600 x 200 gives 11 views: the slider's range 0..640 runs over the hidden 1440 pixels.
  EXPECT_EQ(panoramaViews(1600, 200, 0), 11);
  struct Row {
    int32_t position;
    int32_t offset;
  } rows[] = {{0, 0}, {320, 720}, {640, 1440}, {700, 1440}, {-5, 0}};
  for (const Row& row : rows) EXPECT_EQ(panoramaStripOffset(row.position, 64, 11, 1648, 208), row.offset) << row.position;
  EXPECT_EQ(panoramaStripOffset(300, 64, 11, 100, 208), 0);  // the strip fits: nothing to scroll
  EXPECT_EQ(panoramaStripOffset(300, 64, 1, 1648, 208), 0);
}

TEST(ImageSlider, ControlsShownForTheList) {
  struct Row {
    bool multiSelect;
    int32_t count;
    bool panorama;
    bool slider, reverse, rotation;
  } rows[] = {
      {true, 0, false, false, false, true},  {true, 1, false, false, false, true},
      {true, 2, false, true, true, true},    {true, 1, true, true, false, true},
      {false, 3, false, true, false, false}, {false, 1, true, true, false, false},
  };
  for (const Row& row : rows) {
    const ShownControls shown = shownControls(row.multiSelect, row.count, row.panorama);
    EXPECT_EQ(shown.slider, row.slider) << row.count << row.panorama;
    EXPECT_EQ(shown.reverse, row.reverse) << row.count << row.panorama << row.multiSelect;
    EXPECT_EQ(shown.rotation, row.rotation) << row.multiSelect;
  }
}

}  // namespace
