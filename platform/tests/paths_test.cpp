#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tests/testutil.h"

namespace {

TEST(Paths, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* normal;
    bool absolute;
    const char* folder;
    const char* name;
    const char* title;
    const char* extension;
  };
  const Case cases[] = {
      {"/a/b/c.jpg", "/a/b/c.jpg", true, "/a/b/", "c.jpg", "c", ".jpg"},
      {"\\a\\b\\c.JPG", "/a/b/c.JPG", true, "\\a\\b\\", "c.JPG", "c", ".JPG"},
      {"rel/dir.d/file", "rel/dir.d/file", false, "rel/dir.d/", "file", "file", ""},
      {"name.tar.gz", "name.tar.gz", false, "", "name.tar.gz", "name.tar", ".gz"},
      {"/folder/.hidden", "/folder/.hidden", true, "/folder/", ".hidden", ".hidden", ""},
      {"/folder/", "/folder/", true, "/folder/", "", "", ""},
      {"mixed\\sep/x.qxr", "mixed/sep/x.qxr", false, "mixed\\sep/", "x.qxr", "x", ".qxr"},
      {"", "", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lv::normalizePath(c.path), c.normal) << c.path;
    EXPECT_EQ(lv::isAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(lv::folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(lv::fileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(lv::fileTitleOf(c.path), c.title) << c.path;
    EXPECT_EQ(lv::extensionOf(c.path), c.extension) << c.path;
  }
}

TEST(Paths, DriveForms) {
  EXPECT_TRUE(lv::isDrivePath("C:\\photos\\a.jpg"));
  EXPECT_TRUE(lv::isDrivePath("d:/x"));
  EXPECT_FALSE(lv::isDrivePath("C:"));
  EXPECT_FALSE(lv::isDrivePath("1:\\x"));
  EXPECT_FALSE(lv::isDrivePath("/c/x"));
}

TEST(Paths, WildcardsMatchWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},        {"*.*", "a.b.c", true},          {"*", ".hidden", true},
      {"*.jpg", "IMG_1.JPG", true},   {"*.jpg", "img.jpeg", false},    {"img??.tif", "IMG01.TIF", true},
      {"img??.tif", "img1.tif", false}, {"*.dlr", "QXRrend.dlr", true}, {"*.dlr", "QXRrend.dlf", false},
      {"photo[1].jpg", "photo[1].jpg", true}, {"photo[1].jpg", "photo1.jpg", false},
      {"a*b", "aXXb", true},          {"A*B", "ab", true},             {"a*b", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lv::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class PathFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Image01.JPG", "image02.jpg", "notes.txt", "b.Dlr"}) lvtest::writeFile(folder_.file(name), "x");
    std::filesystem::create_directory(folder_.file("sub.jpg"));
  }
  lvtest::TempFolder folder_;
};

TEST_F(PathFiles, ResolveFallsBackToTheNameWithoutCase) {
  const std::string& f = folder_.path();
  EXPECT_EQ(lv::resolveExisting(f + "Image01.JPG"), f + "Image01.JPG");
  EXPECT_EQ(lv::resolveExisting(f + "image01.jpg"), f + "Image01.JPG");
  EXPECT_EQ(lv::resolveExisting(f + "IMAGE02.JPG"), f + "image02.jpg");
  EXPECT_EQ(lv::resolveExisting(f + "missing.jpg"), f + "missing.jpg");
  std::string backslashed = f + "B.DLR";
  EXPECT_EQ(lv::resolveExisting(backslashed), f + "b.Dlr");
  EXPECT_EQ(lv::resolveExisting(f + "nofolder/x.jpg"), f + "nofolder/x.jpg");
}

TEST_F(PathFiles, ResolvePicksTheSameFileEveryTime) {
  lvtest::writeFile(folder_.file("twin.JPG"), "1");
  lvtest::writeFile(folder_.file("TWIN.jpg"), "2");
  EXPECT_EQ(lv::resolveExisting(folder_.file("Twin.jpg")), folder_.file("TWIN.jpg"));  // the smallest in byte order
}

TEST_F(PathFiles, FindFilesListsMatchingFilesInOrder) {
  EXPECT_EQ(lv::findFiles(folder_.path(), "*.jpg"), (std::vector<std::string>{"Image01.JPG", "image02.jpg"}));
  EXPECT_EQ(lv::findFiles(folder_.path(), "*.*").size(), 4u);  // files only: not the folder "sub.jpg"
  EXPECT_EQ(lv::findFiles(folder_.path(), "*.DLR"), std::vector<std::string>{"b.Dlr"});
  EXPECT_TRUE(lv::findFiles(folder_.file("missing"), "*.*").empty());
  EXPECT_TRUE(lv::fileExists(folder_.file("notes.txt")));
  EXPECT_FALSE(lv::fileExists(folder_.file("sub.jpg")));
  EXPECT_TRUE(lv::folderExists(folder_.file("sub.jpg")));
}

TEST(Paths, ProgramFolderAndName) {
  EXPECT_EQ(lv::programFolder(), lvtest::testsFolder());
  EXPECT_EQ(lv::programName(), "platform_tests");
}

TEST(Paths, CaseHelpers) {
  EXPECT_TRUE(lv::equalsNoCase("Settings", "SETTINGS"));
  EXPECT_FALSE(lv::equalsNoCase("Settings", "Setting"));
  EXPECT_EQ(lv::toLower("MiXeD \xc3\x89"), "mixed \xc3\x89");
  EXPECT_EQ(lv::toUpper("qxr"), "QXR");
}

TEST(Paths, CreateFoldersAndXdgFolders) {
  lvtest::TempFolder folder;
  lv::createFolders(folder.file("a/b/c/file.txt"), 0700);
  EXPECT_TRUE(lv::folderExists(folder.file("a/b/c")));
  EXPECT_FALSE(lv::folderExists(folder.file("a/b/c/file.txt")));
  setenv("LV_TEST_XDG", "/state/home", 1);
  EXPECT_EQ(lv::xdgFolder("LV_TEST_XDG", ".local/state"), "/state/home/");
  setenv("LV_TEST_XDG", "relative", 1);
  EXPECT_EQ(lv::xdgFolder("LV_TEST_XDG", ".local/state"), lv::homeFolder() + "/.local/state/");
  unsetenv("LV_TEST_XDG");
}

}  // namespace
