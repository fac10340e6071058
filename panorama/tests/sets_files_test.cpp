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

#include "core/tests/scratch.h"
#include "panorama/panosettings.h"
#include "panorama/paths.h"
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

}  // namespace
