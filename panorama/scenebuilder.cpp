// The image set as a stream of scene messages: to the importer (the scene the host
// shows) or between ":FILE" "SAVE" and ":FILE.CLOSE" (a project file).
#include "panorama/scenebuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// The ring holds 1 MB; what else is queued in the same pass (the command that asked for
// the scene, status texts) is small, and this much is left for it.
constexpr size_t kSceneRingBudget = (1u << 20) - (64u << 10);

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
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Can't load image %s", first.file.c_str());
      return static_cast<int>(BUS_MALFORMED);
    }
    if (!image->Load(first.file)) {
      traceLog("Can't load image %s\n", first.file.c_str());
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Can't load image %s", first.file.c_str());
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
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Can't show %d images in one panorama (at most %d)",
                main.imageCount(), kMaxStreamImages);
    return false;
  }
  for (const PanoImage& image : main.images) {
    if (image.width + 2 > kMaxStreamSide || image.height > kMaxStreamSide) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Image %s is too large (%d x %d pixels)",
                  image.file.c_str(), image.width, image.height);
      return false;
    }
    if (image.file.size() > 255) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "path too long: %.200s...", image.file.c_str());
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
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Can't load image %s", main.images[0].file.c_str());
    return false;
  }
  if (m.maxWidth > kMaxStreamSide) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "Image %s is too large (%d x %d pixels)",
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

// Where the scene's messages go: the bus, or a count of the bytes they take in its ring.
class SceneSink {
 public:
  virtual ~SceneSink() = default;
  virtual void path(const char* text) = 0;
  virtual void string(const char* text) = 0;
  virtual void bytes(const void* data, int length) = 0;
  virtual void links(const CQXRmain& main) = 0;

  void pathf(const char* format, const std::string& value) {
    char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, value.c_str());
#pragma GCC diagnostic pop
    path(text);
  }
  void character(int value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    bytes(&byte, 1);
  }
  void shortValue(int value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    bytes(b, 2);
  }
  void intValue(int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    bytes(b, 4);
  }
  void floatValue(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    intValue(static_cast<int>(bits));
  }
};

// Writes to the bus and checks every write. After the first refused one (a full ring)
// nothing more is written, so no fragment of a message lands behind it; the scene is
// incomplete and the build fails.
class BusSink : public SceneSink {
 public:
  explicit BusSink(CQXRmain& main) : main_(main) {}
  void path(const char* text) override {
    if (!failed_) taken(main_.bus->writePath(text));
  }
  void string(const char* text) override {
    if (!failed_) taken(main_.bus->writeString(text));
  }
  void bytes(const void* data, int length) override {
    if (!failed_) taken(main_.bus->writeBytes(data, length));
  }
  void links(const CQXRmain& main) override {
    for (const PanoLink& link : main.links) {
      pathf("LINK.%s", link.name);
      if (failed_) return;
      sendLinkAttributes(main_, link);
      path("..");
    }
  }
  bool failed() const { return failed_; }

 private:
  // An empty string is a written zero length: taken too. A text too long for the bus is
  // refused like a full ring.
  void taken(int result) {
    if (result != BUS_OK && result != BUS_NOTHING) failed_ = true;
  }
  CQXRmain& main_;
  bool failed_ = false;
};

// The ring's bytes of the same messages: each message takes its length field, the
// sender's index, the path's length byte and the path, then its values.
class SizeSink : public SceneSink {
 public:
  void path(const char* text) override { total_ += 4 + 4 + 1 + std::strlen(text); }
  void string(const char* text) override { total_ += 1 + std::strlen(text); }
  void bytes(const void*, int length) override { total_ += static_cast<size_t>(length); }
  // A link's record: its context path, the nine attribute messages with their fixed
  // values and paths of at most six characters, its four texts and its type word.
  void links(const CQXRmain& main) override {
    for (const PanoLink& link : main.links) {
      pathf("LINK.%s", link.name);
      total_ += 9 * (4 + 4 + 1 + 6) + 4 + 1 + 2 + 16 + 5 * (1 + 5);
      total_ += link.url.size() + link.target.size() + link.description.size() + link.imagePath.size();
      path("..");
    }
  }
  size_t total() const { return total_; }

 private:
  size_t total_ = 0;
};

class SceneWriter {
 public:
  SceneWriter(CQXRmain& main, const SceneLayout& layout, SceneSink& out) : main_(main), layout_(layout), out_(out) {}

  void write() {
    writeInfo();
    writeMaterials();
    writeFixedNodes();
    for (size_t j = 0; j < main_.images.size(); ++j) writeImageNode(j);
    out_.links(main_);
  }

 private:
  bool singleMaterial() const { return layout_.strips || pano().spherical; }
  int32_t materialCount() const { return singleMaterial() ? 1 : main_.imageCount(); }

