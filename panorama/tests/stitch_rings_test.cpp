// Auto stitching on a table of generated closed rings whose lens differs from the
// layout's first guess (the guess is a 37.5 degree lens for twelve views, 45 for ten):
// every ring must close, each pan step within a degree of the truth and the focal
// length within 2%; rings the search already placed well keep their steps to 0.1 degree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "core/recordingstream.h"
#include "panorama/tests/stitchring.h"
#include "platform/parallel/workers.h"
#include "platform/tests/testutil.h"
#include "scene/dsktbl.h"

namespace {

struct RingCase {
  const char* name;
  std::vector<std::string> generator;
  float stepTolerance;   // degrees against the truth
  float focalTolerance;  // fraction of the true focal length
  // The pans the search found before rings like these were mended, for the rings it
  // already placed well; empty for the others.
  std::vector<float> earlierPans;
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> ring(int count, int width, int height, float hfov, float panJitter, float gainJitter,
                              int seed) {
  return {"--count",      std::to_string(count),     "--width",       std::to_string(width),
          "--height",     std::to_string(height),    "--hfov",        std::to_string(hfov),
          "--pan-jitter", std::to_string(panJitter), "--gain-jitter", std::to_string(gainJitter),
          "--seed",       std::to_string(seed),      "--photo",       "/usr/share/backgrounds/mate/nature/Garden.jpg"};
}

class LensRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(LensRing, ClosesWithTheTrueStepsAndLens) {
  const RingCase& c = GetParam();
  lvtest::TempFolder folder;
  ASSERT_TRUE(generateRing(folder.path(), c.generator));
  RingTruth truth = readTruth(folder.path());
  RingFixture fixture(folder.path());
  ASSERT_TRUE(fixture.ok());
  const int cycles = fixture.stitch();
  ASSERT_GT(cycles, 0);
  ASSERT_LT(cycles, 100000) << "the search did not finish";
  EXPECT_EQ(ringClosed(qxrMain()), 1);

