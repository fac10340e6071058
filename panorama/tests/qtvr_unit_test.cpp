#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "panorama/qtvrangles.h"
#include "panorama/qtvrpano.h"
#include "platform/quicktime/qterrors.h"
#include "platform/tests/testutil.h"

namespace {

TEST(QtvrQuality, PercentMapsOntoTheCodecScaleByItsSquare) {
  struct Case {
    int32_t percent;
    uint32_t codec;
  };
  for (Case c : {Case{75, 575}, Case{10, 10}, Case{3, 1}, Case{100, 1023}, Case{0, 1}, Case{101, 1023}, Case{50, 255},
                 // Past 100 is the best quality, below 0 the worst, however far.
                 Case{3037001, 1023}, Case{INT32_MAX, 1023}, Case{-50, 1}, Case{-3037001, 1}, Case{INT32_MIN, 1}})
    EXPECT_EQ(vrCodecQuality(c.percent), c.codec) << c.percent;
}

TEST(QtvrAngles, CylinderLimitsFromTileSizeAngleAndZoom) {
  struct Case {
    int32_t width, height;
    double angle, zoom;
    CylinderAngles expected;
  };
  const Case cases[] = {
      {512, 384, 360, 2, {360, 34, 19, 30}},
      {512, 384, 180, 2, {180, 19, 9, 17}},
      {512, 384, 360, 1, {360, 34, 34, 30}},   // no zoom: the smallest view is the whole height
      {512, 384, 360, 0, {360, 34, 34, 30}},   // a zoom factor that is not positive: likewise
      {2000, 100, 360, 2, {360, 84, 79, 75}},  // flat tiles: steep tilt
      {512, 0, 360, 2, {0, 0, 0, 0}},
      {512, 384, std::nan(""), 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CylinderAngles a = cylinderAngles(c.width, c.height, c.angle, c.zoom);
    EXPECT_EQ(std::vector<int32_t>({a.pan, a.maxTilt, a.minHalfFov, a.defaultHalfFov}),
              std::vector<int32_t>({c.expected.pan, c.expected.maxTilt, c.expected.minHalfFov, c.expected.defaultHalfFov}))
        << c.width << "x" << c.height << " " << c.angle << " " << c.zoom;
  }
}

class QtvrWriter : public ::testing::Test {
 protected:
  QtvrWriter() : pixels_(48 * 60 * 3, 128), index_(48 * 60, 0) {
    params_.pixels = pixels_.data();
    params_.width = 48;
    params_.height = 60;
    params_.viewWidth = 320;
    params_.viewHeight = 240;
    params_.quality = 75;
    params_.coveredAngle = 360;
    params_.zoomFactor = 2;
  }
  int32_t write(const std::string& name) {
    path_ = folder_.file(name);
    params_.moviePath = path_.c_str();
    return VRPano_MakePano(params_);
  }
  void withHotspots(std::vector<VRPanoHotSpot> table) {
    table_ = std::move(table);
    table_.push_back(VRPanoHotSpot{});
    params_.hotspotImage = index_.data();
    params_.hotspots = table_.data();
  }
  bool written() const { return std::filesystem::exists(path_); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename());
    return names;
  }

  lvtest::TempFolder folder_;
  std::vector<uint8_t> pixels_, index_;
  std::vector<VRPanoHotSpot> table_;
  VRPanoParams params_{};
  std::string path_;
};

TEST_F(QtvrWriter, ANullPathWritesNothingAndSucceeds) {
  params_.moviePath = nullptr;
  EXPECT_EQ(VRPano_MakePano(params_), 0);
  EXPECT_TRUE(files().empty());
}

TEST_F(QtvrWriter, FailuresGiveTheirOwnCodesAndWriteNothing) {
  params_.moviePath = "";
  EXPECT_EQ(VRPano_MakePano(params_), qt::paramErr);
  EXPECT_EQ(write("none/x.mov"), qt::dirNFErr);
  params_.height = 5;  // fewer rows than tiles
  EXPECT_EQ(write("short.mov"), qt::paramErr);
  params_.height = 60;
  params_.pixels = nullptr;
  EXPECT_EQ(write("nopixels.mov"), qt::paramErr);
  params_.pixels = pixels_.data();
  VRPanoHotSpot twice{};
  twice.id = 4;
  withHotspots({twice, twice});
  EXPECT_EQ(write("twice.mov"), qt::duplicateAtomId);
  EXPECT_TRUE(files().empty());
}

TEST_F(QtvrWriter, NamesAndUrlsFillingTheirWholeFieldsAreReadWithinThem) {
  VRPanoHotSpot full;
  full.id = 1;
  std::memset(full.name, 'n', sizeof full.name);  // no terminator in either field
  std::memset(full.url, 'u', sizeof full.url);
  withHotspots({full});
  index_[0] = 1;
  ASSERT_EQ(write("full.mov"), 0);
  std::string movie = lvtest::readFile(path_);
  EXPECT_NE(movie.find(std::string(256, 'n') + '\0'), std::string::npos);  // the name atom ends with its zero
  EXPECT_NE(movie.find(std::string(256, 'u')), std::string::npos);
  EXPECT_EQ(movie.find(std::string(257, 'u')), std::string::npos);
  EXPECT_EQ(files(), std::vector<std::string>{"full.mov"});
}

TEST_F(QtvrWriter, ACubeCarriesItsCubicView) {
  params_.cubic = 1;
  params_.width = 10;  // six 10 x 10 faces: blocks of the hotspot codec reach past every edge
  params_.height = 60;
  withHotspots({VRPanoHotSpot{}});
  ASSERT_EQ(write("cube.mov"), 0);
  std::string movie = lvtest::readFile(path_);
  EXPECT_EQ(movie.substr(4, 4), "moov");
  EXPECT_NE(movie.find("cuvw"), std::string::npos);
  EXPECT_NE(movie.find("cube"), std::string::npos);
}

}  // namespace
