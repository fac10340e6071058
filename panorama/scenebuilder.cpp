// The image set as a stream of scene messages: to the importer (the scene the host
// shows) or between ":FILE" "SAVE" and ":FILE.CLOSE" (a project file).
#include "panorama/scenebuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "bus.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "panorama/commands.h"
#include "panorama/imageset.h"
#include "panorama/links.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "scene/dsktbl.h"
#include "scene/vecmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToRadians = kPi / 180.0;
constexpr double kToDegrees = 180.0 / kPi;

bool ownSceneSent = false;

// Where each node of the scene sits: position and rotation, per image and for the
// correction node and the camera.
struct Placement {
  CVector position;
  CVector rotation;
};

struct SceneLayout {
  std::vector<Placement> images;
  Placement correction;
  Placement camera;
  float fov = 48.0f;
  float focal = 0;
  bool strips = false;       // the list holds the strips of a single panorama
  int32_t panoramaWidth = 0;  // texture width of the strips
};

int16_t toShort(double v) {
  if (!(v > -32768.0)) return -32768;
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// The first image read whole when it is not loaded yet; a set that is one image wider
// than 1.7 times its height is a single panorama, spherical at twice as wide as high.
int prepare(CQXRmain& main) {
  PanoModule& m = pano();
  freeSinglePanorama();
  PanoImage& first = main.images[0];
  if (!first.image) {
    auto image = std::make_unique<CImage>();
    if (!image->LoadInfo(first.file)) {
      traceLog("Can't get image %s\n", first.file.c_str());
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Can't load image %s", first.file.c_str());
      return static_cast<int>(BUS_MALFORMED);
    }
    if (!image->Load(first.file)) {
      traceLog("Can't load image %s\n", first.file.c_str());
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Can't load image %s", first.file.c_str());
      return static_cast<int>(BUS_MALFORMED);
    }
    first.image = image.release();
  }
  if (main.imageCount() == 1) {
    int32_t w = first.image->width, h = first.image->height;
    if (m.rotation & 1) std::swap(w, h);
    if (isWholePanorama(w, h)) {
      m.singlePanorama = first.image;
      first.image = nullptr;
      m.spherical = std::abs(w - 2 * h) <= 2 ? 1 : 0;
    }
  }
  return 0;
}

// The stream's fields are shorts and bytes: sets they cannot hold are refused whole.
bool fitsTheStream(const CQXRmain& main) {
  if (main.imageCount() > kMaxStreamImages) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Can't show %d images in one panorama (at most %d)",
                main.imageCount(), kMaxStreamImages);
    return false;
  }
  for (const PanoImage& image : main.images) {
    if (image.width + 2 > kMaxStreamSide || image.height > kMaxStreamSide) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Image %s is too large (%d x %d pixels)",
                  image.file.c_str(), image.width, image.height);
      return false;
    }
    if (image.file.size() > 255) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "path too long: %.200s...", image.file.c_str());
      return false;
    }
  }
  return true;
}

// Replaces the list by the strips a whole panorama is cut into.
bool cutIntoStrips(CQXRmain& main, SceneLayout& layout) {
  const PanoModule& m = pano();
  StripLayout strips;
  if (!stripLayout(m.maxWidth, m.maxHeight, strips)) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Can't load image %s", main.images[0].file.c_str());
    return false;
  }
  if (m.maxWidth > kMaxStreamSide) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "Image %s is too large (%d x %d pixels)",
                main.images[0].file.c_str(), static_cast<int>(m.maxWidth), static_cast<int>(m.maxHeight));
    return false;
  }
  const std::string file = main.images[0].file;
  PanoImageList list(static_cast<size_t>(strips.count));
  for (int32_t k = 0; k < strips.count; ++k) {
    PanoImage& strip = list[static_cast<size_t>(k)];
    char label[32];
    std::snprintf(label, sizeof label, "Image %03d", k + 1);
    strip.name = strip.label = label;
    strip.file = file;
    strip.width = k == strips.count - 1 ? strips.lastWidth : strips.width;
    strip.height = static_cast<int32_t>(m.maxHeight);
    strip.node = k + 3;
  }
  main.images = std::move(list);
  layout.strips = true;
  layout.focal = strips.focal;
  layout.panoramaWidth = static_cast<int32_t>(m.maxWidth);
  // The strips follow each other by the strip angle; the narrower last one sits at
  // half its own angle beyond the one before.
  float pan = 0;
  for (int32_t k = 0; k < strips.count; ++k) {
    if (k == strips.count - 1)
      pan -= static_cast<float>(std::atan(strips.lastWidth / strips.focal) * kToDegrees - strips.angle / 2);
    main.images[static_cast<size_t>(k)].pan = pan;
    pan -= strips.angle;
  }
  pano().nominalSpacing = strips.angle;
  return true;
}

