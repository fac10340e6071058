// bench-libs: lv_ports lv_viewscene lv_render lv_importer lv_filestream lv_bus
// The view's 3D port drawing frames through its scene stream (IScene::Render) on the
// render engine at 1024 x 768 headless: every step of a frame (viewport, frame advance,
// evaluation, depth sort, lights, the opaque and transparent passes) for
//  - a scene of 10,000 mesh nodes (a grid of small self-lit quads, one shared mesh), and
//  - a panorama made by the batch job: a ".qxr" folder named by LV_BENCH_PANORAMA
//    (bench/viewer_pano_bench.py makes one and runs this benchmark on it; without the
//    variable that figure is skipped).
//  - a ring of 12 textured quads around the camera, each with its own self-lit 256 x 256
//    map, as a panorama's images stand around its centre (BM_ScenePortRingPresented).
// The time of each figure is milliseconds per frame; the blit to the view window is part
// of the ...Presented figures (draw and present at 1024 x 768, 1280 x 1024 and 1920 x 1080).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Render/Direct3D/d3drender.h"
#include "bus.h"
#include "core/hostmain.h"
#include "core/hostservices.h"
#include "platform/ddraw/hostwindow.h"
#include "scene/batchscene.h"
#include "scene/dsktbl.h"
#include "scene/filestream.h"
#include "scene/importer.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "viewer/port3d.h"
#include "viewer/scene.h"

namespace {

using lv::render::engine;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kGrid = 100;  // 100 x 100 nodes

// 10,000 quads in a wall 50 units in front of the camera, each drawn from one mesh.
struct NodeWall {
  CDskTbl table;

  NodeWall() {
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    const int count = 1 + kGrid * kGrid;
    defineSlotArray(table, kSlotNodes, count, sizeof(node), kDskNode);
    defineSlotArray(table, kSlotCameras, 1, sizeof(camera), kDskCamera);
    defineSlotArray(table, kSlotFrameRange, 1, sizeof(FrameRange), kDskFrameRange);
    table.SlotRecords<FrameRange>(kSlotFrameRange)->Reset();
    buildQuad();
    buildMaterials();
    node* nodes = table.SlotRecords<node>(kSlotNodes);
    for (int i = 0; i < count; ++i) {
      nodes[i].Reset();
      if (i + 1 < count) nodes[i].SetNextSibling(static_cast<uint16_t>(i + 1));
    }
    camera& cam = *table.SlotRecords<camera>(kSlotCameras);
    cam.Reset();
    cam.SetName("Cam");
    cam.SetNode(0), cam.SetTargetNode(kNone), cam.SetFov(90.0f);
    nodes[0].SetType(kNodeCamera), nodes[0].SetTypeIndex(0);
    SceneTables tables(&table);
    for (int k = 1; k < count; ++k) {
      nodes[k].SetType(kNodeObject);
      nodes[k].SetTypeIndex(0);
      nodes[k].SetSphereRadius(0.3f);
      nodes[k].SetName("q" + std::to_string(k));
      const int i = (k - 1) % kGrid, j = (k - 1) / kGrid;
      matrix m = matrix::Identity();
      m.SetTranslation(CVector(-49.5f + i, 50.0f, -37.0f + j * 0.75f));
      const uint16_t d = table.Add(1, sizeof(matrix), kDskMatrixKeys);
      *table.Records<matrix>(d) = m;
      nodes[k].SetMatrixKeys(d);
    }
    table.SyncDirectory(0);
  }

  void buildQuad() {
    defineSlotArray(table, kSlotObjects, 1, sizeof(object), kDskObject);
    const uint16_t vertices = table.Add(4, sizeof(CVector), kDskVertices);
    const uint16_t normals = table.Add(4, sizeof(CVector), kDskVertexNormals);
    const uint16_t faces = table.Add(2, sizeof(face), kDskFaces);
    CVector* p = table.Records<CVector>(vertices);
    CVector* n = table.Records<CVector>(normals);
    const CVector corners[4] = {{-0.3f, 0, -0.3f}, {0.3f, 0, -0.3f}, {0.3f, 0, 0.3f}, {-0.3f, 0, 0.3f}};
    for (int i = 0; i < 4; ++i) p[i] = corners[i], n[i] = CVector(0, -1, 0);
    face* f = table.Records<face>(faces);
    // The engine stores corners A, C, B: these face the camera (the other way round they
    // were culled, and the figure drew nothing).
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
      f[t] = face{};
      for (int c = 0; c < 3; ++c) f[t].SetVertex(c, static_cast<uint16_t>(tris[t][c])), f[t].SetNormal(c, static_cast<uint16_t>(tris[t][c]));
      f[t].SetMaterial(0);
    }
    object& o = *table.SlotRecords<object>(kSlotObjects);
    o.Reset();
    o.SetName("Quad");
    o.SetVertexCount(4), o.SetVertexNormalCount(4), o.SetFaceCount(2);
    o.SetVertices(vertices), o.SetVertexNormals(normals), o.SetFaces(faces);
  }

