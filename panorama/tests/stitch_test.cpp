// The ring operations on a small generated ring: seam scores, degenerate seams, the
// limits of the two moves, the camera clamp, the node matrix and the search's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/recordingstream.h"
#include "panorama/commands.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "panorama/tests/stitchring.h"
#include "platform/tests/testutil.h"
#include "scene/dsktbl.h"

namespace {

// One small ring for every test of this file: generated once, laid out afresh per test.
const std::string& ringFolder(int count) {
  static lvtest::TempFolder folder;
  static std::string paths[16];
  std::string& path = paths[count];
  if (path.empty()) {
    path = folder.path() + "ring" + std::to_string(count);
    if (!generateRing(path, {"--count", std::to_string(count), "--width", "96", "--height", "72", "--pan-jitter",
                             "2"}))
      path = "generator failed";
  }
  return path;
}

class Ring : public ::testing::Test {
 protected:
  void open(int count) {
    ring_ = std::make_unique<RingFixture>(ringFolder(count));
    ASSERT_TRUE(ring_->ok());
  }
  CQXRmain& main() { return qxrMain(); }
  void fill(int image, uint8_t r, uint8_t g, uint8_t b) {
    ImageTexture t = imageTexture(main(), image);
    for (int64_t p = 0; p < int64_t(t.width) * t.height; ++p) {
      t.pixels[3 * p] = r;
      t.pixels[3 * p + 1] = g;
      t.pixels[3 * p + 2] = b;
    }
  }
  void setAngles(int image, float tilt, float roll, float pan) {
    NodeTransform& node = imageNode(main(), image);
    node.SetBaseRotation(CVector(tilt, roll, pan));
    matrix m = matrix::Identity();
    m.SetRotation(tilt, roll, pan);
    node.SetBasePosition(m.TransformPoint(CVector(0, ringRadius(main()), 0)));
  }
  bool allFinite() {
    for (int i = 0; i < main().imageCount(); ++i) {
      CVector p = imageNode(main(), i).basePosition(), r = imageNode(main(), i).baseRotation();
      for (float v : {p.x, p.y, p.z, r.x, r.y, r.z})
        if (!std::isfinite(v)) return false;
    }
    return true;
  }
  std::unique_ptr<RingFixture> ring_;
};

// The seam of a pair in pixels of both images: column x, row y.
struct SeamCase {
  const char* name;
  uint8_t levelA, levelB;
  float columnA, columnB;
  float score;
  int correction;  // red correction of both sides
};

class Seam : public Ring, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(Seam, ScoresTheBandAlongTheSeam) {
  open(4);
  const SeamCase& c = GetParam();
  fill(0, c.levelA, c.levelA, c.levelA);
  fill(1, c.levelB, c.levelB, c.levelB);
  const float bottom = 71, top = 0;
  float score = SeamScore(main(), 0, CVector(c.columnA, top, 0), CVector(c.columnA, bottom, 0), 1,
                          CVector(c.columnB, top, 0), CVector(c.columnB, bottom, 0));
  EXPECT_NEAR(score, c.score, 0.01f);
  EXPECT_EQ(main().images[0].seam[3], c.correction);
  EXPECT_EQ(main().images[1].seam[0], c.correction);
}

// The band is 3 x 9 samples wide (a tenth of 96 pixels, times three).
INSTANTIATE_TEST_SUITE_P(
    Cases, Seam,
    ::testing::Values(SeamCase{"identical", 120, 120, 48, 48, 20000.0f, 0},
                      // an even exposure difference is taken out of the score and split
                      SeamCase{"offset", 140, 100, 48, 48, 20000.0f, 20},
                      // 13 of 27 samples per row lie left of both textures: 160 each
                      SeamCase{"halfOutside", 120, 120, 0, 0, 200.0f / (100 * 13 * 160 / (2.0f * 1400) + 1) * 100, 0},
                      SeamCase{"noCommonSample", 120, 120, -100, 48, 0.0f, 0},
                      // seam ends far off the image or not numbers at all: nothing in common
                      SeamCase{"farOutside", 120, 120, 3e38f, 48, 0.0f, 0},
                      SeamCase{"notANumber", 120, 120, std::nanf(""), 48, 0.0f, 0}),
    [](const ::testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.name); });

