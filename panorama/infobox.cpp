// The "Panorama Info" box.
#include "panorama/infobox.h"

#include <algorithm>
#include <cmath>

#include "filelib/image.h"
#include "panorama/imagedlg_info.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/scenebuilder.h"
#include "platform/clocale.h"
#include "scene/dsktbl.h"

namespace {

constexpr double kInfoDegToRad = 0.017453292222222222;

// The panorama height the outputs will have, in pixels, before its limit.
double outputHeight(const PanoSettings& s, float maxHeight) {
  // maximumZoom is a percentage added to full size, so 20 gives a factor of 1.2.
  const double zoom = 1 + s.maximumZoom * 0.01;
  // The order of these tests matters: savePanel counts only with format 0, and without it format 0
  // falls through to the last line.
  if (s.saveFormat == 0 && s.savePanel) return zoom * s.imageScale * 210 * 0.01;
  if (s.saveFormat == 3) return s.imageScale * maxHeight * 0.01;
  if (s.saveFormat == 2) return s.outputHeight * 1.1;
  return zoom * s.imageScale * s.outputHeight * 0.01;
}

// Clamps before the cast because converting an out-of-range double to int32_t is undefined. NaN
// and infinity become 0, and -3.7 becomes -3.
int32_t truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

std::string panoramaInfoText(const PanoramaInfoFacts& f, const PanoSettings& s) {
  lv::CLocaleScope c;
  const float big = std::max(f.maxWidth, f.maxHeight);
  const float small = std::min(f.maxWidth, f.maxHeight);
  // Without sizes nothing can be divided by them.
  if (!f.usable || f.imageCount < 1 || big <= 0 || f.maxHeight <= 0) return infoLine("%s", kNoPanoramaImages);
  // A distance of 2000 with a side of 1000 gives 35.
  const double focal = 17.5 * f.distance / (f.singlePanorama ? f.maxHeight : big);
  // Length of the covered arc at half the node distance: 2000 and 360 degrees give about 6283.
  const double arc = f.distance * f.coveredAngle * kInfoDegToRad * 0.5;
  const int32_t v = truncated(outputHeight(s, f.maxHeight));
  // Scales the arc to the output height but never beyond the source pixels. With arc 6283 and
  // maxHeight 1000, v = 500 shows 3141x500, while v = 2000 shows 6283x1000.
  const int32_t shownWidth = std::min(truncated(v * arc / f.maxHeight), truncated(arc));
  const int32_t shownHeight = std::min(v, truncated(f.maxHeight));
  std::string text = infoLine("Images number      \t:  %d", f.singlePanorama ? 1 : f.imageCount);
  if (f.singlePanorama)
    text += infoLine("Images resolution  \t:  %dx%d", f.fileWidth, f.fileHeight);
  else
    text += infoLine("Images resolution  \t:  %dx%d", truncated(big), truncated(small));
  text += infoLine("Panorama resolution  \t:  %dx%d", shownWidth, shownHeight);
  text += infoLine("Focal length detected\t:  %0.0fmm", focal);
  text += infoLine("Panoramic range    \t:  %0.0f", static_cast<double>(f.coveredAngle));
  if (f.exif) text += exifInfoLines(f.exif);
  return text;
}

int OnInfo(CQXRmain& main) {
  PanoramaInfoFacts facts;
  CDskTbl* table = sceneTable();
  facts.usable = !main.images.empty() && sceneHasNodes() && table && table->SlotPresent(kSlotTransforms);
  // Declared outside the block because facts.exif points to this header's data, which
  // panoramaInfoText still reads below.
  CImage header;
  if (facts.usable) {
    PanoModule& m = pano();
    facts.imageCount = main.imageCount();
    facts.singlePanorama = m.singlePanorama != nullptr;
    facts.maxWidth = m.maxWidth;
    facts.maxHeight = m.maxHeight;
    // The image nodes' positions are the transforms' bases, which every move of an image
    // writes at once (the scene messages set base and value together): there is no
    // pending geometry to bring up to date before they are read.
    const NodeTransform* transforms = table->SlotRecords<NodeTransform>(kSlotTransforms);
    // An index outside the transforms leaves distance at 0, so the focal length and the panorama
    // width are shown as 0.
    const int32_t node = main.images[0].node;
    if (transforms && node >= 0 && static_cast<uint32_t>(node) < table->SlotCount(kSlotTransforms))
      facts.distance = transforms[node].basePosition().Length();
    facts.coveredAngle = ringClosed(main) ? 360.0f : panRange(main);
    // A single panorama's list entries are only strips of it, so the file is taken from the set
    // name. If it can't be read, its size stays 0x0 and the camera lines are left out.
    const std::string file = facts.singlePanorama ? main.setName : main.images[0].file;
    if (header.LoadInfo(file)) {
      facts.fileWidth = header.width;
      facts.fileHeight = header.height;
      facts.exif = header.extra;
    }
  }
  const std::string text = panoramaInfoText(facts, panoSettings());
  // Passed as an argument, not as the format, so a percent sign in the camera data prints as it
  // is.
  return showMessage(0, "Panorama Info", "%s", text.c_str());
}