  void buildMaterials() {
    defineSlotArray(table, kSlotMaterials, 2, sizeof(CMtl), kDskMaterial);
    CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
    m[0].Reset();
    m[0].SetName("Glow");
    m[0].SetDiffuse(color{255, 64, 0});
    m[0].SetSelfIllumination(255);
    m[1].Reset();
    m[1].SetName("BGND");
    m[1].SetFlags(m[1].flags() | kMtlBackground);
  }
};

// Twelve quads standing in a ring around the camera, 30 degrees each, taller
// than the view: every pixel of the view lies on one of them. Each quad is its own mesh in
// world coordinates with its own self-lit texture map (a checker in its own hue).
struct QuadRing {
  static constexpr int kQuads = 12;
  static constexpr uint16_t kMapSide = 256;
  static constexpr float kRadius = 950.0f;  // a batch panorama's radius
  CDskTbl table;

  QuadRing() {
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    defineSlotArray(table, kSlotNodes, 1 + kQuads, sizeof(node), kDskNode);
    defineSlotArray(table, kSlotCameras, 1, sizeof(camera), kDskCamera);
    defineSlotArray(table, kSlotFrameRange, 1, sizeof(FrameRange), kDskFrameRange);
    defineSlotArray(table, kSlotObjects, kQuads, sizeof(object), kDskObject);
    defineSlotArray(table, kSlotMaterials, kQuads + 1, sizeof(CMtl), kDskMaterial);
    table.SlotRecords<FrameRange>(kSlotFrameRange)->Reset();
    node* nodes = table.SlotRecords<node>(kSlotNodes);
    for (int i = 0; i <= kQuads; ++i) {
      nodes[i].Reset();
      if (i < kQuads) nodes[i].SetNextSibling(static_cast<uint16_t>(i + 1));
    }
    camera& cam = *table.SlotRecords<camera>(kSlotCameras);
    cam.Reset();
    cam.SetName("Cam");
    cam.SetNode(0), cam.SetTargetNode(kNone), cam.SetFov(60.0f);
    cam.SetNearClip(10.0f), cam.SetFarClip(4.0f * kRadius);
    cam.SetFlags(static_cast<uint16_t>(cam.flags() | kCameraNearSet | kCameraFarSet));
    nodes[0].SetType(kNodeCamera), nodes[0].SetTypeIndex(0);
    const uint16_t eye = table.Add(1, sizeof(matrix), kDskMatrixKeys);
    *table.Records<matrix>(eye) = matrix::Identity();
    nodes[0].SetMatrixKeys(eye);
    for (int k = 0; k < kQuads; ++k) {
      buildQuad(k);
      buildMaterial(k);
      node& n = nodes[k + 1];
      n.SetType(kNodeObject);
      n.SetTypeIndex(static_cast<uint16_t>(k));
      n.SetSphereRadius(0.85f * kRadius);  // the quad's half diagonal
      n.SetName("quad" + std::to_string(k));
      const uint16_t d = table.Add(1, sizeof(matrix), kDskMatrixKeys);
      *table.Records<matrix>(d) = placement(k);
      n.SetMatrixKeys(d);
    }
    CMtl& background = table.SlotRecords<CMtl>(kSlotMaterials)[kQuads];
    background.Reset();
    background.SetName("BGND");
    background.SetFlags(background.flags() | kMtlBackground);
    table.SyncDirectory(0);
  }

  // Quad k faces the camera at 30 k degrees from straight ahead (y into the view, z up):
  // its node turns the quad about the vertical and moves it out to the ring, so that each
  // node's bounds lie where its quad stands.
  static matrix placement(int k) {
    const float angle = static_cast<float>(k) * 0.5235988f, c = std::cos(angle), s = std::sin(angle);
    matrix m = matrix::Identity();
    m.m[0][0] = c, m.m[0][1] = s;
    m.m[1][0] = -s, m.m[1][1] = c;
    m.SetTranslation(CVector(kRadius * s, kRadius * c, 0.0f));
    return m;
  }

