// The panorama folder's scene stream: the panorama as a textured strip (a sphere for
// spherical sets) with the hotspots as flat quads in front of it, sent as bus messages
// to the host's FILE stream, which records them as "main.xql".
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "panorama/panolink.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"

namespace {

constexpr const char* kSceneFileSuffix = ".qxr/main.xql";
constexpr float kDegToRad = 0.017453292222222222f;

// The panorama's material is named by the title, and a name stands in a message path,
// where each '.' would open one more level: a dotted title nests the whole scene under a
// material. The material's name has '_' in their place; its map keeps the file's name.
std::string materialNameOf(const std::string& title) {
  std::string name = title;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

int16_t toShort(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

class SceneWriter {
 public:
  SceneWriter(CQXRmain& main, const SaveGeometry& g) : main_(main), bus_(*main.bus), g_(g) {
    links_ = std::min<int32_t>(main.linkCount(), kMaxOutputLinks);
    if (main.linkCount() > kMaxOutputLinks)
      traceLog("save: %d hotspots, the scene keeps the first %d\n", main.linkCount(), kMaxOutputLinks);
  }

  void write(const std::string& name) {
    bus_.writePath(":FILE");
    bus_.writePath("SAVE");
    main_.sendStringf("%s%s", name.c_str(), kSceneFileSuffix);
    writeInfo();
    writeMode();
    writePanoramaMaterial();
    for (int32_t k = 0; k < links_; ++k) writeLinkMaterial(link(k));
    writeCamera();
    writePanoramaNode();
    for (int32_t k = 0; k < links_; ++k) writeLinkNode(k);
    bus_.writePath(":FILE.CLOSE");
    bus_.writeInt(1);
  }

 private:
  const PanoLink& link(int32_t k) const { return main_.links[static_cast<size_t>(k)]; }
  const std::string& title() const { return pano().panoramaTitle; }
  std::string material() const { return materialNameOf(title()); }

  void writeInfo() {
    bus_.writePath("INFO");
    bus_.writePath("MATERIAL");
    bus_.writeShort(links_ + 1);
    main_.sendString(material().c_str());
    for (int32_t k = 0; k < links_; ++k) main_.sendString(link(k).name.c_str());
    bus_.writePath("OBJECT");
    bus_.writeShort(links_ + 1);
    for (int32_t k = 0; k < links_; ++k) main_.sendString(link(k).name.c_str());
    bus_.writePath("NODE");
    bus_.writeShort(links_ + 2);
    main_.sendString(kCameraNodeName);
    main_.sendString(kPanoramaTitle);
    for (int32_t k = 0; k < links_; ++k) main_.sendString(link(k).name.c_str());
    bus_.writePath("CAMERA");
    bus_.writeShort(1);
    main_.sendString(kCameraNodeName);
    bus_.writePath(".");
  }

  void writeMode() {
    bus_.writePath("MODE");
    for (const char* flag : {"FILT", "RECT", "GRND", "ZBUF"}) {
      bus_.writePath(flag);
      bus_.writeChar(0);
    }
    for (const char* flag : {"MAGN", "CORR"}) {
      bus_.writePath(flag);
      bus_.writeChar(1);
    }
    bus_.writePath(".");
  }

  void writePanoramaMaterial() {
    main_.sendPathf("MATERIAL.%s", material().c_str());
    bus_.writePath("MAPNAME");
    main_.sendStringf("%s.jpg", title().c_str());
    bus_.writePath("SELF");
    bus_.writeChar(255);
    if (g_.notPowerOfTwo) {
      bus_.writePath("CANVAS");
      bus_.writeChar(1);
    }
    bus_.writePath("..");
  }

  void writeLinkMaterial(const PanoLink& l) {
    main_.sendPathf("MATERIAL.%s", l.name.c_str());
    bus_.writePath("SELF");
    bus_.writeChar(255);
    uint32_t c = l.colour;
    bus_.writePath("DIFFUSE");
    bus_.writeInt(static_cast<int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    if (l.transparencyOn) {
      bus_.writePath("TRANSP");
      bus_.writeChar(l.transparency * 255 / 100);
    }
    if (l.alpha) {
      bus_.writePath("ALPHA");
      bus_.writeChar(1);
    }
    if (l.type == kLinkImage && !l.imagePath.empty()) {
      bus_.writePath("MAPNAME");
      main_.sendStringf("%s.jpg", hotspotPictureName(l).c_str());
    }
    bus_.writePath("..");
  }

  void writeParent(const char* parent, const char* next) {
    bus_.writePath("PARENT");
    main_.sendString(parent);
    main_.sendString(next);
    main_.sendString("");
  }

  void writeCamera() {
    main_.sendPathf("NODE.%s", kCameraNodeName);
    bus_.writePath("TYPE");
    main_.sendString("CAMERA");
    writeParent("", kPanoramaTitle);
    bus_.writePath("FOV");
    bus_.writeFloat(45.0f);
    if (g_.zoom != 2.0f) {
      bus_.writePath("ZOOM");
      bus_.writeFloat(g_.zoom);
    }
    bus_.writePath("..");
  }

  void writePanoramaNode() {
    main_.sendPathf("NODE.%s", kPanoramaTitle);
    bus_.writePath("TYPE");
    main_.sendString("OBJECT");
    if (pano().spherical)
      writeSphere();
    else
      writeStrip();
    if (links_ > 0) writeParent("", link(0).name.c_str());
    bus_.writePath("..");
  }

  void writeIndices(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (count < 256)
        bus_.writeChar(i);
      else
        bus_.writeShort(i);
    }
  }

  void writePoint(const CVector& p) {
    bus_.writeShort(toShort(p.x));
    bus_.writeShort(toShort(p.y));
    bus_.writeShort(toShort(p.z));
  }

  int32_t stripSegments() const {
    if (pano().singlePanorama) return 1;
    int32_t n = std::max(1, g_.imageCount);
    double byAngle = std::trunc(std::max(1.0, static_cast<double>(pano().coveredAngle) * g_.aspect / n * 0.05));
    double byHeight = g_.radius > 0 ? std::trunc(g_.tallestHeight * 4.0 / g_.radius) : 1.0;
    return static_cast<int32_t>(std::clamp(std::max(byAngle, byHeight), 1.0, 1000.0));
  }

  // Two vertices per column, top and bottom, from image 0's left seam across every image.
  void writeStrip() {
    int32_t n = g_.imageCount;
    if (n <= 0 || g_.top.size() < static_cast<size_t>(2 * n) || g_.bottom.size() < static_cast<size_t>(2 * n) ||
        g_.seamTop.size() < static_cast<size_t>(n + 1) || g_.seamBottom.size() < static_cast<size_t>(n + 1))
      return;
    int32_t s = stripSegments();
    int32_t count = 2 * s * n + 2;
    bus_.writePath("STRIP");
    bus_.writeInt(count);
    bus_.writeChar(0);
    writeIndices(count);
    bus_.writePath("SVERT");
    bus_.writeInt(count);
    bus_.writeFloat(1.0f);
    writePoint(g_.top[0]);
    writePoint(g_.bottom[0]);
    for (int32_t k = 0; k < n; ++k) {
      for (int32_t j = 1; j <= s; ++j) {
        float t = static_cast<float>(j) / static_cast<float>(s);
        writePoint(lerp(g_.top[2 * k], g_.top[2 * k + 1], t));
        writePoint(lerp(g_.bottom[2 * k], g_.bottom[2 * k + 1], t));
      }
    }
    int32_t width = pano().composedWidth;
    bus_.writePath("SUV");
    bus_.writeInt(count);
    bus_.writeFloat(width > 0 ? 1.0f / static_cast<float>(width) : 0.0f);
    writeUv(g_.seamTop[0], 0);
    writeUv(g_.seamBottom[0], width);
    for (int32_t k = 0; k < n; ++k) {
      for (int32_t j = 1; j <= s; ++j) {
        float t = static_cast<float>(j) / static_cast<float>(s);
        writeUv((1 - t) * g_.seamTop[k] + t * g_.seamTop[k + 1], 0);
        writeUv((1 - t) * g_.seamBottom[k] + t * g_.seamBottom[k + 1], width);
      }
    }
  }

  static CVector lerp(const CVector& a, const CVector& b, float t) {
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
  }

  void writeUv(float u, int32_t v) {
    bus_.writeShort(toShort(u));
    bus_.writeShort(toShort(v));
  }

  // A grid of 33 rows from pole to pole.
  void writeSphere() {
    if (g_.firstHeight <= 0) return;
    int32_t cols = g_.firstWidth * 64 / g_.firstHeight;
    bool oneImageSphere = g_.imageCount == 1 && !pano().singlePanorama;
    if (oneImageSphere) cols *= 2;
    cols = std::clamp(cols, 1, 1000);
    int32_t faces = 64 * cols;
    bus_.writePath("FLINK");
    bus_.writeInt(faces);
    bus_.writeChar(0);
    for (int32_t r = 0; r < 32; ++r) {
      for (int32_t c = 0; c < cols; ++c) {
        int32_t v = r * (cols + 1) + c;
        for (int32_t index : {v, v + 1, v + cols + 1, v + cols + 1, v + 1, v + cols + 2}) {
          if (faces < 256)
            bus_.writeChar(index);
          else
            bus_.writeShort(index);
        }
      }
    }
    int32_t vertices = 33 * (cols + 1);
    std::vector<CVector> directions;
    std::vector<std::pair<float, float>> uv;
    for (int32_t r = 0; r <= 32; ++r) {
      for (int32_t c = 0; c <= cols; ++c) {
        double t = (1 - r * 0.0625) * 1.5707963;
        double p = (1 - 2.0 * c / cols) * 3.1415926;
        if (oneImageSphere) {
          double q = -2 * p;
          double x = std::sin(q) * std::sin(-t), y = std::cos(q) * std::sin(-t), z = std::cos(t);
          directions.push_back(CVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
          uv.emplace_back(static_cast<float>(std::atan2(y, z) * 0.31830989161357204 + 0.5),
                          static_cast<float>(std::acos(std::clamp(x, -1.0, 1.0)) * 0.31830989161357204));
        } else {
          directions.push_back(CVector(static_cast<float>(std::cos(t) * std::sin(p)),
                                       static_cast<float>(std::cos(t) * std::cos(p)), static_cast<float>(std::sin(t))));
          uv.emplace_back(static_cast<float>(1 - static_cast<double>(c) / cols), static_cast<float>(r * 0.03125));
        }
      }
    }
    bus_.writePath("SVERT");
    bus_.writeInt(vertices);
    bus_.writeFloat(1.0f);
    for (const CVector& d : directions)
      writePoint(CVector(d.x * g_.tallestHeight, d.y * g_.tallestHeight, d.z * g_.tallestHeight));
    bus_.writePath("SUV");
    bus_.writeInt(vertices);
    bus_.writeFloat(0.0001f);
    for (const auto& [u, v] : uv) {
      bus_.writeShort(toShort(std::clamp(u, 0.0f, 1.0f) * 10000));
      bus_.writeShort(toShort(std::clamp(v, 0.0f, 1.0f) * 10000));
    }
  }

  // A square from -1 to 1 around its centre vertex, turned to the link's area.
  void writeLinkNode(int32_t k) {
    const PanoLink& l = link(k);
    main_.sendPathf("NODE.%s", l.name.c_str());
    bus_.writePath("TYPE");
    main_.sendString("OBJECT");
    if (l.type == kLinkWire) {
      bus_.writePath("WIRE");
      bus_.writeChar(1);
      bus_.writePath("GHOST");
      bus_.writeChar(1);
    }
    if (k < links_ - 1) writeParent(kPanoramaTitle, link(k + 1).name.c_str());
    if (!l.url.empty()) {
      bus_.writePath("HOTSPOT");
      main_.sendString(l.url.c_str());
      main_.sendString(l.target.c_str());
    }
    if (!l.description.empty()) {
      bus_.writePath("ALT");
      main_.sendString(l.description.c_str());
    }
    bus_.writePath("FLINK");
    bus_.writeInt(4);
    bus_.writeChar(k + 1);
    for (int i : {1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0}) bus_.writeChar(i);
    bus_.writePath("SVERT");
    bus_.writeInt(5);
    bus_.writeFloat(1.0f);
    for (int v : {0, 0, 0, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}) bus_.writeShort(v);
    bus_.writePath("SUV");
    bus_.writeInt(5);
    bus_.writeFloat(0.5f);
    for (int v : {1, 1, 0, 2, 2, 2, 2, 0, 0, 0}) bus_.writeShort(v);
    float r = g_.radius / 2;
    float pan = l.area[0], tilt = l.area[1];
    matrix turn;
    turn.SetRotation(tilt, 0, pan);
    CVector position = turn.TransformPoint(CVector(0, r, 0));
    CVector rotation(tilt, 0, pan);
    float sw = std::tan(l.area[2] * kDegToRad / 2) * r;
    float sh = std::tan(l.area[3] * kDegToRad / 2) * r;
    CVector scale(sw, sh, sh);
    bus_.writePath("POS");
    bus_.writeBytes(&position, 12);
    bus_.writeBytes(&rotation, 12);
    bus_.writeBytes(&scale, 12);
    bus_.writePath("..");
  }

  CQXRmain& main_;
  QXRManager& bus_;
  const SaveGeometry& g_;
  int32_t links_ = 0;
};

}  // namespace

bool sceneStreamFits(const std::string& name) { return name.size() + std::strlen(kSceneFileSuffix) <= 255; }

int sendPanoramaScene(CQXRmain& main, const std::string& name, const SaveGeometry& geometry) {
  // A "SAVE" without its file name would leave the FILE stream without a file, and the
  // records after it would go nowhere while the save counted as done.
  if (!sceneStreamFits(name)) return static_cast<int>(0xf0000005u);
  SceneWriter(main, geometry).write(name);
  return 0;
}
