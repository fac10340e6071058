// Saving a stitched ring. The preview: the files of earlier previews are removed (files,
// never whole trees), and the browser opens "preview.html" only once the host reports the
// panorama folder's scene file closed; the browser is a stand-in "xdg-open" on the PATH
// that notes what it is asked to open. Failed saves: what each format says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bus.h"
#include "panorama/commands.h"
#include "panorama/outputs.h"
#include "panorama/paths.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/tests/stitchring.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/tests/testutil.h"

namespace fs = std::filesystem;

namespace {

const std::string& ring() {
  static lvtest::TempFolder folder;
  static std::string path = folder.path() + "ring";
  static bool made = generateRing(path, {"--count", "4", "--width", "96", "--height", "72"});
  return made ? path : folder.path();
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", temp_.path().c_str(), 1);
    const std::string bin = tools_.path();
    log_ = bin + "opened.txt";
    std::ofstream(bin + "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << log_ << "'\n";
    chmod((bin + "xdg-open").c_str(), 0755);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    unsetenv("TMPDIR");
  }
  // What the stand-in browser was asked to open, waiting a while for it to start and
  // write its whole line (the shell makes the file before it writes into it).
  std::string opened(bool expectSomething) {
    std::string text = readLog();
    for (int i = 0; i < 500 && expectSomething && (text.empty() || text.back() != '\n'); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      text = readLog();
    }
    return text;
  }
  std::string readLog() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void useSettings(int32_t format, int32_t html) {
    panoSettings().saveFormat = format;
    panoSettings().saveHTML = html;
    saveSettings();  // the preview reads the settings from the profile first
  }

  lvtest::TempFolder temp_, tools_;
  std::string log_, path_;
};

TEST_F(Preview, EarlierFilesGoAndThePageOpensWhenTheSceneFileCloses) {
  RingFixture fixture(ring());
  ASSERT_TRUE(fixture.ok());
  const std::string folder = tempFolder();
  ASSERT_FALSE(folder.empty());
  // An earlier preview's panorama folder, one of its images, and files of others.
  fs::create_directories(folder + "$0000001.qxr/keep");
  for (const char* file : {"$0000001.qxr/$0000001.jpg", "$0000001.qxr/main.xql", "$0000001.qxr/keep/x.jpg",
                           "$0000002.jpg", "preview.html", "notes.txt"})
    std::ofstream(folder + file) << "earlier";

  useSettings(0, 1);
  ASSERT_EQ(OnPreview(qxrMain()), 0);
  EXPECT_EQ(qxrMain().state, kStatePreviewWritten);
  for (const char* gone : {"$0000001.qxr/$0000001.jpg", "$0000001.qxr/main.xql", "$0000002.jpg"})
    EXPECT_FALSE(fs::exists(folder + gone)) << gone;
  EXPECT_TRUE(fs::exists(folder + "$0000001.qxr/keep/x.jpg")) << "a folder inside is not emptied";
  EXPECT_TRUE(fs::exists(folder + "notes.txt"));
  EXPECT_TRUE(fs::exists(folder + "preview.html")) << "the new preview's page";
  // The folder's scene file is written as the bus delivers it: no browser yet.
  EXPECT_EQ(opened(false), "");
  fixture.bus().writePath(":MAIN.FILE.CLOSE");
  fixture.bus().writeString((folder + "whatever/main.xql").c_str());
  fixture.bus().writeString("");
  while (fixture.bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  EXPECT_EQ(qxrMain().state, kStateEditing);
  EXPECT_EQ(opened(true), folder + "preview.html\n");

  // A plain JPEG without a page opens the image itself, at once.
  fs::remove(log_);
  useSettings(3, 0);
  ASSERT_EQ(OnPreview(qxrMain()), 0);
  EXPECT_EQ(qxrMain().state, kStateEditing);
  const std::string image = opened(true);
  EXPECT_EQ(image.rfind(folder + "$", 0), 0u) << image;
  EXPECT_EQ(image.substr(image.size() < 5 ? 0 : image.size() - 5), ".jpg\n") << image;
}

// The program started from a folder of the test's own, for the life of the object.
class WorkingFolder {
 public:
  WorkingFolder() {
    char buffer[4096];
    old_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    EXPECT_EQ(chdir(folder_.path().c_str()), 0);
  }
  ~WorkingFolder() { EXPECT_EQ(chdir(old_.c_str()), 0); }
  bool empty() const { return fs::is_empty(folder_.path()); }
  std::string listing() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) names += entry.path().filename().string() + " ";
    return names;
  }