TEST_F(Ring, ADifferenceAlongTheSeamLowersTheScore) {
  open(4);
  fill(0, 120, 120, 120);
  fill(1, 120, 120, 120);
  ImageTexture t = imageTexture(main(), 1);
  for (int row = 0; row < t.height; row += 2) t.pixels[(row * t.width + 48) * 3] = 200;
  float score = SeamScore(main(), 0, CVector(48, 0, 0), CVector(48, 71, 0), 1, CVector(48, 0, 0),
                          CVector(48, 71, 0));
  EXPECT_LT(score, 20000.0f);
  EXPECT_GT(score, 0.0f);
}

TEST_F(Ring, PairsWithoutASeamScoreZero) {
  open(4);
  EXPECT_GT(pairScore(main(), 0, 1), 0.0f);
  // Both images on one plane: the planes never meet in a line.
  setAngles(1, 0, 0, panOf(main(), 0));
  EXPECT_EQ(pairScore(main(), 0, 1), 0.0f);
  // One image straight above the other: their planes meet in a horizontal line.
  setAngles(1, 40, 0, panOf(main(), 0));
  EXPECT_EQ(pairScore(main(), 0, 1), 0.0f);
  EXPECT_TRUE(allFinite());
}

// The smallest degenerate ring: a scene with its nodes whose image list is empty (or
// names a node the scene lacks). The ring's lookups give a node that hangs nowhere
// instead of dividing by the image count, and the operations do nothing.
TEST_F(Ring, ARingWithoutImagesHasNoNodeToMove) {
  open(2);
  std::vector<PanoImage> images = std::move(main().images);
  main().images.clear();
  EXPECT_EQ(ringRadius(main()), 0.0f);
  EXPECT_EQ(panOf(main(), 1), 0.0f);
  EXPECT_EQ(tiltOf(main(), -1), 0.0f);
  EXPECT_EQ(moveImage(main(), 5, 1), 0);
  EXPECT_EQ(correctLens(main(), 5, 1), 0);
  EXPECT_EQ(pairScore(main(), 0, 1), 0.0f);
  main().images = std::move(images);
  main().images[1].node = 60000;
  EXPECT_EQ(panOf(main(), 1), 0.0f);
  EXPECT_NE(ringRadius(main()), 0.0f);  // image 0's node is still there
}

TEST_F(Ring, AMoveThatWouldHalveTheRingIsRefused) {
  open(8);
  std::vector<float> before = ring_->pans();
  float radius = ringRadius(main());
  stitchRun().current = 3;
  EXPECT_EQ(moveImage(main(), 200.0f, 0.0f), 0);
  EXPECT_EQ(ring_->pans(), before);
  EXPECT_EQ(ringRadius(main()), radius);
  // A modest move of a closed ring spreads over every image and changes the radius.
  EXPECT_EQ(moveImage(main(), 2.0f, 0.0f), 1);
  EXPECT_NE(ringRadius(main()), radius);
  EXPECT_TRUE(allFinite());
}

TEST_F(Ring, AnOpenRingMovesOnlyTheImageAndThoseAfterIt) {
  open(4);
  std::vector<float> before = ring_->pans();
  stitchRun().current = 2;
  ASSERT_EQ(moveImage(main(), 1.5f, 0.0f), 1);
  std::vector<float> after = ring_->pans();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_FLOAT_EQ(after[2], before[2] + 1.5f);
  EXPECT_FLOAT_EQ(after[3], before[3] + 1.5f);
}

TEST_F(Ring, ATiltStopsNearThePredecessorsTilt) {
  open(4);
  stitchRun().current = 2;
  ASSERT_EQ(moveImage(main(), 0.5f, 30.0f), 1);
  float limit = 0.2f * std::atan2(pano().maxHeight, ringRadius(main())) * 57.29578f;
  EXPECT_NEAR(tiltOf(main(), 2), tiltOf(main(), 1) + limit, 1e-4f);
  // Without a pan change there is no limit.
  ASSERT_EQ(moveImage(main(), 0.0f, 30.0f), 1);
  EXPECT_GT(tiltOf(main(), 2), 29.0f);
}

