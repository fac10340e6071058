// Opening a set (headers only), measuring it, and rebuilding the list from the scene the
// host attaches.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "panorama/commands.h"
#include "panorama/imagedlg_choose.h"
#include "panorama/imageset.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/paths.h"
#include "panorama/qxrmain.h"
#include "panorama/scenebuilder.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "scene/dsktbl.h"

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

void fillFisheye(PanoImage& image) {
  const PanoModule& m = pano();
  if (!m.fisheye || image.fisheyeRadius != 0 || image.width == 0 || image.height == 0) return;
  image.fisheyeX = image.width / 2 + static_cast<int32_t>(m.fisheyeOffsetX);
  image.fisheyeY = image.height / 2 + static_cast<int32_t>(m.fisheyeOffsetY);
  image.fisheyeRadius = static_cast<int32_t>(
      std::sqrt(static_cast<double>(image.width) * image.width + static_cast<double>(image.height) * image.height) / 2);
}

// The farthest an image node may lie from the ring's centre, in sides of the largest
// image: at 1000 sides an image spans less than 0.06 degrees, which no lens gives. A
// scene's positions come from its file; far beyond this the stitcher's search steps
// shrink towards nothing and one scan runs for minutes inside one idle cycle.
constexpr double kMaxRingRadiusInSides = 1000.0;

bool imagesWithinRing(const CDskTbl& table, const PanoImageList& list) {
  const NodeTransform* transforms = table.SlotRecords<NodeTransform>(kSlotTransforms);
  const int64_t count = table.SlotCount(kSlotTransforms);
  const double side = std::max(1.0f, std::max(pano().maxWidth, pano().maxHeight));
  for (const PanoImage& image : list) {
    if (!transforms || image.node < 0 || image.node >= count) continue;
    const CVector p = transforms[image.node].basePosition();
    const double radius = std::sqrt(double{p.x} * p.x + double{p.y} * p.y + double{p.z} * p.z);
    if (!std::isfinite(radius) || radius > kMaxRingRadiusInSides * side) return false;
  }
  return true;
}

// The set name of an opened list: the single file, or "first#count.ext".
std::string setNameOf(const CQXRmain& main) {
  char text[1024];
  const PanoImage& first = main.images[0];
  if (main.imageCount() < 2)
    std::snprintf(text, sizeof text, "%s%s%s", main.setFolder.c_str(), first.name.c_str(), main.setExtension.c_str());
  else
    std::snprintf(text, sizeof text, "%s%s#%d%s", main.setFolder.c_str(), first.name.c_str(), main.imageCount(),
                  main.setExtension.c_str());
  return text;
}

// Tells the host the set's files and options, which it keeps as the set's
// "Recent File Data"; a message with an empty path ends the list.
void registerSet(CQXRmain& main) {
  const PanoModule& m = pano();
  main.sendPath(":FILE.REGISTER");
  main.sendString(main.setName.c_str());
  if (m.rotation) main.sendStringf("rotate=%d", m.rotation * 90);
  if (m.reverse) main.sendStringf("reverse=%d", m.reverse);
  if (m.fisheye) main.sendStringf("fisheye=%d", m.fisheye);
  if (!m.singlePanorama) {
    const int32_t n = main.imageCount();
    for (int32_t k = 0; k < n; ++k) {
      const PanoImage& image = main.images[static_cast<size_t>(m.reverse ? n - 1 - k : k)];
      main.sendString(escapeListItem(pathTitle(image.file) + main.setExtension).c_str());
    }
  }
  main.sendPath("");
  main.writeInt(0);
}

}  // namespace

bool isImageSetName(const std::string& path) {
  std::string ext = fileExt(path);
  if (ext == ".JPEG" || ext == ".TIFF") return true;
  return std::strstr(kImageExtensions, ext.c_str()) != nullptr;
}