// A new ring: image j at pan -j x step on the circle of radius f.
void layOutRing(CQXRmain& main, SceneLayout& layout, bool keep) {
  PanoModule& m = pano();
  if (m.spherical) {
    layout.focal = m.fisheye ? std::sqrt(m.maxWidth * m.maxWidth + m.maxHeight * m.maxHeight) : m.maxHeight;
    main.images[0].pan = 0;
    return;
  }
  RingLayout ring = ringLayout(main.imageCount(), m.maxWidth, m.maxHeight);
  layout.focal = ring.focal;
  if (!keep) m.nominalSpacing = ring.step;
  for (int32_t j = 0; j < main.imageCount(); ++j) main.images[static_cast<size_t>(j)].pan = -ring.step * j;
}

void placeOnRing(const CQXRmain& main, SceneLayout& layout) {
  layout.images.resize(main.images.size());
  for (size_t j = 0; j < main.images.size(); ++j) {
    matrix turn = matrix::Identity();
    turn.SetRotation(0, 0, main.images[j].pan);
    layout.images[j].position = turn.TransformPoint(CVector(0, layout.focal, 0));
    layout.images[j].rotation = CVector(0, 0, main.images[j].pan);
  }
  const PanoModule& m = pano();
  layout.fov = static_cast<float>(
      2 * std::atan(static_cast<double>(m.viewWidth) * m.maxHeight / m.viewHeight / layout.focal) * kToDegrees);
}

// Keeps what the attached scene says about the nodes: positions, rotations, the field
// of view.
void keepSceneValues(CQXRmain& main, SceneLayout& layout) {
  CDskTbl* table = sceneTable();
  if (!table) return;
  NodeTransform* transforms = table->SlotRecords<NodeTransform>(kSlotTransforms);
  const uint32_t count = table->SlotCount(kSlotTransforms);
  if (!transforms) return;
  auto take = [&](uint32_t node, Placement& placement) {
    if (node >= count) return;
    placement.position = transforms[node].basePosition();
    placement.rotation = transforms[node].baseRotation();
  };
  take(1, layout.correction);
  if (camera* current = currentCamera(table)) {
    layout.fov = current->fov();
    take(current->node(), layout.camera);
  }
  for (size_t j = 0; j < main.images.size(); ++j) {
    take(static_cast<uint32_t>(main.images[j].node), layout.images[j]);
    main.images[j].pan = layout.images[j].rotation.z;
  }
}

class SceneWriter {
 public:
  SceneWriter(CQXRmain& main, const SceneLayout& layout) : main_(main), layout_(layout) {}

  void write() {
    writeInfo();
    writeMaterials();
    writeFixedNodes();
    for (size_t j = 0; j < main_.images.size(); ++j) writeImageNode(j);
    for (const PanoLink& link : main_.links) writeLink(link);
  }

 private:
  bool singleMaterial() const { return layout_.strips || pano().spherical; }
  int32_t materialCount() const { return singleMaterial() ? 1 : main_.imageCount(); }

  void writeInfo() {
    main_.sendPath("INFO.MATERIAL");
    main_.writeShort(materialCount());
    for (int32_t j = 0; j < materialCount(); ++j) main_.sendString(main_.images[static_cast<size_t>(j)].label.c_str());
    main_.sendPath("INFO.OBJECT");
    main_.writeShort(main_.imageCount());
    main_.sendPath("INFO.NODE");
    main_.writeShort(3 + main_.imageCount());
    for (const char* fixed : {"NONE", kCorrectionNodeName, kCameraNodeName}) main_.sendString(fixed);
    for (const PanoImage& image : main_.images) main_.sendString(image.label.c_str());
    main_.sendPath("INFO.CAMERA");
    main_.writeShort(1);
    main_.sendString(kCameraNodeName);
  }

  void writeMaterials() {
    const PanoModule& m = pano();
    for (int32_t j = 0; j < materialCount(); ++j) {
      const PanoImage& image = main_.images[static_cast<size_t>(j)];
      main_.sendPathf("MATERIAL.%s", image.label.c_str());
      main_.sendPath("MAPNAME");
      main_.sendString(image.file.c_str());
      main_.sendPath("SELF");
      main_.writeChar(255);
      if (m.rotation != 0) {
        main_.sendPath("ROTATE");
        main_.writeFloat(static_cast<float>(m.rotation * 90));
      }
      if (image.fisheyeRadius != 0 && m.fisheye) {
        main_.sendPath("FISHEYE");
        main_.writeFloat(static_cast<float>(image.fisheyeRadius));
        main_.writeFloat(static_cast<float>(image.fisheyeX));
        main_.writeFloat(static_cast<float>(image.fisheyeY));
        main_.writeFloat(image.fisheye);
      }
      main_.sendPath("..");
    }
  }

