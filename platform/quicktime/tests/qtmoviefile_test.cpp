#include "platform/quicktime/qtmoviefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>

#include "platform/tests/testutil.h"

namespace {

using qt::fourCC;

void oneSampleMovie(qt::Movie& movie) {
  qt::Track* track = movie.newTrack(8, 8, 0);
  qt::Media* media = track->newMedia(fourCC("pano"), 3600);
  const uint8_t data[4] = {'d', 'a', 't', 'a'};
  ASSERT_EQ(media->addSample(data, 4, 7200, media->addSampleDescription({0, 0, 0, 16, 'p', 'a', 'n', 'o'})),
            qt::noErr);
  ASSERT_EQ(track->insertMedia(0, 0, 7200, 1.0), qt::noErr);
  movie.setUserData(fourCC("ctyp"), {'q', 't', 'v', 'r'});
}

TEST(MovieFile, TheMovieAtomComesFirstAndPointsAtTheSampleData) {
  lvtest::TempFolder folder;
  qt::Movie movie(3600);
  oneSampleMovie(movie);
  std::string target = folder.file("m.mov");
  ASSERT_EQ(qt::flattenMovieToFile(movie, target), qt::noErr);
  std::string bytes = lvtest::readFile(target);
  size_t moovSize = qt::movieAtom(movie, 0).size();
  ASSERT_EQ(bytes.size(), moovSize + 8 + 4);
  EXPECT_EQ(bytes.substr(4, 4), "moov");
  EXPECT_EQ(bytes.substr(12, 4), "mvhd");
  EXPECT_EQ(bytes.substr(moovSize + 4, 8), "mdatdata");
  EXPECT_NE(bytes.find("ctypqtvr"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file stays";
}

// Files beside the target, a stray file of an earlier run's old temporary name among
// them, neither stop a save nor are touched by it.
TEST(MovieFile, StrayFilesBesideTheTargetAreNeitherObstaclesNorTouched) {
  lvtest::TempFolder folder;
  qt::Movie movie(3600);
  oneSampleMovie(movie);
  std::string target = folder.file("m.mov");
  lvtest::writeFile(target, "old");
  for (const char* stray : {"m.mot", ".m.mov.XXXXXX", ".m.mov.000000"}) lvtest::writeFile(folder.file(stray), stray);
  for (int save = 0; save < 2; ++save) ASSERT_EQ(qt::flattenMovieToFile(movie, target), qt::noErr) << save;
  EXPECT_EQ(lvtest::readFile(target).substr(4, 4), "moov");
  for (const char* stray : {"m.mot", ".m.mov.XXXXXX", ".m.mov.000000"})
    EXPECT_EQ(lvtest::readFile(folder.file(stray)), stray);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);
}

TEST(MovieFile, AFailureLeavesTheOldTargetAlone) {
  lvtest::TempFolder folder;
  qt::Movie movie(3600);
  oneSampleMovie(movie);
  EXPECT_EQ(qt::flattenMovieToFile(movie, ""), qt::paramErr);
  EXPECT_EQ(qt::flattenMovieToFile(movie, folder.file("none/m.mov")), qt::dirNFErr);
  // A target that cannot be replaced (a folder) stays as it was and nothing is left beside it.
  std::filesystem::create_directory(folder.file("dir.mov"));
  lvtest::writeFile(folder.file("dir.mov/inside"), "x");
  EXPECT_NE(qt::flattenMovieToFile(movie, folder.file("dir.mov")), qt::noErr);
  EXPECT_EQ(lvtest::readFile(folder.file("dir.mov/inside")), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(MovieFile, AWriteThatFailsHalfwayLeavesTheOldTargetAndNoTemporaryFile) {
  lvtest::TempFolder folder;
  qt::Movie movie(3600);
  qt::Track* track = movie.newTrack(8, 8, 0);
  qt::Media* media = track->newMedia(fourCC("vide"), 600);
  std::vector<uint8_t> big(1 << 20, 7);
  ASSERT_EQ(media->addSample(big.data(), big.size(), 600, media->addSampleDescription({0, 0, 0, 16})), qt::noErr);
  ASSERT_EQ(track->insertMedia(0, 0, 600, 1.0), qt::noErr);
  std::string target = folder.file("m.mov");
  lvtest::writeFile(target, "old");
  // Files may grow to 64 KB only: the write fails (EFBIG) instead of filling a disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  qt::OSErr err = qt::flattenMovieToFile(movie, target);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(err, qt::ioErr);
  EXPECT_EQ(lvtest::readFile(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