  void writeInfo() {
    out_.path("INFO.MATERIAL");
    out_.shortValue(materialCount());
    for (int32_t j = 0; j < materialCount(); ++j) out_.string(main_.images[static_cast<size_t>(j)].label.c_str());
    out_.path("INFO.OBJECT");
    out_.shortValue(main_.imageCount());
    out_.path("INFO.NODE");
    out_.shortValue(3 + main_.imageCount());
    for (const char* fixed : {"NONE", kCorrectionNodeName, kCameraNodeName}) out_.string(fixed);
    for (const PanoImage& image : main_.images) out_.string(image.label.c_str());
    out_.path("INFO.CAMERA");
    out_.shortValue(1);
    out_.string(kCameraNodeName);
  }

  void writeMaterials() {
    const PanoModule& m = pano();
    for (int32_t j = 0; j < materialCount(); ++j) {
      const PanoImage& image = main_.images[static_cast<size_t>(j)];
      out_.pathf("MATERIAL.%s", image.label);
      out_.path("MAPNAME");
      out_.string(image.file.c_str());
      out_.path("SELF");
      out_.character(255);
      if (m.rotation != 0) {
        out_.path("ROTATE");
        out_.floatValue(static_cast<float>(m.rotation * 90));
      }
      if (image.fisheyeRadius != 0 && m.fisheye) {
        out_.path("FISHEYE");
        out_.floatValue(static_cast<float>(image.fisheyeRadius));
        out_.floatValue(static_cast<float>(image.fisheyeX));
        out_.floatValue(static_cast<float>(image.fisheyeY));
        out_.floatValue(image.fisheye);
      }
      out_.path("..");
    }
  }

  void parent(const char* next) {
    out_.path("PARENT");
    out_.string("");
    out_.string(next);
    out_.string("");
  }

  void vector(const CVector& v) {
    const float values[3] = {v.x, v.y, v.z};
    out_.bytes(values, 12);
  }

  void writeFixedNodes() {
    out_.path("NODE.NONE");
    parent(kCorrectionNodeName);
    out_.path("..");

    out_.pathf("NODE.%s", kCorrectionNodeName);
    out_.path("TYPE");
    out_.string("DUMMY");
    parent(kCameraNodeName);
    out_.path("POS");
    vector(layout_.correction.position);
    vector(layout_.correction.rotation);
    out_.path("..");

    out_.pathf("NODE.%s", kCameraNodeName);
    out_.path("TYPE");
    out_.string("CAMERA");
    parent(main_.images[0].label.c_str());
    out_.path("FOV");
    out_.floatValue(layout_.fov);
    out_.path("POS");
    vector(layout_.camera.position);
    vector(layout_.camera.rotation);
    out_.path("..");
  }

  bool sphereGeometry(const PanoImage& image) const {
    return pano().spherical || (pano().fisheye && image.fisheyeRadius > 0);
  }

  void writeImageNode(size_t j) {
    const PanoImage& image = main_.images[j];
    out_.pathf("NODE.%s", image.label);
    out_.path("TYPE");
    out_.string("OBJECT");
    if (j + 1 < main_.images.size()) parent(main_.images[j + 1].label.c_str());
    out_.path("LMAT");
    const matrix identity = matrix::Identity();
    out_.bytes(&identity, sizeof identity);
    out_.path("POS");
    vector(layout_.images[j].position);
    vector(layout_.images[j].rotation);
    vector(CVector(1, 1, 1));
    const int material = singleMaterial() ? 0 : static_cast<int>(j);
    if (sphereGeometry(image))
      writeSphere(image, material);
    else
      writeQuad(j, material);
    out_.path("..");
  }