int measureImages(CQXRmain& main, PanoImageList& list) {
  if (list.empty()) return static_cast<int>(BUS_MALFORMED);
  int32_t minW = INT32_MAX, maxW = 0, minH = INT32_MAX, maxH = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    PanoImage& image = list[i];
    char label[32];
    std::snprintf(label, sizeof label, "Image %02d", static_cast<int>(i + 1));
    image.label = label;
    if (image.file.empty()) {
      auto it = main.materialMap.find(image.name);
      if (it != main.materialMap.end()) image.file = it->second;
    }
    minW = std::min(minW, image.width);
    maxW = std::max(maxW, image.width);
    minH = std::min(minH, image.height);
    maxH = std::max(maxH, image.height);
  }
  if (static_cast<int64_t>(maxW) > 10 * static_cast<int64_t>(minW) ||
      static_cast<int64_t>(maxH) > 10 * static_cast<int64_t>(minH))
    return static_cast<int>(BUS_MALFORMED);
  PanoModule& m = pano();
  m.maxWidth = static_cast<float>(maxW);
  m.maxHeight = static_cast<float>(maxH);
  m.referenceSide = std::max(m.maxWidth, m.maxHeight);
  m.focal = static_cast<float>(m.referenceSide / std::tan(kLensFieldOfView / 2 * kDegrees));
  m.band = static_cast<int32_t>(m.maxWidth * 0.1f);
  int32_t level = m.referenceSide >= 64 ? static_cast<int32_t>(std::log2(m.referenceSide)) - 5 : 0;
  int32_t second = level >= 4 ? level - 3 : 0;
  m.levels[0] = level;
  m.levels[1] = second;
  m.levels[2] = (level + second) / 2;
  return 0;
}

int openImages(CQXRmain& main, PanoImageList& list) {
  PanoModule& m = pano();
  for (size_t i = 0; i < list.size(); ++i) {
    PanoImage& image = list[i];
    traceLog("%d. Load image %s\n", static_cast<int>(i), image.file.c_str());
    CImage header;
    if (!header.LoadInfo(image.file)) {
      // A file that is there but is no image this program reads (empty, text, another
      // format) is not reported as missing.
      showMessage(static_cast<int32_t>(BUS_EMPTY_COMPONENT), "ERROR",
                  fileExists(image.file) ? "Can't read file %s: it is not an image that can be loaded"
                                         : "Can't find file %s",
                  image.file.c_str());
      list.clear();
      return static_cast<int>(BUS_EMPTY_COMPONENT);
    }
    image.width = header.width;
    image.height = header.height;
    if (m.rotation & 1) std::swap(image.width, image.height);
    image.node = static_cast<int32_t>(i) + 3;
    fillFisheye(image);
  }
  int result = measureImages(main, list);
  if (result != 0) return result;
  main.close();
  main.images = std::move(list);
  list.clear();
  main.setFolder = pathFolder(main.images[0].file);
  main.setExtension = pathExt(main.images[0].file);
  main.setName = setNameOf(main);
  clearTempFolder();
  result = buildScene(main, nullptr, 0);
  main.state = kStateEditing;
  return result;
}