  // A quad across the x and z axes, its face towards -y (the camera once placed).
  void buildQuad(int k) {
    const float halfWidth = kRadius * 0.26794919f, halfHeight = 0.8f * kRadius;  // tan 15 degrees
    const uint16_t vertices = table.Add(4, sizeof(CVector), kDskVertices);
    const uint16_t normals = table.Add(4, sizeof(CVector), kDskVertexNormals);
    const uint16_t faces = table.Add(2, sizeof(face), kDskFaces);
    CVector* p = table.Records<CVector>(vertices);
    CVector* n = table.Records<CVector>(normals);
    const float across[4] = {-1, 1, 1, -1}, up[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      p[i] = CVector(across[i] * halfWidth, 0.0f, up[i] * halfHeight);
      n[i] = CVector(0.0f, -1.0f, 0.0f);
    }
    face* f = table.Records<face>(faces);
    // The engine stores corners A, C, B: these face the camera.
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
      f[t] = face{};
      for (int c = 0; c < 3; ++c) {
        const int corner = tris[t][c];
        f[t].SetVertex(c, static_cast<uint16_t>(corner)), f[t].SetNormal(c, static_cast<uint16_t>(corner));
        f[t].SetUv(2 * c, across[corner] > 0 ? 65536.0f : 0.0f);
        f[t].SetUv(2 * c + 1, up[corner] > 0 ? 0.0f : 65536.0f);
      }
      f[t].SetMaterial(static_cast<uint16_t>(k));
    }
    object& o = table.SlotRecords<object>(kSlotObjects)[k];
    o.Reset();
    o.SetName("Quad" + std::to_string(k));
    o.SetVertexCount(4), o.SetVertexNormalCount(4), o.SetFaceCount(2);
    o.SetVertices(vertices), o.SetVertexNormals(normals), o.SetFaces(faces);
  }

  void buildMaterial(int k) {
    const uint16_t pixels = table.Add(uint32_t(kMapSide) * kMapSide * 3, 1, kDskTexturePixels);
    uint8_t* rgb = table.Records<uint8_t>(pixels);
    for (int y = 0; y < kMapSide; ++y)
      for (int x = 0; x < kMapSide; ++x) {
        const bool light = ((x / 32 + y / 32) & 1) != 0;
        uint8_t* at = rgb + (size_t(y) * kMapSide + x) * 3;
        at[0] = static_cast<uint8_t>(light ? 255 : 20 * k), at[1] = static_cast<uint8_t>(light ? 200 : 255 - 20 * k);
        at[2] = static_cast<uint8_t>((x * 7 + y * 3 + k * 40) & 255);
      }
    CMtl& m = table.SlotRecords<CMtl>(kSlotMaterials)[k];
    m.Reset();
    m.SetName("Map" + std::to_string(k));
    m.SetFlags(m.flags() | kMtlMap);
    m.SetSelfIllumination(255);
    m.SetBitsPerPixel(24);
    m.SetWidth(kMapSide);
    m.SetHeight(kMapSide);
    m.SetPixels(pixels);
  }
};

// A scene file read as the program reads it: "FILE" replays it cycle by cycle into the
// importer, whose table the holder keeps.
struct LoadedScene {
  QXRManager bus;
  BatchSceneHolder holder;
  CFileInp* file = nullptr;
  CDskTbl* table = nullptr;

  explicit LoadedScene(const std::string& path) {
    lv::setHostServices(&holder);
    file = new CFileInp();
    bus.addStream("FILE", file, "");
    bus.addStream("ImpQXR", new CImpQXR, "");
    bus.addStream("MAIN", new HostMainClient(false), "");
    bus.writePath(":FILE");
    bus.writePath("LOAD");
    bus.writeString(path.c_str());
    deliver();
    for (long cycle = 0; cycle < 1000000 && file->state() == CFileInp::kLoading; ++cycle) {
      bus.handleCycle();
      deliver();
    }
    table = holder.attachedCount() > 0 ? holder.current() : nullptr;
  }
  ~LoadedScene() {
    bus.deleteAllStreams();
    lv::setHostServices(nullptr);
  }
  void deliver() {
    for (int call = 0; call < 64 && bus.handleMessage() != BUS_NOTHING; ++call) {
    }
  }
};

// The engine windowed on a 1024 x 768 view and a 3D port in slot 0 bound to the table.
struct PortFrames {
  QXRManager& bus;
  lv::HeadlessWindow mainWindow{1920, 1200};
  lv::HeadlessWindow view;
  PortHost host;
  C3DPort port;
  std::string error;

