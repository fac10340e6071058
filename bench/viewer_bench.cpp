// bench-libs: lv_ports lv_viewscene lv_render lv_importer lv_filestream lv_bus
// The view's 3D port drawing frames through its scene stream (IScene::Render) on the
// render engine at 1024 x 768 headless: every step of a frame (viewport, frame advance,
// evaluation, depth sort, lights, the opaque and transparent passes) for
//  - a scene of 10,000 mesh nodes (a grid of small self-lit quads, one shared mesh), and
//  - a panorama made by the batch job: a ".qxr" folder named by LV_BENCH_PANORAMA
//    (bench/viewer_pano_bench.py makes one and runs this benchmark on it; without the
//    variable that figure is skipped).
// The time of each figure is milliseconds per frame; the blit to the view window is part
// only of BM_ScenePortPanoramaPresented (draw and present at three view sizes).
#include <benchmark/benchmark.h>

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
    const int tris[2][3] = {{0, 2, 1}, {0, 3, 2}};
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

}  // namespace

BENCHMARK_MAIN();