int rebuildFromScene(CQXRmain& main, uint32_t tableHandle) {
  PanoModule& m = pano();
  CDskTbl* table = lv::resolveHandle<CDskTbl>(tableHandle, LV_HANDLE_SCENE_TABLE);
  if (!table) return static_cast<int>(BUS_NOTHING);
  if (lv::appProfile().getProfileInt(kSettingsSection, "Background", 1) != 0) {
    main.sendPath(":DATA.MATERIAL.BGND.MAP");
    main.sendStringf("%s%s", programFolder().c_str(), kBackgroundImageFile);
  }
  const bool temporary = pathTitle(main.setName).rfind("$$$", 0) == 0;
  const bool project = lv::toUpper(pathExt(main.setName)) == ".QXP";
  if (!main.setName.empty() && !temporary) registerSet(main);

  // The scene of the module's own rebuild (a deleted or moved image) is the same set:
  // its hotspots stay. Any other scene brings its own, or none.
  PanoLinkList links;
  if (takeOwnSceneMark()) links = std::move(main.links);
  main.close();
  main.links = std::move(links);
  m.tableHandle = tableHandle;
  if (camera* current = currentCamera(table)) m.cameraFov = current->fov();
  if (!project && !isImageSetName(main.setName)) return static_cast<int>(BUS_NOTHING);

  freeSinglePanorama();
  const int32_t nodes = static_cast<int32_t>(table->SlotCount(kSlotNodes));
  const int32_t materials = static_cast<int32_t>(table->SlotCount(kSlotMaterials));
  const CMtl* records = table->SlotRecords<CMtl>(kSlotMaterials);
  if (materials <= 1 || !records || nodes - 3 < materials - 1 || (nodes - 3 != materials - 1 && materials != 2))
    return static_cast<int>(BUS_NOTHING);
  const int32_t count = nodes - 3;
  PanoImageList list(static_cast<size_t>(count));

  // One image material that holds a whole panorama: its texture becomes the single
  // panorama, lent by the scene without a copy.
  int32_t panoramaWidth = 0, panoramaHeight = 0;
  if (materials == 2 && records[0].pixels() != kNone && records[0].bitsPerPixel() == 24) {
    const CMtl& material = records[0];
    if (isWholePanorama(material.width(), material.height())) {
      uint8_t* pixels = table->Block(material.pixels());
      if (pixels) {
        auto* image = new CImage;
        image->bytesPerPixel = 3;
        image->width = material.width();
        image->height = material.height();
        image->pixels = pixels;
        m.singlePanorama = image;
        m.spherical = std::abs(image->width - 2 * image->height) < 2 ? 1 : 0;
        panoramaWidth = image->width;
        panoramaHeight = image->height;
        if (m.rotation & 1) std::swap(panoramaWidth, panoramaHeight);
      }
    }
  }
  for (int32_t j = 0; j < count; ++j) {
    PanoImage& image = list[static_cast<size_t>(j)];
    image.node = j + 3;
    const CMtl& material = records[std::min(j, materials - 2)];
    image.name = material.name();
    if (m.singlePanorama) {
      const int32_t strip = panoramaWidth / count;
      image.width = j == count - 1 ? panoramaWidth - strip * (count - 1) : strip;
      image.height = panoramaHeight;
    } else {
      image.width = material.width();
      image.height = material.height();
    }
  }
  // The host's importer reads the images' pixels; one that it could not decode (a file
  // cut short, say) would be stitched as a grey block.
  if (!temporary && !project) {
    for (int32_t j = 0; j < std::min(count, materials - 1); ++j) {
      // A texture that does not load leaves its material without the map flag (and with
      // a shading ramp in place of the pixels).
      const CMtl& material = records[j];
      if ((material.flags() & kMtlMap) && material.pixels() != kNone && table->Block(material.pixels())) continue;
      auto file = main.materialMap.find(records[j].name());
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Can't load image %s",
                  file != main.materialMap.end() ? file->second.c_str() : records[j].name().c_str());
      m.fisheye = 0;
      return static_cast<int>(BUS_MALFORMED);
    }
  }
  int result = measureImages(main, list);
  if (m.singlePanorama) {
    m.maxWidth = static_cast<float>(panoramaWidth);
    m.maxHeight = static_cast<float>(panoramaHeight);
  }
  if (!imagesWithinRing(*table, list)) {
    traceLog("rebuildFromScene: an image node lies beyond any ring, the images are not taken\n");
    main.showStatus("Can't load images %s", main.setName.c_str());
    list.clear();
    result = static_cast<int>(BUS_NOTHING);
  }
  main.images = std::move(list);
  if (!temporary && !project) {
    main.sendPath(":MAIN.FINISH");
    main.sendString("loading");
  }
  m.fisheye = 0;
  return result;
}

// A set is chosen in the image dialog; a set named on the command line, by
// ":MAIN.FILE.LOAD" or by the profile's last set opens without it.
int OnFileNew(CQXRmain& main) { return chooseImageSet(main); }