 private:
  lvtest::TempFolder folder_;
  std::string old_;
};

// The usual private folder made so that others could enter it: it is refused, and the
// preview goes into a folder of the process's own beside it, never the working folder.
TEST_F(Preview, ARefusedTempFolderIsReplacedNeverTheWorkingFolder) {
  RingFixture fixture(ring());
  ASSERT_TRUE(fixture.ok());
  const std::string refused = temp_.path() + lv::programName() + "-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(refused.c_str(), 0755), 0);
  ASSERT_EQ(chmod(refused.c_str(), 0755), 0);
  WorkingFolder cwd;
  useSettings(3, 0);
  ASSERT_EQ(OnPreview(qxrMain()), 0);
  const std::string image = opened(true);
  EXPECT_EQ(image.rfind(refused + ".", 0), 0u) << image;
  EXPECT_TRUE(fs::exists(image.substr(0, image.size() - 1))) << image;
  EXPECT_TRUE(cwd.empty()) << cwd.listing();
  EXPECT_TRUE(fs::is_empty(refused)) << "nothing goes into the refused folder";

  int32_t slot = 0;
  EXPECT_EQ(OnPrint(qxrMain(), &slot, 57607), 0);
  EXPECT_NE(slot, 0);
  EXPECT_EQ(currentOutputPath().rfind(refused + ".", 0), 0u) << currentOutputPath();
  EXPECT_TRUE(cwd.empty()) << cwd.listing();
}

int recordNotice(const std::string& text, const std::string& caption, uint32_t);
std::vector<std::string>& notices();

// Where no private folder can be made at all, preview and print are refused with a
// message and write nothing.
TEST_F(Preview, WithoutAnyPrivateFolderPreviewAndPrintAreRefused) {
  RingFixture fixture(ring());
  ASSERT_TRUE(fixture.ok());
  const std::string missing = temp_.path() + "no/such/folder";
  setenv("TMPDIR", missing.c_str(), 1);
  WorkingFolder cwd;
  useSettings(0, 1);
  notices().clear();
  lv::setNoticeHandler(&recordNotice);
  EXPECT_EQ(OnPreview(qxrMain()), static_cast<int>(0xf0000005u));
  int32_t slot = 0;
  EXPECT_EQ(OnPrint(qxrMain(), &slot, 57607), static_cast<int>(0xf0000005u));
  lv::setNoticeHandler(nullptr);
  EXPECT_EQ(slot, 0) << "nothing to print";
  const std::string notice = "Error:   Can't create a private temporary folder in " + missing + "\n";
  EXPECT_EQ(notices(), (std::vector<std::string>{notice, notice}));
  EXPECT_TRUE(cwd.empty()) << cwd.listing();
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(opened(false), "");
}

std::vector<std::string>& notices() {
  static std::vector<std::string> shown;
  return shown;
}
int recordNotice(const std::string& text, const std::string& caption, uint32_t) {
  notices().push_back(caption + ": " + text);
  return 0;
}

// What a save that cannot write its file says, format by format.
TEST(SaveFailures, EachFormatNamesWhatCouldNotBeWritten) {
  RingFixture fixture(ring());
  ASSERT_TRUE(fixture.ok());
  lvtest::TempFolder dir;
  std::ofstream(dir.path() + "blocker") << "a file where a folder would be";
  struct Row {
    int32_t format;
    std::string name;    // given to save
    std::string notice;  // what the user is told
    int result;
  } rows[] = {
      {0, dir.path() + "blocker/room.qxr",
       "Error:   Can't save panorama image\n" + dir.path() + "blocker/room.qxr/room.jpg", int(0xf0000005u)},
      {3, dir.path() + "missing/room.jpg", "Error:   Can't save panorama image\n" + dir.path() + "missing/room.jpg",
       int(0xf0000005u)},
      {1, dir.path() + "missing/room.mov", "Error:   Can't save QTVR panorama (error code -120)\n", -120},
  };
  lv::setNoticeHandler(&recordNotice);
  for (const Row& row : rows) {
    notices().clear();
    panoSettings().saveFormat = row.format;
    EXPECT_EQ(save(qxrMain(), row.name, 0, 0), row.result) << row.format;
    EXPECT_EQ(notices(), std::vector<std::string>{row.notice}) << row.format;
  }
  lv::setNoticeHandler(nullptr);
}

}  // namespace
