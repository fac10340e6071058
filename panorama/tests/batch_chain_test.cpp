// The engine module loaded as the program loads it, driven through a batch job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "platform/profile.h"
#include "tools/panohost/panotesthost.h"

namespace fs = std::filesystem;

namespace {

struct FailingSet {
  const char* set;
  const char* lastStatus;
};

// A set that cannot be opened ends the job at once, reported as a failure.
class BatchChainFailure : public ::testing::TestWithParam<FailingSet> {};

TEST_P(BatchChainFailure, EndsTheJobWithAFailure) {
  PanoTestHost host;
  ASSERT_EQ(host.start(), "");
  host.sendBatchStart("/nonexistent/out.qxr", GetParam().set);
  host.run(50);
  ASSERT_TRUE(host.exited());
  EXPECT_NE(host.exitStatus(), 0);
  ASSERT_FALSE(host.statusLines().empty());
  EXPECT_EQ(host.statusLines().back(), GetParam().lastStatus);
}

INSTANTIATE_TEST_SUITE_P(Sets, BatchChainFailure,
                         ::testing::Values(FailingSet{"/nonexistent/missing.jpg",
                                                      "Can't load images /nonexistent/missing.jpg"},
                                           // a project is the host's to load, not an image set
                                           FailingSet{"/nonexistent/tour.qxp", "Can't load images /nonexistent/tour.qxp"}));

fs::path scratch(const std::string& name) {
  const char* base = std::getenv("LV_TEST_TMP");
  fs::path dir = fs::path(base ? base : "/tmp") / ("batch_chain_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One photograph, made by an independent tool.
fs::path onePhoto(const fs::path& dir, const std::string& file = "photo.jpg") {
  fs::path photo = dir / file;
  std::string make = "/usr/bin/python3 -c \"from PIL import Image; import numpy as n; "
                     "Image.fromarray((n.indices((120,160)).sum(0) % 256).astype('uint8')).convert('RGB')"
                     ".save('" + photo.string() + "')\"";
  EXPECT_EQ(std::system(make.c_str()), 0);
  return photo;
}

// What the engine module wrote, in order: its "MAIN", "FILE" and "DATA.CFG" messages, the
// last two with the command they carry.
std::vector<std::string> chain(QXRManager& bus, const RecordingStream& recorder) {
  int module = -1;
  for (int slot = 0; slot < bus.streamCount(); ++slot)
    if (bus.streamAt(slot) && std::string(bus.streamType(slot)).find("Lumivex.dlf") != std::string::npos) module = slot;
  std::vector<std::string> paths;
  for (const RecordedDelivery& d : recorder.deliveries) {
    if (d.sender != module) continue;
    const std::string& p = d.path;
    if (p == "DATA.CFG" || p == "MAIN.FINISH") {
      size_t n = d.payload.empty() ? 0 : d.payload[0];
      paths.push_back(p + " " + std::string(d.payload.begin() + 1, d.payload.begin() + 1 + std::min(n, d.payload.size() - 1)));
    } else if (p.rfind("MAIN.", 0) == 0 || p == "FILE.SAVE" || p == "FILE.CLOSE") {
      paths.push_back(p);
    }
  }
  return paths;
}

struct Job {
  std::vector<std::string> paths;
  std::vector<std::string> status;
  bool exited = false;
  int exitStatus = 0;
};

Job runJob(const fs::path& output, const fs::path& set, int groupGap = 0, int html = 0) {
  PanoTestHost host;
  EXPECT_EQ(host.start(), "");
  RecordingStream recorder;
  host.bus().addStream("REC", &recorder, "REC");
  if (groupGap > 0) {
    host.bus().writePath(":MAIN.FILE.GROUP");
    host.bus().writeInt(groupGap);
  }
  host.sendBatchStart(output.string(), set.string());
  if (html) {
    // As the command line's "/htm": queued behind the load, read before the save.
    host.bus().writePath(":MAIN.FILE.HTML");
    host.bus().writeInt(1);
  }
  host.run(2000);
  Job job{chain(host.bus(), recorder), host.statusLines(), host.exited(), host.exitStatus()};
  host.bus().deleteStream(&recorder);
  return job;
}

TEST(BatchChain, OneImageGoesFromLoadingStraightToSaving) {
  fs::path dir = scratch("one");
  fs::path photo = onePhoto(dir);
  Job job = runJob(dir / "single.qxr", photo);
  ASSERT_TRUE(job.exited);
  EXPECT_EQ(job.exitStatus, 0);
  std::vector<std::string> expected = {"DATA.CFG START", "DATA.CFG FINISH", "MAIN.FINISH loading", "MAIN.BUTTON",
                                       "FILE.SAVE",      "FILE.CLOSE",      "MAIN.SHOW.STATUS",    "MAIN.EXIT"};
  EXPECT_EQ(job.paths, expected);
  ASSERT_FALSE(job.status.empty());
  EXPECT_EQ(job.status.back(), "File " + (dir / "single.qxr").string() + "\n is stitched successfully!");
  EXPECT_TRUE(fs::exists(dir / "single.qxr" / "single.jpg"));
  EXPECT_TRUE(fs::exists(dir / "single.qxr" / "main.xql"));
}

// A ready-made panorama: a spherical one (twice as wide as high) is one image and goes
// from loading straight to saving; a wide one is shown as strips and ends a batch job
// with "Can't load images...", a failure.
TEST(BatchChain, ReadyMadePanoramas) {
  struct Case {
    const char* file;
    int width, height;
    int exitStatus;
    const char* lastStatus;  // with %s for the output
  } cases[] = {
      {"sphere.jpg", 400, 200, 0, "File %s\n is stitched successfully!"},
      {"wide.jpg", 800, 200, 1, "Can't load images..."},
  };
  for (const Case& c : cases) {
    fs::path dir = scratch(std::string("ready_") + c.file);
    fs::path photo = dir / c.file;
    std::string make = "/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (" + std::to_string(c.width) +
                       "," + std::to_string(c.height) + "), (90, 120, 200)).save('" + photo.string() + "')\"";
    ASSERT_EQ(std::system(make.c_str()), 0);
    fs::path output = dir / "out.qxr";
    Job job = runJob(output, photo);
    ASSERT_TRUE(job.exited) << c.file;
    EXPECT_EQ(job.exitStatus, c.exitStatus) << c.file;
    ASSERT_FALSE(job.status.empty()) << c.file;
    char expected[512];
    std::snprintf(expected, sizeof expected, c.lastStatus, output.c_str());
    EXPECT_EQ(job.status.back(), expected) << c.file;
    for (const std::string& line : job.status)
      EXPECT_NE(line.rfind("Stitching", 0), 0u) << c.file << ": a ready-made panorama is not stitched";
    EXPECT_EQ(fs::exists(output / "out.jpg"), c.exitStatus == 0) << c.file;
  }
}

// The long forms of the JPEG and TIFF extensions are image sets too; other image
// formats are not.
TEST(BatchChain, LongExtensionsAreImageSets) {
  struct Case {
    const char* file;
    bool stitched;
  } cases[] = {{"photo.jpeg", true}, {"photo.TIFF", true}, {"photo.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path dir = scratch("ext");
    fs::path photo = onePhoto(dir, c.file);
    Job job = runJob(dir / "out.qxr", photo);
    ASSERT_TRUE(job.exited);
    EXPECT_EQ(job.exitStatus, c.stitched ? 0 : 1);
    EXPECT_EQ(fs::exists(dir / "out.qxr" / "out.jpg"), c.stitched);
    ASSERT_FALSE(job.status.empty());
    EXPECT_EQ(job.status.back(), c.stitched ? "File " + (dir / "out.qxr").string() + "\n is stitched successfully!"
                                             : "Can't load images " + photo.string());
  }
}

// A panorama folder whose page shows a JPEG where the applet cannot run: the folder, the
// JPEG of the same name beside it, and the page naming both.
TEST(BatchChain, TheAlternateContentGetsItsJpegAndThePageIsWritten) {
  fs::path dir = scratch("alternate");
  fs::path photo = onePhoto(dir);
  lv::appProfile().setDword("Settings", "AlterFormat", 2);
  Job job = runJob(dir / "room.qxr", photo, 0, 1);
  lv::appProfile().setDword("Settings", "AlterFormat", 1);
  ASSERT_TRUE(job.exited);
  EXPECT_EQ(job.exitStatus, 0);
  EXPECT_TRUE(fs::exists(dir / "room.qxr" / "room.jpg"));
  EXPECT_TRUE(fs::exists(dir / "room.qxr" / "main.xql"));
  std::string check = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                      "a = Image.open(sys.argv[1]); b = Image.open(sys.argv[2]); "
                      "sys.exit(0 if a.format == b.format == 'JPEG' and a.size == b.size else 1)\" '" +
                      (dir / "room.jpg").string() + "' '" + (dir / "room.qxr" / "room.jpg").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << "the alternate JPEG is the panorama's image";
  std::ifstream in(dir / "room.html");
  std::string page((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(page.find("  <param name=data    value='room.qxr'>\r\n"), std::string::npos) << page;
  EXPECT_NE(page.find("        <img src='room.jpg'><br>\r\n"), std::string::npos);
}

// An output that names only a folder: the panorama and its page are named after the
// first image.
TEST(BatchChain, AFolderAsOutputNamesThePanoramaAfterTheFirstImage) {
  fs::path dir = scratch("folder");
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  fs::path photo = onePhoto(dir / "in", "IMG_0042.jpg");
  Job job = runJob((dir / "out").string() + "/", photo, 0, 1);
  ASSERT_TRUE(job.exited);
  EXPECT_EQ(job.exitStatus, 0);
  EXPECT_TRUE(fs::exists(dir / "out" / "IMG_0042.qxr" / "IMG_0042.jpg"));
  EXPECT_TRUE(fs::exists(dir / "out" / "IMG_0042.qxr" / "main.xql"));
  EXPECT_TRUE(fs::exists(dir / "out" / "IMG_0042.html"));
}

// A photograph that does not decode fails the job with a message, and writes nothing.
TEST(BatchChain, AnUnreadableImageFailsTheJob) {
  fs::path dir = scratch("unreadable");
  std::ofstream(dir / "broken.jpg", std::ios::binary) << "\xff\xd8\xff\xe0 not a picture";
  testing::internal::CaptureStderr();
  Job job = runJob(dir / "out.qxr", dir / "broken.jpg");
  std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(job.exited);
  EXPECT_NE(job.exitStatus, 0);
  EXPECT_FALSE(errors.empty());
  EXPECT_FALSE(fs::exists(dir / "out.qxr"));
  for (const std::string& line : job.status) EXPECT_EQ(line.find("stitched successfully"), std::string::npos);
}

TEST(BatchChain, AFailedSaveIsReportedAndTheJobFails) {
  fs::path dir = scratch("unsaved");
  fs::path photo = onePhoto(dir);
  // A folder cannot be made where a file of that name stands.
  std::ofstream(dir / "blocked") << "x";
  Job job = runJob(dir / "blocked" / "out.jpg", photo);
  ASSERT_TRUE(job.exited);
  EXPECT_NE(job.exitStatus, 0);
  EXPECT_EQ(std::find(job.paths.begin(), job.paths.end(), "FILE.SAVE"), job.paths.end());
  for (const std::string& line : job.status) EXPECT_EQ(line.find("stitched successfully"), std::string::npos);
  EXPECT_EQ(job.paths.back(), "MAIN.EXIT");
}

// Two photographs shot ten minutes apart, by exiftool's clock.
void shootTwoGroups(const fs::path& dir) {
  const char* shots[][2] = {{"a.jpg", "2004:06:30 14:00:00"}, {"b.jpg", "2004:06:30 14:10:00"}};
  for (const auto& shot : shots) {
    fs::path photo = onePhoto(dir / "set", shot[0]);
    std::string date = "exiftool -q -overwrite_original '-ModifyDate=" + std::string(shot[1]) + "' '" +
                       photo.string() + "'";
    ASSERT_EQ(std::system(date.c_str()), 0) << date;
  }
}

// A wildcard set with a group gap makes one panorama per group, each named from the
// command line's output name and the group's first file; a group whose save fails is
// reported and the job goes on with the next, ending with the failure flag.
TEST(BatchChain, EachGroupOfAWildcardSetIsSavedOnItsOwn) {
  struct Case {
    const char* name;
    bool blockFirst;
  } cases[] = {{"groups", false}, {"groups_blocked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = scratch(c.name);
    fs::create_directories(dir / "set");
    shootTwoGroups(dir);
    // A file where the first group's panorama folder would go.
    if (c.blockFirst) std::ofstream(dir / "toura.qxr") << "x";
    testing::internal::CaptureStderr();
    Job job = runJob(dir / "tour.qxr", dir / "set" / "*.jpg", 60);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("Can't save " + (dir / "toura.qxr").string()) != std::string::npos, c.blockFirst) << errors;
    if (c.blockFirst) {
      std::ifstream kept(dir / "toura.qxr");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");  // the file in the way is kept
    }
    ASSERT_TRUE(job.exited);
    EXPECT_EQ(job.exitStatus, c.blockFirst ? 1 : 0);
    EXPECT_EQ(std::count(job.paths.begin(), job.paths.end(), "MAIN.EXIT"), 1);
    EXPECT_EQ(job.paths.back(), "MAIN.EXIT");
    EXPECT_EQ(fs::is_directory(dir / "toura.qxr"), !c.blockFirst);
    EXPECT_EQ(fs::exists(dir / "toura.qxr" / "toura.jpg"), !c.blockFirst);
    EXPECT_TRUE(fs::exists(dir / "tourb.qxr" / "tourb.jpg"));
    EXPECT_TRUE(fs::exists(dir / "tourb.qxr" / "main.xql"));
    // Names do not pile up from group to group, and the command line's own name is unused.
    EXPECT_FALSE(fs::exists(dir / "tourab.qxr"));
    EXPECT_FALSE(fs::exists(dir / "tour.qxr"));
    std::vector<std::string> expected = {"File " + (dir / "tourb.qxr").string() + "\n is stitched successfully!"};
    if (!c.blockFirst) expected.insert(expected.begin(), "File " + (dir / "toura.qxr").string() + "\n is stitched successfully!");
    std::vector<std::string> successes;
    for (const std::string& line : job.status)
      if (line.find("stitched successfully") != std::string::npos) successes.push_back(line);
    EXPECT_EQ(successes, expected);
  }
}

}  // namespace