  void parent(const char* next) {
    main_.sendPath("PARENT");
    main_.sendString("");
    main_.sendString(next);
    main_.sendString("");
  }

  void vector(const CVector& v) {
    const float values[3] = {v.x, v.y, v.z};
    main_.writeVector(values);
  }

  void writeFixedNodes() {
    main_.sendPath("NODE.NONE");
    parent(kCorrectionNodeName);
    main_.sendPath("..");

    main_.sendPathf("NODE.%s", kCorrectionNodeName);
    main_.sendPath("TYPE");
    main_.sendString("DUMMY");
    parent(kCameraNodeName);
    main_.sendPath("POS");
    vector(layout_.correction.position);
    vector(layout_.correction.rotation);
    main_.sendPath("..");

    main_.sendPathf("NODE.%s", kCameraNodeName);
    main_.sendPath("TYPE");
    main_.sendString("CAMERA");
    parent(main_.images[0].label.c_str());
    main_.sendPath("FOV");
    main_.writeFloat(layout_.fov);
    main_.sendPath("POS");
    vector(layout_.camera.position);
    vector(layout_.camera.rotation);
    main_.sendPath("..");
  }

  bool sphereGeometry(const PanoImage& image) const {
    return pano().spherical || (pano().fisheye && image.fisheyeRadius > 0);
  }

  void writeImageNode(size_t j) {
    const PanoImage& image = main_.images[j];
    main_.sendPathf("NODE.%s", image.label.c_str());
    main_.sendPath("TYPE");
    main_.sendString("OBJECT");
    if (j + 1 < main_.images.size()) parent(main_.images[j + 1].label.c_str());
    main_.sendPath("LMAT");
    const matrix identity = matrix::Identity();
    main_.bus->writeBytes(&identity, sizeof identity);
    main_.sendPath("POS");
    vector(layout_.images[j].position);
    vector(layout_.images[j].rotation);
    vector(CVector(1, 1, 1));
    const int material = singleMaterial() ? 0 : static_cast<int>(j);
    if (sphereGeometry(image))
      writeSphere(image, material);
    else
      writeQuad(j, material);
    main_.sendPath("..");
  }