TEST_F(Ring, ALensChangeOfStackedImagesIsRefused) {
  open(4);
  for (int i = 0; i < 4; ++i) setAngles(i, 0, 0, 0);
  EXPECT_EQ(correctLens(main(), 1.0f, 0.0f), 0);
  EXPECT_TRUE(allFinite());
}

TEST_F(Ring, ALensChangeOfAClosedRingKeepsItsPansAndScalesItsRadius) {
  open(8);
  std::vector<float> before = ring_->pans();
  float radius = ringRadius(main());
  ASSERT_EQ(correctLens(main(), -4.0f, 0.0f), 1);
  EXPECT_EQ(ring_->pans(), before);
  float mean = 0;
  for (size_t i = 0; i + 1 < before.size(); ++i) mean -= panStep(before, i);
  mean /= 7;
  float ratio = std::tan((-4.0f / 8 + mean) / 2 * 0.0174532922f) / std::tan(mean / 2 * 0.0174532922f);
  EXPECT_NEAR(ringRadius(main()), radius * ratio, radius * 1e-5f);
}

TEST_F(Ring, TheCameraTiltStaysInsideThePanorama) {
  open(4);
  NodeTransform* camera = cameraNode();
  camera->SetBaseRotation(CVector(85, 0, 0));
  clampCameraTilt(main());
  float e = std::atan2(pano().maxHeight, ringRadius(main())) * 57.29578f;
  EXPECT_NEAR(camera->baseRotation().x, std::min(80.0f, tiltOf(main(), 0) + e), 1e-4f);
  pano().spherical = 1;
  camera->SetBaseRotation(CVector(-95, 0, 0));
  clampCameraTilt(main());
  EXPECT_EQ(camera->baseRotation().x, -90.0f);
}

TEST_F(Ring, TheNodeMatrixKeepsTheAnglesAndMarksTheNodeMoved) {
  open(4);
  NodeTransform& node = imageNode(main(), 1);
  node.SetBaseRotation(CVector(5, 0, 370));
  node.SetFlags(0);
  matrix m = updateNodeMatrix(node);
  EXPECT_EQ(node.baseRotation().z, 370.0f);
  EXPECT_EQ(node.flags() & 1, 1);
  matrix expected = matrix::Identity();
  expected.SetRotation(5, 0, 10);
  expected.SetTranslation(node.basePosition());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-3f);
      EXPECT_EQ(node.extra().m[r][c], m.m[r][c]);
    }
}

TEST_F(Ring, TheFacingImageIsTheNearestInPan) {
  open(4);
  cameraNode()->SetBaseRotation(CVector(0, 0, panOf(main(), 2) + 360 + 5));
  findFacingImage(main());
  EXPECT_EQ(stitchRun().facing, 2);
  EXPECT_EQ(stitchRun().current, 2);
}

TEST_F(Ring, ASphericalSetFinishes) {
  open(4);
  pano().spherical = 1;
  int cycles = ring_->stitch(20000);
  EXPECT_GT(cycles, 0);
  EXPECT_LT(cycles, 20000);
  EXPECT_EQ(main().state, kStateIdle);
  EXPECT_TRUE(allFinite());
}

// Angles from a damaged project: a value so large that a search step no longer changes
// it, or none that is finite, must not keep a scan going for ever.
TEST_F(Ring, TheSearchEndsWhateverTheAnglesItStartsFrom) {
  for (float bad : {1e9f, -1e9f, INFINITY, NAN}) {
    for (int which : {0, 1}) {
      ring_.reset();  // the old ring's end clears the module: before the new one opens
      open(4);
      if (which == 0)
        setAngles(2, 0, 0, bad);
      else
        setAngles(2, bad, 0, -90);
      int cycles = ring_->stitch(20000);
      EXPECT_LT(cycles, 20000) << bad << " " << which;
      EXPECT_EQ(main().state, kStateIdle) << bad << " " << which;
    }
  }
}

