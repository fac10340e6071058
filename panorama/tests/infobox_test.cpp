// "Panorama Info": the lines computed from the set's sizes, the ring and the settings,
// and the one line shown without images or sizes.
#include <gtest/gtest.h>

#include <string>

#include "panorama/infobox.h"

namespace {

std::string lines(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& item : items) text += "   " + item + "  \n";
  return text;
}

PanoramaInfoFacts facts(int32_t count, float width, float height, float distance) {
  PanoramaInfoFacts f;
  f.usable = true;
  f.imageCount = count;
  f.maxWidth = width;
  f.maxHeight = height;
  f.distance = distance;
  f.coveredAngle = 360;
  return f;
}

TEST(PanoramaInfo, LinesOfARing) {
  const PanoramaInfoFacts f = facts(8, 480, 640, 800);
  PanoSettings s;  // format 0 with the panel: (1 + 1) x 75 x 210 x 0.01 = 315
  // arc = 800 x 360 x pi/180 / 2 = 2513.27; width = 315 x 2513.27 / 640 = 1237.0
  EXPECT_EQ(panoramaInfoText(f, s),
            lines({"Images number      \t:  8", "Images resolution  \t:  640x480", "Panorama resolution  \t:  1237x315",
                   "Focal length detected\t:  22mm", "Panoramic range    \t:  360"}));
  // The panorama height by format: 75 x 640 x 0.01 for the plain JPEG page, 250 x 1.1
  // for the script viewer's JPEG, 2 x 75 x 250 x 0.01 for the movie; the width follows
  // from the arc.
  struct Row {
    int32_t format, panel;
    const char* line;
  } rows[] = {{3, 1, "Panorama resolution  \t:  1884x480"},
              {2, 0, "Panorama resolution  \t:  1079x275"},
              {1, 0, "Panorama resolution  \t:  1472x375"}};
  for (const Row& row : rows) {
    s.saveFormat = row.format;
    s.savePanel = row.panel;
    EXPECT_NE(panoramaInfoText(f, s).find(lines({row.line})), std::string::npos) << row.format;
  }
  // A height above the largest image's is limited to it; the width to the arc.
  s.saveFormat = 3;
  s.imageScale = 400;
  EXPECT_NE(panoramaInfoText(f, s).find(lines({"Panorama resolution  \t:  2513x640"})), std::string::npos);
}

TEST(PanoramaInfo, NoImagesOrNoSizesGiveTheOneLine) {
  const std::string none = lines({kNoPanoramaImages});
  PanoramaInfoFacts f;
  EXPECT_EQ(panoramaInfoText(f, PanoSettings()), none);
  f.usable = true;
  f.imageCount = 2;  // images whose sizes were never measured
  EXPECT_EQ(panoramaInfoText(f, PanoSettings()), none);
}

TEST(PanoramaInfo, ASinglePanoramaReportsOneImageAndItsFileSize) {
  PanoramaInfoFacts f = facts(12, 3000, 500, 480);
  f.singlePanorama = true;
  f.fileWidth = 3000;
  f.fileHeight = 500;
  const std::string text = panoramaInfoText(f, PanoSettings());
  EXPECT_NE(text.find("   Images number      \t:  1  \n"), std::string::npos);
  EXPECT_NE(text.find("   Images resolution  \t:  3000x500  \n"), std::string::npos);
  EXPECT_NE(text.find("   Focal length detected\t:  17mm  \n"), std::string::npos);  // 17.5 x 480 / 500
}

}  // namespace