  void writeQuad(size_t j, int material) {
    const PanoImage& image = main_.images[j];
    main_.sendPath("FLINK");
    main_.writeInt(2);
    main_.writeChar(material);
    for (int corner : {0, 2, 1, 1, 2, 3}) main_.writeChar(corner);
    const int w = image.width + (layout_.strips ? 2 : 0);
    const int h = image.height;
    main_.sendPath("SVERT");
    main_.writeInt(4);
    main_.writeFloat(1.0f);
    const int corners[4][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    for (const auto& c : corners) {
      main_.writeShort(c[0]);
      main_.writeShort(0);
      main_.writeShort(c[1]);
    }
    main_.sendPath("SUV");
    main_.writeInt(4);
    if (layout_.strips) {
      const int W = layout_.panoramaWidth;
      main_.writeFloat(1.0f / static_cast<float>(W));
      int x = 0;
      for (size_t k = 0; k < j; ++k) x += main_.images[k].width;
      const int uv[4][2] = {{x - 1, W}, {x - 1, 0}, {x + image.width + 1, W}, {x + image.width + 1, 0}};
      for (const auto& c : uv) {
        main_.writeShort(c[0]);
        main_.writeShort(c[1]);
      }
    } else {
      main_.writeFloat(1.0f);
      const int uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
      for (const auto& c : uv) {
        main_.writeShort(c[0]);
        main_.writeShort(c[1]);
      }
    }
  }

  void writeSphere(const PanoImage& image, int material) {
    const PanoModule& m = pano();
    const int columns = std::max(1, image.height > 0 ? image.width * 64 / image.height : 1);
    const int faces = columns * 2 * kSphereRows;
    main_.sendPath("FLINK");
    main_.writeInt(faces);
    main_.writeChar(material);
    for (int r = 0; r < kSphereRows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int b = r * (columns + 1) + c;
        for (int index : {b, b + 1, b + columns + 1, b + columns + 1, b + 1, b + columns + 2}) {
          if (faces < 256)
            main_.writeChar(index);
          else
            main_.writeShort(index);
        }
      }
    }
    double reach = 1;
    if (m.fisheye && image.fisheyeRadius > 0 && image.fisheyeX > 0 && image.fisheyeY > 0 && image.fisheye == 0)
      reach = image.fisheyeRadius / static_cast<double>(std::min(2 * image.fisheyeX, 2 * image.fisheyeY));
    const double spread = reach * image.width / image.height;
    const int n = main_.imageCount();
    const int vertices = (columns + 1) * (kSphereRows + 1);
    std::vector<int16_t> positions, uvs;
    for (int k = 0; k <= kSphereRows; ++k) {
      for (int c = 0; c <= columns; ++c) {
        const double t = (1.0 - k / 16.0) * reach * kPi / 2;
        const double p = (1.0 - 2.0 * c / columns) * spread * kPi / 2;
        double x = std::sin(p) * std::cos(t), y = std::cos(p) * std::cos(t), z = std::sin(t);
        if (!m.singlePanorama) {
          const double q = std::sqrt((n * y) * (n * y) + 2 * n + 1) - n * y;
          x *= q;
          z *= q;
        }
        if (n == 2) y -= m.fisheyeAngle != 0 ? (m.fisheyeAngle - 180) / 180 - 0.01 : 0.01;
        const double f = layout_.focal;
        positions.push_back(toShort(x * f));
        positions.push_back(toShort((y - 1) * f));
        positions.push_back(toShort(z * f));
        const double length = std::sqrt(x * x + y * y + z * z);
        const double ux = length > 0 ? x / length : 0, uy = length > 0 ? y / length : 1, uz = length > 0 ? z / length : 0;
        const double u = std::atan2(ux, uy) / spread / kPi + 0.5;
        const double v = 0.5 - std::asin(std::clamp(uz, -1.0, 1.0)) / reach / kPi;
        uvs.push_back(static_cast<int16_t>(std::clamp(u, 0.0, 1.0) * 10000));
        uvs.push_back(static_cast<int16_t>(std::clamp(v, 0.0, 1.0) * 10000));
      }
    }
    main_.sendPath("SVERT");
    main_.writeInt(vertices);
    main_.writeFloat(1.0f);
    for (int16_t value : positions) main_.writeShort(value);
    main_.sendPath("SUV");
    main_.writeInt(vertices);
    main_.writeFloat(kSphereUvScale);
    for (int16_t value : uvs) main_.writeShort(value);
  }

  void writeLink(const PanoLink& link) {
    main_.sendPathf("LINK.%s", link.name.c_str());
    sendLinkAttributes(main_, link);
    main_.sendPath("..");
  }

  CQXRmain& main_;
  const SceneLayout& layout_;
};

}  // namespace

bool takeOwnSceneMark() { return std::exchange(ownSceneSent, false); }

int buildScene(CQXRmain& main, const char* projectPath, int keep) {
  const bool project = projectPath != nullptr;
  if (project) {
    keep = 1;
    if (!sceneTable()) return static_cast<int>(BUS_NOTHING);
    if (std::string(projectPath).size() > 255) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "Error", "path too long: %.200s...", projectPath);
      return static_cast<int>(BUS_MALFORMED);
    }
  }
  if (main.images.empty()) return static_cast<int>(BUS_NOTHING);
  if (!sceneTable()) keep = 0;
  SceneLayout layout;
  if (!project) {
    int result = prepare(main);
    if (result != 0) return result;
    if (pano().singlePanorama && !pano().spherical) {
      if (!cutIntoStrips(main, layout)) return static_cast<int>(BUS_MALFORMED);
      keep = 0;
    }
  }
  if (!fitsTheStream(main)) return static_cast<int>(BUS_MALFORMED);
  if (!layout.strips) layOutRing(main, layout, keep != 0);
  placeOnRing(main, layout);
  if (keep) keepSceneValues(main, layout);
  else if (!project) pano().cameraFov = layout.fov;
  for (size_t j = 0; j < main.images.size(); ++j) main.images[j].node = static_cast<int32_t>(j) + 3;

  if (project) {
    main.sendPath(":FILE");
    main.sendPath("SAVE");
    main.sendString(projectPath);
  } else {
    main.sendPath(":DATA");
    main.sendPath("CFG");
    main.sendString("START");
  }
  SceneWriter(main, layout).write();
  if (project) {
    main.sendPath(":FILE.CLOSE");
    main.writeInt(1);
  } else {
    // The importer attaches the new table; the old one is the host's to free.
    pano().tableHandle = 0;
    ownSceneSent = true;
    main.sendPath(":DATA.CFG");
    main.sendString("FINISH");
  }
  return 0;
}
