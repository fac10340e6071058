// The engine's file helpers: the private temporary folder, file copies, and the settings
// block in the profile file that every copy of the program shares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/scratch.h"
#include "panorama/panosettings.h"
#include "panorama/paths.h"
#include "platform/notice.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PathHelpers, PartsOfAPath) {
  EXPECT_EQ(pathFolder("/photos/trip/IMG_0001.JPG"), "/photos/trip/");
  EXPECT_EQ(pathTitle("/photos/trip/IMG_0001.JPG"), "IMG_0001");
  EXPECT_EQ(pathExt("/photos/trip/IMG_0001.JPG"), ".JPG");
  EXPECT_EQ(pathExt("/photos/trip.d/README"), "");
  EXPECT_EQ(pathFolder("C:\\p\\a.jpg"), "C:/p/");
  EXPECT_EQ(currentFolder().back(), '/');
}

TEST(TempFolder, EmptyingRemovesOnlyItsOwnFiles) {
  fs::path base = scratchFolder("tempfolder");
  setenv("TMPDIR", base.c_str(), 1);
  std::string folder = tempFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream(folder + "preview.html") << "page";
  fs::path outside = base / "keep.txt";
  std::ofstream(outside) << "mine";
  fs::create_symlink(outside, folder + "link.txt");
  fs::create_directory(folder + "sub");
  std::ofstream(folder + "sub/inner.txt") << "inner";
  clearTempFolder();
  EXPECT_FALSE(fs::exists(folder + "preview.html"));
  EXPECT_FALSE(fs::is_symlink(folder + "link.txt"));
  EXPECT_EQ(readText(outside), "mine");
  EXPECT_TRUE(fs::exists(folder + "sub/inner.txt"));
  // Once empty, the folder itself goes.
  fs::remove_all(folder + "sub");
  clearTempFolder();
  EXPECT_FALSE(fs::exists(folder));
  // A folder of that name that others can reach is not used at all: one of the
  // process's own takes its place.
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  const std::string own = tempFolder();
  std::string refused = folder;
  refused.pop_back();
  EXPECT_EQ(own.rfind(refused + ".", 0), 0u) << own;
  unsetenv("TMPDIR");
}

TEST(CopyFile, CopiesAndNeverTruncatesAFileOntoItself) {
  fs::path dir = scratchFolder("copyfile");
  fs::create_directory(dir / "out");
  std::ofstream(dir / "a.jpg") << "picture bytes";
  EXPECT_EQ(copyFile((dir / "out").string(), dir.string(), "a.jpg", 1), 1);
  EXPECT_EQ(readText(dir / "out" / "a.jpg"), "picture bytes");
  // The same file through another spelling: a link to the folder.
  fs::create_directory_symlink(dir, dir / "alias");
  EXPECT_EQ(copyFile((dir / "alias").string(), dir.string(), "a.jpg", 1), 1);
  EXPECT_EQ(readText(dir / "a.jpg"), "picture bytes");
  EXPECT_EQ(copyFile((dir / "out").string(), dir.string(), "missing.jpg", 1), 0);
  EXPECT_EQ(fileSize((dir / "a.jpg").string()), 13u);
  EXPECT_EQ(fileSize((dir / "missing.jpg").string()), 0u);
}

std::vector<std::string> g_copyCaptions;

int recordCopyCaption(const std::string& text, const std::string& caption, uint32_t) {
  g_copyCaptions.push_back(caption + ": " + text.substr(0, text.find(" /")));  // the path left out
  return lv::IDOK;
}

// A source that is not there is bad input, captioned as the image loader captions the same
// text; a destination that cannot be written is an output failure, as a failed save is.
TEST(CopyFile, AMissingSourceIsAnErrorOfTheInputAndAnUnwritableDestinationOfTheOutput) {
  fs::path dir = scratchFolder("copycaption");
  std::ofstream(dir / "a.jpg") << "picture bytes";
  g_copyCaptions.clear();
  lv::setNoticeHandler(&recordCopyCaption);
  EXPECT_EQ(copyFile((dir / "out").string(), dir.string(), "missing.jpg", 0), 0);
  EXPECT_EQ(copyFile((dir / "no" / "such" / "folder").string(), dir.string(), "a.jpg", 0), 0);
  EXPECT_EQ(copyFile((dir / "out").string(), dir.string(), "missing.jpg", 1), 0);
  lv::setNoticeHandler(nullptr);
  EXPECT_EQ(g_copyCaptions, (std::vector<std::string>{"ERROR: Can't find file", "Error: Can't write file"}));
}