  void writeQuad(size_t j, int material) {
    const PanoImage& image = main_.images[j];
    out_.path("FLINK");
    out_.intValue(2);
    out_.character(material);
    for (int corner : {0, 2, 1, 1, 2, 3}) out_.character(corner);
    const int w = image.width + (layout_.strips ? 2 : 0);
    const int h = image.height;
    out_.path("SVERT");
    out_.intValue(4);
    out_.floatValue(1.0f);
    const int corners[4][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    for (const auto& c : corners) {
      out_.shortValue(c[0]);
      out_.shortValue(0);
      out_.shortValue(c[1]);
    }
    out_.path("SUV");
    out_.intValue(4);
    if (layout_.strips) {
      const int W = layout_.panoramaWidth;
      out_.floatValue(1.0f / static_cast<float>(W));
      int x = 0;
      for (size_t k = 0; k < j; ++k) x += main_.images[k].width;
      const int uv[4][2] = {{x - 1, W}, {x - 1, 0}, {x + image.width + 1, W}, {x + image.width + 1, 0}};
      for (const auto& c : uv) {
        out_.shortValue(c[0]);
        out_.shortValue(c[1]);
      }
    } else {
      out_.floatValue(1.0f);
      const int uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
      for (const auto& c : uv) {
        out_.shortValue(c[0]);
        out_.shortValue(c[1]);
      }
    }
  }

  void writeSphere(const PanoImage& image, int material) {
    const PanoModule& m = pano();
    const int columns = std::max(1, image.height > 0 ? image.width * 64 / image.height : 1);
    const int faces = columns * 2 * kSphereRows;
    out_.path("FLINK");
    out_.intValue(faces);
    out_.character(material);
    for (int r = 0; r < kSphereRows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int b = r * (columns + 1) + c;
        for (int index : {b, b + 1, b + columns + 1, b + columns + 1, b + 1, b + columns + 2}) {
          if (faces < 256)
            out_.character(index);
          else
            out_.shortValue(index);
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
    // One image that is no whole panorama (a fisheye shot on its own) is laid on the
    // grid's second variant: rows rise from the horizon (k = 0) to the pole, and the
    // texture's v runs with the rows.
    const bool oneImage = n == 1 && !m.singlePanorama;
    for (int k = 0; k <= kSphereRows; ++k) {
      for (int c = 0; c <= columns; ++c) {
        const double t = (1.0 - k / 16.0) * reach * kPi / 2;
        const double p = (1.0 - 2.0 * c / columns) * spread * kPi / 2;
        double x = std::sin(p) * std::cos(t), y = std::cos(p) * std::cos(t), z = std::sin(t);
        double variantU = 0;
        if (oneImage) {
          const double e = -(1.0 - k / 32.0) * reach * kPi / 2;
          x = std::sin(e) * std::sin(-2 * p);
          y = std::sin(e) * std::cos(-2 * p);
          z = std::cos(e);
          variantU = std::atan2(y, z) / kPi + 0.5;
        }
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
        const double u = oneImage ? variantU : std::atan2(ux, uy) / spread / kPi + 0.5;
        const double v = oneImage ? k / 32.0 : 0.5 - std::asin(std::clamp(uz, -1.0, 1.0)) / reach / kPi;
        uvs.push_back(static_cast<int16_t>(std::clamp(u, 0.0, 1.0) * 10000));
        uvs.push_back(static_cast<int16_t>(std::clamp(v, 0.0, 1.0) * 10000));
      }
    }
    out_.path("SVERT");
    out_.intValue(vertices);
    out_.floatValue(1.0f);
    for (int16_t value : positions) out_.shortValue(value);
    out_.path("SUV");
    out_.intValue(vertices);
    out_.floatValue(kSphereUvScale);
    for (int16_t value : uvs) out_.shortValue(value);
  }

  CQXRmain& main_;
  const SceneLayout& layout_;
  SceneSink& out_;
};

}  // namespace

bool takeOwnSceneMark() { return std::exchange(ownSceneSent, false); }

int buildScene(CQXRmain& main, const char* projectPath, int keep) {
  const bool project = projectPath != nullptr;
  if (project) {
    keep = 1;
    if (!sceneTable()) return static_cast<int>(BUS_NOTHING);
    if (std::string(projectPath).size() > 255) {
      showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR", "path too long: %.200s...", projectPath);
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

  // The whole scene is written within this one handler call, so it must fit the ring at
  // once: a scene that cannot is refused before any of it is written, rather than cut
  // off without its closing message (which would leave the importer waiting for ever).
  SizeSink size;
  SceneWriter(main, layout, size).write();
  if (size.total() > kSceneRingBudget) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR",
                "Can't build the scene of %s: its %zu KB of scene data do not fit the message ring (%zu KB)",
                main.images[0].file.c_str(), size.total() / 1024, kSceneRingBudget / 1024);
    return static_cast<int>(BUS_NO_ROOM);
  }
  BusSink out(main);
  if (project) {
    out.path(":FILE");
    out.path("SAVE");
    out.string(projectPath);
  } else {
    out.path(":DATA");
    out.path("CFG");
    out.string("START");
  }
  SceneWriter(main, layout, out).write();
  if (project) {
    out.path(":FILE.CLOSE");
    out.intValue(1);
  } else {
    out.path(":DATA.CFG");
    out.string("FINISH");
  }
  if (out.failed()) {
    showMessage(static_cast<int32_t>(BUS_MALFORMED), "ERROR",
                "Can't build the scene of %s: the message ring is full", main.images[0].file.c_str());
    return static_cast<int>(BUS_NO_ROOM);
  }
  // The importer attaches the new table; the old one is the host's to free.
  if (!project) {
    pano().tableHandle = 0;
    ownSceneSent = true;
  }
  return 0;
}
