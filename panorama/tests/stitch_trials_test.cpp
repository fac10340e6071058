// The search's whole trial sequence on a small closed ring, pinned: every status line it
// shows outside batch mode (one per trial, with the image, its angle, tilt and seam
// score; one per lens correction) and where the camera and the ring end. A changed
// constant of the search (a scan threshold, a step, the spread factor, the camera's
// share of a tilt) changes the sequence.
//
// LV_UPDATE_GOLDEN=1 writes the expected file anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/recordingstream.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "panorama/tests/stitchring.h"
#include "platform/tests/testutil.h"
#include "scene/dsktbl.h"

namespace {

std::string expectedPath() {
  const char* source = std::getenv("LV_SOURCE_DIR");
  return std::string(source && *source ? source : ".") + "/panorama/tests/stitch_trials_expected.txt";
}

std::string stringPayload(const RecordedDelivery& d) {
  if (d.payload.empty()) return "";
  return std::string(reinterpret_cast<const char*>(d.payload.data()) + 1, d.payload[0]);
}

TEST(SearchTrials, FollowTheRecordedSequence) {
  lvtest::TempFolder folder;
  ASSERT_TRUE(generateRing(folder.path(), {"--count", "8", "--width", "64", "--height", "48", "--pan-jitter", "2",
                                           "--tilt-jitter", "1", "--seed", "8"}));
  RingFixture ring(folder.path());
  ASSERT_TRUE(ring.ok());
  RecordingStream recorder;
  ASSERT_EQ(ring.bus().addStream("REC", &recorder, "REC"), 0);
  ASSERT_GT(ring.stitch(), 0);
  const CVector cameraAngles = cameraNode()->baseRotation();
  char end[160];
  std::snprintf(end, sizeof end, "end: camera tilt %.3f pan %.3f fov %.3f, ring radius %.3f\n",
                static_cast<double>(cameraAngles.x), static_cast<double>(cameraAngles.z),
                static_cast<double>(currentCamera()->fov()), static_cast<double>(ringRadius(qxrMain())));
  // The finishing messages would go on to the preview: they go to the recorder alone.
  ring.bus().deleteStream(&qxrMain());
  while (ring.bus().handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  std::ostringstream got;
  for (const RecordedDelivery& d : recorder.deliveries)
    if (d.path == "MAIN.SHOW.STATUS") got << stringPayload(d) << "\n";
  got << end;
  ring.bus().deleteStream(&recorder);

  if (std::getenv("LV_UPDATE_GOLDEN")) {
    std::ofstream(expectedPath()) << got.str();
    GTEST_SKIP() << "wrote " << expectedPath();
  }
  std::ifstream in(expectedPath());
  ASSERT_TRUE(in) << expectedPath();
  std::vector<std::string> expected, actual;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  std::istringstream lines(got.str());
  for (std::string line; std::getline(lines, line);) actual.push_back(line);
  ASSERT_EQ(actual.size(), expected.size()) << "the search took another number of trials";
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

}  // namespace
