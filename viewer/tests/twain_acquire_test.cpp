// Acquisition from SANE's 'test' backend: CTwain with the SANE stand-in of the source
// manager and the headless dialogs (which pick "test:0" and press Scan), files checked
// by PIL and compared with scanimage's own scan of the same options.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sane/headlessui.h"
#include "platform/sane/sanesource.h"
#include "platform/sane/tests/saneconfig.h"
#include "platform/tempdir.h"
#include "viewer/tests/twain_fixture.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

class TwainAcquireTest : public TwainFixture {
 protected:
  void SetUp() override {
    TwainFixture::SetUp();
    lvtest::useTestSaneConfig();
    lv::sane::setSourceUserInterface(&ui);
    twain = std::make_unique<CTwain>(&bus);
    ASSERT_EQ(twain->LoadManager(window), 1);
    ASSERT_TRUE(twain->managerReady());
    folder = twain->TwainFolder();
  }
  void TearDown() override {
    twain.reset();
    lv::sane::setSourceUserInterface(nullptr);
    TwainFixture::TearDown();
  }

  // The scan dialog's settings, as the user makes them.
  void use(const std::string& mode, const std::string& source, Settings options) {
    ui.mode = mode;
    ui.resolution = 25;
    ui.source = source;
    ui.options = std::move(options);
  }
  // The main frame's message filter: every posted message goes to FilterEvent.
  void pump() {
    while (!ui.posted.empty()) {
      lv::MSG message = ui.posted.front();
      ui.posted.pop_front();
      twain->FilterEvent(&message);
    }
  }
  // Choose the source (the device dialog), acquire, press Scan, let the messages run.
  void acquire() {
    ASSERT_EQ(twain->ChooseSource(), 1);
    ASSERT_EQ(twain->StartAcquire(1), 1);
    ASSERT_TRUE(ui.settingsApplied);
    ASSERT_TRUE(ui.pressScan());
    pump();
  }
  // scanimage's scan of the same settings, as a PNM file.
  std::string scanimage(const std::string& mode, const Settings& options) {
    std::vector<std::string> argv = {"/bin/sh", "-c", ""};
    std::string command = "exec /usr/bin/scanimage -d test:0 --format=pnm --resolution 25 --mode '" + mode + "'";
    for (const auto& [name, value] : options) command += " --" + name + " '" + value + "'";
    std::string out = temp.file("reference.pnm");
    argv[2] = command + " > '" + out + "'";
    EXPECT_EQ(lvtest::runProgram(argv).status, 0) << command;
    return out;
  }
  void expectFile(const std::string& name, int bits, int offset, const std::string& reference) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pilCheck({"same", folder + name, reference}), "");
    EXPECT_EQ(pilCheck({"header", folder + name, std::to_string(bits), std::to_string(offset), "78", "98"}), "");
  }

  lv::sane::HeadlessSourceUI ui;
  std::unique_ptr<CTwain> twain;
  std::string folder;
};

const Settings kGreyPattern = {{"depth", "8"}, {"test-picture", "Color pattern"}};

TEST_F(TwainAcquireTest, TheFeederGivesTenGreyImagesAnnouncedAsOneSet) {
  use("Gray", lv::sane::kFeederSource, kGreyPattern);
  acquire();
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 10));
  EXPECT_EQ(twain->imageCount(), 10);
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#10.bmp"});
  // The folder is the program's private one.
  EXPECT_EQ(folder, lv::privateTempFolder() + "twain_tests/");
  EXPECT_EQ(folder.rfind(temp.path(), 0), 0u);
  // Every page as scanimage sees the same settings; 8 bits with the pixels at biSize + 1038.
  std::string reference = scanimage("Gray", kGreyPattern);
  for (const std::string& name : numberedFiles(1, 10)) expectFile(name, 8, 40 + 1038, reference);
  // The source stays enabled for more scans.
  EXPECT_TRUE(twain->sourceEnabled());
}

TEST_F(TwainAcquireTest, ColourAndLineArtEqualScanimage) {
  struct Case {
    const char* name;
    Settings options;
    int bits;
    int offset;
  };
  const Case cases[] = {
      {"colour", {{"depth", "8"}, {"test-picture", "Color pattern"}}, 24, 54},
      {"colour 16", {{"depth", "16"}, {"test-picture", "Color pattern"}}, 24, 54},
      {"line art", {{"depth", "1"}, {"test-picture", "Grid"}}, 1, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mode = c.bits == 1 ? "Gray" : "Color";
    use(mode, "Flatbed", c.options);
    acquire();
    EXPECT_EQ(filesIn(folder), numberedFiles(1, 1));
    std::string reference = scanimage(mode, c.options);
    if (c.bits == 24 && c.options[0].second == "16") {
      // scanimage writes 16-bit samples; our bitmap keeps their high bytes.
      EXPECT_EQ(pilCheck({"header", folder + "$$$Twain01.bmp", "24", "54", "78", "98"}), "");
    } else {
      expectFile("$$$Twain01.bmp", c.bits, c.offset, reference);
    }
    EXPECT_EQ(announcements().back(), folder + "$$$Twain01#1.bmp");
    // Closing the scan dialog asks the application to close the source.
    ASSERT_TRUE(ui.pressClose());
    pump();
    EXPECT_FALSE(twain->sourceEnabled());
    EXPECT_FALSE(twain->sourceReady());
    std::filesystem::remove_all(folder);
  }
}

TEST_F(TwainAcquireTest, AJamResetsTheTransfersAndAnnouncesNothing) {
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's cancel may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  use("Gray", lv::sane::kFeederSource, {{"read-return-value", "SANE_STATUS_JAMMED"}});
  acquire();
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(announcements(), std::vector<std::string>{});
  // Reset: the source is back to enabled (not transferring), so it can be closed.
  // (One cancel of the backend per test: see backendCancelHangsHere.)
  EXPECT_TRUE(twain->sourceEnabled());
  ASSERT_TRUE(ui.pressClose());
  pump();
  EXPECT_FALSE(twain->sourceReady());
  EXPECT_EQ(twain->lastReturnCode(), TWRC_SUCCESS);
}

TEST_F(TwainAcquireTest, ACancelledPageWritesNothingAndTheLoopGoesOn) {
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's cancel may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  // The last page of the feeder (a cancel in the middle of a set is in the scripted
  // manager's tests; one cancel of the backend per test).
  use("Gray", lv::sane::kFeederSource, kGreyPattern);
  ui.cancelPages = {10};
  acquire();
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 9));
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#9.bmp"});
}