TEST_F(Ring, ASecondCommandStopsTheSearchAndANewOneReplacesTheTable) {
  open(4);
  ASSERT_EQ(OnStitching(main()), 0);
  EXPECT_EQ(main().state, kStateStitching);
  main().best[0].score = 7;
  main().handleCycle();
  EXPECT_EQ(OnStitching(main()), 0);
  EXPECT_EQ(main().state, kStateIdle);
  ASSERT_EQ(OnStitching(main()), 0);
  EXPECT_EQ(main().best.size(), 4u);
  EXPECT_EQ(main().best[0].score, 0.0f);
}

std::string stringPayload(const RecordedDelivery& d) {
  if (d.payload.empty()) return "";
  return std::string(reinterpret_cast<const char*>(d.payload.data()) + 1, d.payload[0]);
}

TEST_F(Ring, BatchModeNamesEachImageOnceAndEndsWithTheFinishMessages) {
  open(4);
  pano().batch = 1;
  RecordingStream recorder;
  ASSERT_EQ(ring_->bus().addStream("REC", &recorder, "REC"), 0);
  ASSERT_GT(ring_->stitch(), 0);
  const std::vector<std::string> files = {main().images[0].file, main().images[1].file, main().images[2].file};
  // The finishing messages would start saving: they go to the recorder alone.
  ring_->bus().deleteStream(&main());
  while (ring_->bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  std::vector<std::string> status, tail;
  for (const RecordedDelivery& d : recorder.deliveries) {
    if (d.path == "MAIN.SHOW.STATUS") status.push_back(stringPayload(d));
    if (d.path == "MAIN.BUTTON" || d.path == "MAIN.FINISH") tail.push_back(d.path);
  }
  // Images 1, 2, 3 are placed against their predecessors; the open ring then ends.
  EXPECT_EQ(status, (std::vector<std::string>{"Stitching " + files[0], "Stitching " + files[1],
                                              "Stitching " + files[2]}));
  EXPECT_EQ(tail, (std::vector<std::string>{"MAIN.BUTTON", "MAIN.FINISH"}));
  ring_->bus().deleteStream(&recorder);
}

// In the window the finishing switch to Select Camera is followed by the result: the
// last status names the set as stitched (nothing is saved, no preview without
// AutoPreview).
TEST_F(Ring, InTheWindowTheLastStatusTellsTheSetIsStitched) {
  open(4);
  main().setName = "/photos/IMG_0001#4.jpg";
  pano().batch = 0;
  panoSettings().autoPreview = 0;
  saveSettings();
  RecordingStream recorder;
  ASSERT_EQ(ring_->bus().addStream("REC", &recorder, "REC"), 0);
  ASSERT_GT(ring_->stitch(), 0);
  while (ring_->bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  std::vector<std::string> status;
  bool preview = false;
  for (const RecordedDelivery& d : recorder.deliveries) {
    if (d.path == "MAIN.SHOW.STATUS") status.push_back(stringPayload(d));
    int32_t command = 0;
    if (d.path == "MAIN.BUTTON" && d.payload.size() == sizeof command) std::memcpy(&command, d.payload.data(), sizeof command);
    if (command == kCmdPreview) preview = true;
  }
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "File " + main().setName + " is stitched successfully!");
  EXPECT_FALSE(preview);
  ring_->bus().deleteStream(&recorder);
}

// Lays the ring out anew: image j at pan -j x step on a circle of the given radius.
void layOut(CQXRmain& main, float step, float radius) {
  for (int j = 0; j < main.imageCount(); ++j) {
    NodeTransform& node = imageNode(main, j);
    node.SetBaseRotation(CVector(0, 0, -static_cast<float>(j) * step));
    placeOnRing(node, radius);
    updateNodeMatrix(node);
  }
}

struct ClosureCase {
  const char* name;
  int count;
  float step;   // degrees between neighbours
  float focal;  // the layout's factor: radius = width x focal / tan(step / 1.6)
  int closed;
};

class Closure : public Ring, public ::testing::WithParamInterface<ClosureCase> {};

// The ring is closed when the last image's right edge has come round past the first
// image's left edge, when the last image faces back toward the first with at most one
// image's width missing, or when the pans cover the full turn.
TEST_P(Closure, TellsAClosedRingFromAnOpenOne) {
  const ClosureCase& c = GetParam();
  open(c.count);
  const float radius = 96.0f * c.focal / std::tan(53.13f / 1.6f * 0.017453292f);
  layOut(main(), c.step, radius);
  EXPECT_EQ(ringClosed(main()), c.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Closure,
    ::testing::Values(
        // Two or three images side by side: the last image's right edge lies beyond the
        // first image's left edge within a half turn, but it has not come round.
        ClosureCase{"twoSideBySide", 2, 53.13f, 1.1f, 0}, ClosureCase{"threeSideBySide", 3, 53.13f, 1.1f, 0},
        ClosureCase{"fourSideBySide", 4, 53.13f, 1.1f, 0},
        // Five images a lens apart face back toward the first, with a gap wider than an
        // image (86 degrees against 61) still open: open.
        ClosureCase{"fiveFaceBack", 5, 53.13f, 1.1f, 0},
        // Six go round with less than one image's width missing (wide views laid out
        // with the default lens): closed, though their pans cover only 320 degrees.
        ClosureCase{"sixGoRound", 6, 53.13f, 1.1f, 1},
        // Eight at 45 degrees overlap the first image: closed; at 30 degrees they leave
        // more than an image's width: open.
        ClosureCase{"eightOverlap", 8, 45.0f, 1.0f, 1}, ClosureCase{"eightBunched", 8, 30.0f, 1.0f, 0}),
    [](const ::testing::TestParamInfo<ClosureCase>& info) { return std::string(info.param.name); });

// Twelve views of a 48 degree lens, 30 degrees apart, hung in a scene.
class ClosingPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(generateRing(folder.path(), {"--count", "12", "--width", "160", "--height", "120", "--hfov", "48",
                                             "--photo", "/usr/share/backgrounds/mate/nature/Garden.jpg"}));
    trueRadius = 2 * readTruth(folder.path()).focal;
    ring = std::make_unique<RingFixture>(folder.path());
  }
  lvtest::TempFolder folder;
  float trueRadius = 0;
  std::unique_ptr<RingFixture> ring;
};

