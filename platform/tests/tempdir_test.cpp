#include "platform/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/paths.h"
#include "platform/tests/testutil.h"

namespace {

class PrivateTemp : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TMPDIR", base_.path().c_str(), 1); }
  void TearDown() override { unsetenv("TMPDIR"); }
  std::string expected() const { return base_.path() + lv::programName() + "-" + std::to_string(getuid()) + "/"; }
  lvtest::TempFolder base_;
};

TEST_F(PrivateTemp, CreatedPrivateAndReused) {
  std::string folder = lv::privateTempFolder();
  ASSERT_EQ(folder, expected());
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(lv::privateTempFolder(), folder);
}

// A folder of this process's own in place of the refused one: private, beside it, the
// same for the rest of the run, and the refused folder left as it was.
void expectFallbackFor(const std::string& refused) {
  SCOPED_TRACE(refused);
  const std::string folder = lv::privateTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.rfind(refused + ".", 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '/');
  struct stat st {};
  ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(lv::privateTempFolder(), folder);
}

TEST_F(PrivateTemp, RefusedFoldersAreReplacedByOneOfTheProcesssOwn) {
  std::string refused = expected();
  refused.pop_back();
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const std::string elsewhere = base_.file("elsewhere");
  const std::vector<Case> cases = {
      {"a folder others could enter", [&] { mkdir(refused.c_str(), 0755), chmod(refused.c_str(), 0755); }},
      {"a link planted where the folder should be",
       [&] {
         std::filesystem::create_directory(elsewhere);
         chmod(elsewhere.c_str(), 0700);
         symlink(elsewhere.c_str(), refused.c_str());
       }},
      {"a folder of another user",
       [&] {
         if (geteuid() != 0) return;
         mkdir(refused.c_str(), 0700);
         ASSERT_EQ(chown(refused.c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lvtest::TempFolder base;  // each case under a base folder of its own
    setenv("TMPDIR", base.path().c_str(), 1);
    refused = base.path() + lv::programName() + "-" + std::to_string(getuid());
    c.plant();
    if (!std::filesystem::exists(std::filesystem::symlink_status(refused))) continue;  // not as root
    expectFallbackFor(refused);
    if (std::filesystem::exists(elsewhere)) {
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "the link is not followed";
    }
  }
}

// The fallback folder goes, with what was written into it, when the process exits.
TEST_F(PrivateTemp, TheFallbackFolderIsRemovedAtExit) {
  std::string refused = expected();
  refused.pop_back();
  mkdir(refused.c_str(), 0755);
  chmod(refused.c_str(), 0755);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  if (child == 0) {
    std::string folder = lv::privateTempFolder();
    if (folder.empty()) std::exit(2);  // nothing may land in the working folder
    std::filesystem::create_directories(folder + "$0000001.qxr");
    lvtest::writeFile(folder + "$0000001.qxr/main.xql", "x");
    lvtest::writeFile(folder + "preview.html", "x");
    ssize_t written = write(pipeEnds[1], folder.c_str(), folder.size());
    std::exit(written == static_cast<ssize_t>(folder.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  char buffer[4096] = {};
  ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(got, 0);
  const std::string folder(buffer, static_cast<size_t>(got));
  EXPECT_EQ(folder.rfind(refused + ".", 0), 0u) << folder;
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  EXPECT_TRUE(std::filesystem::is_directory(refused)) << "the refused folder is not touched";

  // A forked child that uses its parent's folder and exits leaves it in place.
  const std::string parents = lv::privateTempFolder();
  ASSERT_EQ(parents.rfind(refused + ".", 0), 0u) << parents;
  child = fork();
  if (child == 0) std::exit(lv::privateTempFolder() == parents ? 0 : 1);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child sees its parent's folder";
  EXPECT_TRUE(std::filesystem::is_directory(parents)) << "the child's exit removed its parent's folder";
}

TEST_F(PrivateTemp, DefaultsToTmp) {
  unsetenv("TMPDIR");
  std::string folder = lv::privateTempFolder();
  EXPECT_EQ(folder.rfind("/tmp/", 0), 0u) << folder;
}

class Replace : public ::testing::Test {
 protected:
  lvtest::TempFolder folder_;
  std::string target_ = folder_.file("data.qxp");
};

TEST_F(Replace, CommitReplacesTheFileWhole) {
  lvtest::writeFile(target_, "old");
  chmod(target_.c_str(), 0640);
  {
    lv::ReplaceFile replace(target_);
    ASSERT_NE(replace.tempPath(), "");
    EXPECT_EQ(lv::folderOf(replace.tempPath()), folder_.path());
    lvtest::writeFile(replace.tempPath(), "new");
    EXPECT_EQ(lvtest::readFile(target_), "old");
    ASSERT_TRUE(replace.commit());
    EXPECT_FALSE(replace.commit());
  }
  EXPECT_EQ(lvtest::readFile(target_), "new");
  struct stat st {};
  ASSERT_EQ(stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(Replace, AnUnfinishedSaveKeepsTheOldFile) {
  lvtest::writeFile(target_, "old");
  {
    lv::ReplaceFile replace(target_);
    lvtest::writeFile(replace.tempPath(), "half");
  }
  EXPECT_EQ(lvtest::readFile(target_), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(Replace, AFolderIsNeverReplaced) {
  // The target is a folder with content: there is nothing to write, and it stays as it was.
  std::filesystem::create_directories(target_ + "/inside");
  {
    lv::ReplaceFile replace(target_);
    EXPECT_EQ(replace.tempPath(), "");
    EXPECT_FALSE(replace.commit());
  }
  EXPECT_TRUE(std::filesystem::is_directory(target_ + "/inside"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(Replace, ALinkIsFollowedAndStaysALink) {
  std::string real = folder_.file("real.qxp");
  lvtest::writeFile(real, "old");
  ASSERT_EQ(symlink(real.c_str(), target_.c_str()), 0);
  {
    lv::ReplaceFile replace(target_);
    ASSERT_NE(replace.tempPath(), "");
    lvtest::writeFile(replace.tempPath(), "new");
    ASSERT_TRUE(replace.commit());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(target_));
  EXPECT_EQ(lvtest::readFile(real), "new");
}

TEST(ReplaceDevice, ADeviceIsWrittenInPlaceNotReplaced) {
  // Replacing /dev/null by a regular file (we may run as root) would break the machine.
  {
    lv::ReplaceFile replace("/dev/null");
    EXPECT_EQ(replace.tempPath(), "/dev/null");
    lvtest::writeFile(replace.tempPath(), "discarded");
    EXPECT_TRUE(replace.commit());
  }
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(Replace, NoTemporaryFileWhereNoFolderIs) {
  lv::ReplaceFile replace(folder_.file("missing/data.qxp"));
  EXPECT_EQ(replace.tempPath(), "");
  EXPECT_FALSE(replace.commit());
}

// An interrupted save (Ctrl-C, a kill, a closed terminal) leaves neither its temporary
// file nor a changed output: the child below is stopped by the signal in the middle of
// two replaces, one of them already written.
TEST_F(Replace, AnInterruptingSignalRemovesTheTemporaryFilesAndKeepsTheOld) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    lvtest::TempFolder folder;
    const std::string first = folder.file("room.jpg"), second = folder.file("room.html");
    lvtest::writeFile(first, "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      lv::ReplaceFile page(second);
      lv::ReplaceFile image(first);
      lvtest::writeFile(image.tempPath(), "half written");
      raise(signalNumber);
      _exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(lvtest::readFile(first), "old") << signalNumber;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"room.jpg"}) << signalNumber;
  }
}

}  // namespace