TEST(Settings, RoundTripKeepsWhatAnotherCopyWrote) {
  PanoSettings& s = panoSettings();
  s = PanoSettings();
  s.jpegQuality = 90;
  s.webTitle = "  Harbour at dusk ";
  saveSettings();
  // Another copy of the program writes a value of its own into the same file.
  {
    lv::Profile other("Lumivex");
    ASSERT_TRUE(other.setString("Settings", "FileName", "/photos/harbour#6.jpg"));
  }
  s = PanoSettings();
  loadSettings();
  EXPECT_EQ(s.jpegQuality, 90);
  EXPECT_EQ(s.webTitle, "  Harbour at dusk ");
  EXPECT_EQ(s.imageScale, 75);
  s.saveHTML = 0;
  saveSettings();
  lv::Profile reader("Lumivex");
  EXPECT_EQ(reader.getProfileString("Settings", "FileName"), "/photos/harbour#6.jpg");
  EXPECT_EQ(reader.getProfileInt("Settings", "SaveHTML", 1), 0);
  EXPECT_EQ(reader.getProfileInt("Advanced", "InitialVel", 0), 50);
}

std::vector<std::string> g_warnings;

int recordWarning(const std::string& text, const std::string&, uint32_t) {
  g_warnings.push_back(text);
  return lv::IDOK;
}

// A hand-edited profile is held to the ranges the options pages offer: a number is
// clamped and named to the user once, a flag is on or off, a choice outside its entries
// keeps the last one.
TEST(Settings, ValuesOutOfRangeAreHeldToTheirRangeAndNamed) {
  struct Case {
    const char* section;
    const char* name;
    uint32_t stored;
    int32_t PanoSettings::*field;
    int32_t used;
    bool named;
  };
  const Case cases[] = {
      {"Settings", "JpegQuality", 0x7fffffffu, &PanoSettings::jpegQuality, 100, true},
      {"Settings", "JpegQuality", 0x80000000u, &PanoSettings::jpegQuality, 10, true},
      {"Settings", "JpegQuality", 90, &PanoSettings::jpegQuality, 90, false},
      {"Settings", "ImageScale", 0, &PanoSettings::imageScale, 10, true},
      {"Settings", "ImageScale", 0xffffffffu, &PanoSettings::imageScale, 10, true},
      {"Settings", "OutputHeight", 0x80000000u, &PanoSettings::outputHeight, 10, true},
      {"Settings", "OutputWidth", 5000, &PanoSettings::outputWidth, 1024, true},
      {"Settings", "MaximumZoom", 0xfffffffbu, &PanoSettings::maximumZoom, 0, true},
      {"Advanced", "InitialVel", 101, &PanoSettings::initialVel, 100, true},
      {"Settings", "SaveFormat", 7, &PanoSettings::saveFormat, 0, true},
      {"Advanced", "ProgressMode", 9, &PanoSettings::progressMode, 2, true},
      {"Settings", "SaveHTML", 5, &PanoSettings::saveHTML, 1, false},
  };
  lv::setNoticeHandler(&recordWarning);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
    panoSettings() = PanoSettings();
    lv::Profile writer("Lumivex");
    ASSERT_TRUE(writer.removeAll());
    ASSERT_TRUE(writer.setDword(c.section, c.name, c.stored));
    g_warnings.clear();
    loadSettings();
    EXPECT_EQ(panoSettings().*(c.field), c.used);
    ASSERT_EQ(g_warnings.size(), c.named ? 1u : 0u);
    if (c.named) {
      EXPECT_NE(g_warnings[0].find(std::string("\"") + c.name + "\""), std::string::npos) << g_warnings[0];
      EXPECT_NE(g_warnings[0].find(std::to_string(c.used) + " is used"), std::string::npos) << g_warnings[0];
    }
    // The same value read again is not named again.
    loadSettings();
    EXPECT_EQ(g_warnings.size(), c.named ? 1u : 0u);
  }
  // Array values too: the start direction and the mouse sensitivities.
  lv::Profile writer("Lumivex");
  ASSERT_TRUE(writer.setDword("Advanced", "InitialPosX", 400));
  ASSERT_TRUE(writer.setDword("Advanced", "MouseSensZ", 0xffffff00u));
  loadSettings();
  EXPECT_EQ(panoSettings().initialPos[0], 360);
  EXPECT_EQ(panoSettings().mouseSens[2], 0);
  // The start direction's Y and Z have no page and reach no output: kept as stored.
  ASSERT_TRUE(writer.setDword("Advanced", "InitialPosY", static_cast<uint32_t>(-10)));
  ASSERT_TRUE(writer.setDword("Advanced", "InitialPosZ", 400));
  g_warnings.clear();
  loadSettings();
  EXPECT_EQ(panoSettings().initialPos[1], -10);
  EXPECT_EQ(panoSettings().initialPos[2], 400);
  EXPECT_TRUE(g_warnings.empty());
  lv::setNoticeHandler(nullptr);
  ASSERT_TRUE(writer.removeAll());
  panoSettings() = PanoSettings();
}

}  // namespace