// The twelve views with steps re-spread for a 5% longer lens (the seams stay on their
// pixels) and the rest of the turn in the seam after image 4; the tilts fall by walk
// degrees from image to image, starting after that seam.
void layOutAbsorbed(CQXRmain& main, float trueRadius, float walk) {
  const float shorter = 2 * std::atan(std::tan(15.0f * 0.017453292f) / 1.05f) / 0.017453292f;
  float pan = 0;
  for (int j = 0; j < 12; ++j) {
    NodeTransform& node = imageNode(main, j);
    const int walked = (j + 12 - 5) % 12;
    node.SetBaseRotation(CVector(-walk * static_cast<float>(walked), 0, pan));
    placeOnRing(node, trueRadius * 1.05f);
    updateNodeMatrix(node);
    pan -= j == 4 ? 360.0f - 11 * shorter : shorter;
  }
}

// A closed ring at its true steps and lens, then the same ring with a lens 5% too long
// whose missing angle one seam took up: the closing pass leaves the first alone and
// gives the second back its steps and lens, unless no trial of the seam scores at all.
TEST_F(ClosingPass, GivesTheAbsorbingSeamItsAngleAndTheRingItsLens) {
  ASSERT_TRUE(ring->ok());
  CQXRmain& main = qxrMain();
  layOut(main, 30.0f, trueRadius);
  const std::vector<float> before = ring->pans();
  EXPECT_EQ(closeRing(main), 0);
  EXPECT_EQ(ring->pans(), before);

  layOutAbsorbed(main, trueRadius, 0.0f);
  const float absorbedRadius = ringRadius(main);
  const std::vector<float> absorbed = ring->pans();

  // Without a texture on one side of that seam no trial scores: the ring stays as it was.
  CMtl& material = ring->table().SlotRecords<CMtl>(kSlotMaterials)[5];
  material.SetBitsPerPixel(8);
  EXPECT_GT(closeRing(main), 0);
  EXPECT_EQ(ring->pans(), absorbed);
  EXPECT_EQ(ringRadius(main), absorbedRadius);
  material.SetBitsPerPixel(24);

  const int scores = closeRing(main);
  EXPECT_GT(scores, 0);
  EXPECT_LE(scores, 200);
  const std::vector<float> after = ring->pans();
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(panStep(after, i), 30.0f, 0.3f) << "step after image " << i;
  EXPECT_NEAR(ringRadius(main) / trueRadius, 1.0f, 0.01f);
}