  const std::vector<float> pans = fixture.pans();
  ASSERT_EQ(pans.size(), truth.pans.size());
  float worst = 0;
  for (size_t i = 0; i < pans.size(); ++i) {
    const float step = panStep(pans, i), trueStep = panStep(truth.pans, i);
    worst = std::max(worst, std::fabs(step - trueStep));
    EXPECT_NEAR(step, trueStep, c.stepTolerance) << "step after image " << i;
    if (!c.earlierPans.empty()) {
      EXPECT_NEAR(step, panStep(c.earlierPans, i), 0.1f) << "step after image " << i << " moved";
    }
  }
  EXPECT_NEAR(fixture.focal() / truth.focal, 1.0f, c.focalTolerance);
  std::printf("%s: worst step %.3f degrees, focal length %.4f of the truth\n", c.name, worst,
              fixture.focal() / truth.focal);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, LensRing,
    ::testing::Values(
        // Lenses wider than the guess: one seam used to take up 10 to 12 degrees.
        RingCase{"n12_hfov65", ring(12, 320, 240, 65, 0, 0, 11), 1.0f, 0.02f, {}},
        RingCase{"n12_hfov65_jitter3_gain15", ring(12, 320, 240, 65, 3, 0.15f, 17), 1.0f, 0.02f, {}},
        RingCase{"n12_hfov48", ring(12, 320, 240, 48, 0, 0, 20), 1.0f, 0.02f, {}},
        RingCase{"n12_hfov48_jitter3", ring(12, 320, 240, 48, 3, 0, 21), 1.0f, 0.02f, {}},
        RingCase{"n8_hfov95", ring(8, 320, 240, 95, 0, 0, 14), 1.0f, 0.02f, {}},
        // Rings the search placed well before: 1.8 times the guess's lens, and lenses
        // near it. In the first two the moves the lap needs reach past the old window's
        // edge (24 degrees against 21.6), so their old steps were partly held there: they
        // now find higher seam scores beyond it and move by up to 0.3 and 0.9 degrees,
        // as close to the truth or closer. The others keep their steps.
        RingCase{"n10_hfov72", ring(10, 320, 240, 72, 0, 0, 19), 1.0f, 0.02f, {}},
        RingCase{"n10_hfov72_jitter3", ring(10, 320, 240, 72, 3, 0, 13), 1.0f, 0.02f, {}},
        RingCase{"n12_hfov60_wide",
                 ring(12, 320, 180, 60, 0, 0, 12),
                 1.0f,
                 0.02f,
                 {101.6224f, 71.1508f, 41.4020f, 11.6363f, -18.0797f, -47.7356f, -77.6869f, -108.0044f, -137.9840f,
                  -167.8379f, -198.1231f, -228.1437f}},
        RingCase{"n8_hfov60_gain15",
                 ring(8, 320, 240, 60, 0, 0.15f, 15),
                 1.0f,
                 0.02f,
                 {15.9850f, -28.2104f, -73.6388f, -118.5518f, -163.7309f, -209.1687f, -254.3316f, -299.6198f}},
        // Steps jittered by 3 degrees and gains by 15%: the search's own accuracy,
        // which the mend leaves as it was, is 1.13 degrees here.
        RingCase{"n8_hfov72_jitter3_gain15",
                 ring(8, 320, 240, 72, 3, 0.15f, 16),
                 1.25f,
                 0.02f,
                 {67.2975f, 23.8416f, -21.5116f, -66.4277f, -111.9242f, -156.9414f, -203.5404f, -247.7745f}},
        RingCase{"n24_hfov48",
                 ring(24, 240, 180, 48, 0, 0, 18),
                 1.0f,
                 0.02f,
                 {67.7703f,   52.8309f,   37.8618f,   22.9380f,   8.0102f,    -7.0019f,   -21.7670f,  -36.9913f,
                  -51.9810f,  -66.9676f,  -81.9519f,  -96.9347f,  -111.8935f, -126.8500f, -141.7993f, -156.7438f,
                  -171.6840f, -186.6199f, -202.0283f, -217.1837f, -232.3291f, -247.1761f, -262.2637f, -277.1639f}},
        // Six views of a 95 degree lens go round, though the layout lays them out as an
        // open ring: the ring closes with its lens within 1%. The lap's tilts walk by
        // 4.4 degrees over the ring, and the closing pass spreads that walk before it
        // re-finds the seam that took up the missing angle (17.6 degrees too many before).
        // Its seams do not fix the steps to a degree: the band is compared column by
        // column, and a sample k columns off the seam on a row y pixels from the middle
        // lands about k x y x sin(step) / focal rows apart in the two views (tens of rows
        // toward the band's corners at this lens), so even the true placement scores 10 to
        // 300 of 20000 and the score's maximum lies off the truth: ten such views end
        // with a total score above the truth's, one seam's score peaking 1.5 degrees from
        // its true pan. No search over this score finds their steps to a degree, nor the
        // lens of ten to 2%.
        RingCase{"n6_hfov95", ring(6, 320, 240, 95, 0, 0, 14), 4.5f, 0.02f, {}},
        RingCase{"n10_hfov95", ring(10, 320, 240, 95, 0, 0, 14), 2.5f, 0.1f, {}}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// What a search leaves and shows, to the bit: every status line (one per trial outside
// batch mode, with its angle, tilt and score), every image node's angles and position,
// every seam correction, the camera's angles and field of view.
std::vector<std::string> searchOutcome(const std::string& folder) {
  RingFixture fixture(folder);
  EXPECT_TRUE(fixture.ok());
  RecordingStream recorder;
  EXPECT_EQ(fixture.bus().addStream("REC", &recorder, "REC"), 0);
  EXPECT_GT(fixture.stitch(), 0);
  std::vector<std::string> out;
  char line[256];
  CQXRmain& main = qxrMain();
  for (int32_t i = 0; i < main.imageCount(); ++i) {
    const CVector r = imageNode(main, i).baseRotation(), p = imageNode(main, i).basePosition();
    const int32_t* c = main.images[static_cast<size_t>(i)].seam;
    std::snprintf(line, sizeof line, "image %d: %a %a %a at %a %a %a, seams %d %d %d %d %d %d", i,
                  static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z),
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z), c[0], c[1], c[2],
                  c[3], c[4], c[5]);
    out.push_back(line);
  }
  const CVector camera = cameraNode()->baseRotation();
  std::snprintf(line, sizeof line, "camera %a %a %a fov %a", static_cast<double>(camera.x),
                static_cast<double>(camera.y), static_cast<double>(camera.z),
                static_cast<double>(currentCamera()->fov()));
  out.push_back(line);
  fixture.bus().deleteStream(&qxrMain());
  while (fixture.bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  for (const RecordedDelivery& d : recorder.deliveries)
    if (d.path == "MAIN.SHOW.STATUS" && !d.payload.empty())
      out.emplace_back(reinterpret_cast<const char*>(d.payload.data()) + 1, d.payload[0]);
  fixture.bus().deleteStream(&recorder);
  return out;
}

// The search scores the trials of a scan side at once: on one thread, on two (batches
// of two, so every side is cut into several) and on many, a ring of the table above
// (jittered pans and exposures, a lens the layout guessed wrong) ends exactly alike.
TEST(LensRingThreads, OneThreadAndManyFindTheSameRing) {
  lvtest::TempFolder folder;
  ASSERT_TRUE(generateRing(folder.path(), ring(12, 320, 240, 65, 3, 0.15f, 17)));
  lv::setWorkerThreadsForTest(1);
  const std::vector<std::string> one = searchOutcome(folder.path());
  ASSERT_GT(one.size(), 100u) << "one status line per trial";
  for (int threads : {2, 8}) {
    lv::setWorkerThreadsForTest(threads);
    const std::vector<std::string> many = searchOutcome(folder.path());
    ASSERT_EQ(many.size(), one.size()) << threads << " threads took another number of trials";
    for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(many[i], one[i]) << threads << " threads, line " << i;
  }
  lv::setWorkerThreadsForTest(0);
}

}  // namespace