  PortFrames(QXRManager& b, CDskTbl& table, int width = kWidth, int height = kHeight)
      : bus(b), view(width, height), host({0, 0, width, height}) {
    // The screen is the main window's size, as on a desktop: every view size fits on it, so
    // the window reads the frame in place as the program's window does.
    setenv("LUMIVEX_DISPLAY_MODE", "1920x1200x32", 0);
    lv::render::ID3DRender& e = engine();
    bus.addStream("RENDER", &e, "DLR");
    if (e.Create(mainWindow.handle(), view.handle(), 0, 0, 0, 0)) {
      error = "Create failed: " + *e.GetErrorText();
      return;
    }
    port.SetScene(new IScene(bus));
    if (!port.Create(0, "3D", &host)) {
      error = "the port cannot be created";
      return;
    }
    port.SetRender(&e, nullptr);
    if (ErrorStatus s = port.Init(&table); s.code) error = s.text;
  }
  ~PortFrames() {
    port.Fini();
    engine().Destroy();
    bus.deleteStream(&engine());
  }
};

void runFrames(benchmark::State& state, QXRManager& bus, CDskTbl& table, int width = kWidth, int height = kHeight,
               bool present = false) {
  PortFrames frames(bus, table, width, height);
  if (!frames.error.empty()) {
    state.SkipWithError(frames.error.c_str());
    return;
  }
  if (ErrorStatus s = frames.port.Render(); s.code || frames.port.scene()->faceCount() == 0) {
    state.SkipWithError(s.code ? s.text.c_str() : "nothing was drawn");
    return;
  }
  for (auto _ : state) {
    if (ErrorStatus s = frames.port.Render(); s.code) {
      state.SkipWithError(s.text.c_str());
      break;
    }
    // With present: the frame goes on to the window as the view's Blit sends it.
    if (present && engine().Blit() != 0) {
      state.SkipWithError("Blit failed");
      break;
    }
  }
  state.counters["faces"] = frames.port.scene()->faceCount();
}

void BM_ScenePortTenThousandNodes(benchmark::State& state) {
  NodeWall wall;
  QXRManager bus;
  runFrames(state, bus, wall.table);
}
BENCHMARK(BM_ScenePortTenThousandNodes)->Unit(benchmark::kMillisecond);

// The panorama named by LV_BENCH_PANORAMA, drawn (and presented) at a view size.
void runPanoramaFrames(benchmark::State& state, int width, int height, bool present) {
  const char* path = std::getenv("LV_BENCH_PANORAMA");
  if (!path || !*path) {
    state.SkipWithError("LV_BENCH_PANORAMA names no panorama (bench/viewer_pano_bench.py makes one)");
    return;
  }
  LoadedScene scene(path);
  if (!scene.table) {
    state.SkipWithError("the panorama cannot be loaded");
    return;
  }
  runFrames(state, scene.bus, *scene.table, width, height, present);
}

void BM_ScenePortPanorama(benchmark::State& state) { runPanoramaFrames(state, kWidth, kHeight, false); }
BENCHMARK(BM_ScenePortPanorama)->Unit(benchmark::kMillisecond);

// Draw and present per frame: the panorama at 1024 x 768, 1280 x 1024 and 1920 x 1080,
// each frame blitted to the (headless) view window.
void BM_ScenePortPanoramaPresented(benchmark::State& state) {
  runPanoramaFrames(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
}
BENCHMARK(BM_ScenePortPanoramaPresented)
    ->Args({1024, 768})
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

// The engine's mip-mapping option through its own message; the option outlives Destroy.
void setMipMaps(QXRManager& bus, bool on) {
  bus.addStream("RENDER", &engine(), "DLR");
  bus.writePath(":RENDER.MIPMAP");
  bus.writeChar(on ? 1 : 0);
  bus.handleMessage();
  bus.deleteStream(&engine());
}

// Draw and present per frame: the ring of 12 textured quads at the same three sizes, without
// mip levels, as the program draws a panorama's images (the panorama module turns them off).
void BM_ScenePortRingPresented(benchmark::State& state) {
  QuadRing ring;
  QXRManager bus;
  setMipMaps(bus, false);
  runFrames(state, bus, ring.table, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
  setMipMaps(bus, true);
}
BENCHMARK(BM_ScenePortRingPresented)
    ->Args({1024, 768})
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