// The lap's tilts walked 0.8 degrees from image to image, so the seam that took up the
// missing angle also joins images 8.8 degrees apart in tilt: the closing pass spreads
// that difference over the ring before it looks for the seam's angle.
TEST_F(ClosingPass, LevelsATiltWalkBeforeItFindsTheSeam) {
  ASSERT_TRUE(ring->ok());
  CQXRmain& main = qxrMain();
  layOutAbsorbed(main, trueRadius, 0.8f);
  EXPECT_GT(closeRing(main), 0);
  const std::vector<float> after = ring->pans();
  for (int j = 0; j < 12; ++j) {
    EXPECT_NEAR(tiltOf(main, j), tiltOf(main, j + 1), 0.01f) << "tilts across the seam after image " << j;
    EXPECT_NEAR(panStep(after, static_cast<size_t>(j)), 30.0f, 0.3f) << "step after image " << j;
  }
  EXPECT_NEAR(ringRadius(main) / trueRadius, 1.0f, 0.01f);
}

// One image that is not a whole panorama, in a spherical set or in batch mode (the two
// ways it passes the images-ready check), is stitched like any set: the search starts at
// image index 1 in state 1 and ends with the finishing messages.
class OneImage : public ::testing::TestWithParam<bool> {};

TEST_P(OneImage, IsStitchedAndFinishes) {
  const bool spherical = GetParam();
  lvtest::TempFolder folder;
  ASSERT_TRUE(generateRing(folder.path(), {"--count", "2", "--width", "96", "--height", "72"}));
  {
    std::ifstream in(folder.path() + "/truth.txt");
    std::string focal, first;
    std::getline(in, focal);
    std::getline(in, first);
    in.close();
    std::ofstream out(folder.path() + "/truth.txt");
    out << focal << "\n" << first << "\n";
  }
  RingFixture ring(folder.path());
  ASSERT_TRUE(ring.ok());
  CQXRmain& main = qxrMain();
  ASSERT_EQ(main.imageCount(), 1);
  if (spherical)
    pano().spherical = 1;
  else
    pano().batch = 1;
  RecordingStream recorder;
  ASSERT_EQ(ring.bus().addStream("REC", &recorder, "REC"), 0);
  ASSERT_EQ(OnStitching(main), 0);
  EXPECT_EQ(main.state, kStateStitching);
  EXPECT_EQ(stitchRun().current, 1);
  EXPECT_EQ(stitchRun().autoState, kAutoSetUp);
  int cycles = 0;
  while (main.state == kStateStitching && cycles < 20000) {
    main.handleCycle();
    ++cycles;
  }
  EXPECT_LT(cycles, 20000);
  EXPECT_TRUE(std::isfinite(ringRadius(main)));
  // The finishing messages would go on to the preview: they go to the recorder alone.
  ring.bus().deleteStream(&main);
  while (ring.bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  std::vector<std::string> tail;
  for (const RecordedDelivery& d : recorder.deliveries)
    if (d.path == "MAIN.FINISH") tail.push_back(stringPayload(d));
  EXPECT_EQ(tail, std::vector<std::string>{"stitching"});
  ring.bus().deleteStream(&recorder);
}

INSTANTIATE_TEST_SUITE_P(Sets, OneImage, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "spherical" : "batch");
                         });

}  // namespace