TEST_F(TwainAcquireTest, APageCancelledByTheDeviceAnnouncesNothing) {
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's cancel may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  use("Gray", "Flatbed", {{"read-return-value", "SANE_STATUS_CANCELLED"}});
  acquire();
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(announcements(), std::vector<std::string>{});
  EXPECT_TRUE(twain->sourceEnabled());
}

TEST_F(TwainAcquireTest, ASecondAcquireRestartsAtOne) {
  // Eleven pages in two batches, each the end of a reader thread of the backend's
  // (ASecondAcquireAfterClosingRestartsAtOne drives the same round with the scripted
  // manager always).
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's reader may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  use("Gray", lv::sane::kFeederSource, kGreyPattern);
  acquire();
  ASSERT_EQ(twain->imageCount(), 10);
  // Still enabled: the request fails at the transfer count, and the counter restarts.
  EXPECT_EQ(twain->StartAcquire(1), 0);
  EXPECT_EQ(twain->imageCount(), 0);
  EXPECT_EQ(twain->lastStatus().ConditionCode, TWCC_SEQERROR);
  ASSERT_TRUE(ui.pressClose());
  pump();
  ASSERT_FALSE(twain->sourceEnabled());

  use("Gray", "Flatbed", {{"depth", "8"}, {"test-picture", "Solid white"}});
  ASSERT_EQ(twain->StartAcquire(1), 1);
  ASSERT_TRUE(ui.pressScan());
  pump();
  EXPECT_EQ(twain->imageCount(), 1);
  std::vector<std::string> names = announcements();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], folder + "$$$Twain01#1.bmp");
  // The first image was written over: it is the white page now.
  EXPECT_EQ(pilCheck({"same", folder + "$$$Twain01.bmp", scanimage("Gray", {{"depth", "8"}, {"test-picture", "Solid white"}})}), "");
}

TEST_F(TwainAcquireTest, AFileThatCannotBeWrittenIsNeitherCountedNorAnnounced) {
  use("Gray", "Flatbed", kGreyPattern);
  // Something that is not a file holds the name.
  std::filesystem::create_directories(folder + "$$$Twain01.bmp");
  acquire();
  EXPECT_EQ(twain->imageCount(), 0);
  EXPECT_EQ(announcements(), std::vector<std::string>{});
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_NE(notices()[0].find("None of the 1 acquired images could be written"), std::string::npos) << notices()[0];
}

TEST_F(TwainAcquireTest, ALinkInTheFilesPlaceIsReplacedNotFollowed) {
  use("Gray", "Flatbed", kGreyPattern);
  std::filesystem::create_directories(folder);
  std::string outside = temp.file("elsewhere.txt");
  lvtest::writeFile(outside, "keep me");
  ASSERT_EQ(symlink(outside.c_str(), (folder + "$$$Twain01.bmp").c_str()), 0);
  acquire();
  EXPECT_EQ(lvtest::readFile(outside), "keep me");
  struct stat st {};
  ASSERT_EQ(lstat((folder + "$$$Twain01.bmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#1.bmp"});
}

TEST_F(TwainAcquireTest, AnAcquireWithoutAChosenSourceTakesTheDefault) {
  use("Gray", "Flatbed", kGreyPattern);
  ASSERT_EQ(twain->StartAcquire(1), 1);
  EXPECT_TRUE(twain->sourceChosen());
  EXPECT_EQ(std::string(twain->sourceIdentity().ProductName), "test:0");
  EXPECT_EQ(twain->transferCount(), 1);
  EXPECT_EQ(twain->modalFlag(), 0);
  ASSERT_TRUE(ui.pressScan());
  pump();
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#1.bmp"});
}

TEST_F(TwainAcquireTest, ACancelledDeviceDialogAcquiresNothing) {
  ui.deviceToPick = "none:0";
  EXPECT_EQ(twain->ChooseSource(), 0);
  EXPECT_EQ(twain->lastReturnCode(), TWRC_CANCEL);
  // The default source was taken before the dialog opened.
  EXPECT_TRUE(twain->sourceChosen());
  EXPECT_FALSE(twain->sourceReady());
  EXPECT_FALSE(ui.scanDialogOpen());
}

}  // namespace
