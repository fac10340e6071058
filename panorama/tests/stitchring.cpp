#include "panorama/tests/stitchring.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "filelib/image.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "platform/handles.h"
#include "platform/tests/testutil.h"
#include "scene/dsktbl.h"
#include "scene/texturepixels.h"

namespace {

constexpr float kLens = 53.13f;

std::string generatorPath() {
  const char* source = std::getenv("LV_SOURCE_DIR");
  return std::string(source && *source ? source : ".") + "/tools/ringgen/ringgen.py";
}

uint16_t addArray(CDskTbl& table, int slot, uint32_t count, uint32_t size, uint16_t type) {
  uint16_t index = table.Add(count, size, type);
  table.SetSlotIndex(slot, index);
  return index;
}

// The scene builder's new layout: focal length in half pixels and the pan step.
void newLayout(int n, float width, float height, float& focalUnits, float& step) {
  float angle = width < height ? width / height * kLens : kLens;
  float factor = 1.1f;
  if (static_cast<float>(n) * angle / 0.9f >= 360.0f) {
    angle = 360.0f / static_cast<float>(n);
    factor = std::min(13.0f / static_cast<float>(n), 1.0f);
  }
  focalUnits = width * factor / std::tan(angle / 0.8f / 2.0f * 0.017453292f);
  step = angle;
}

}  // namespace

bool generateRing(const std::string& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/python3", generatorPath(), folder};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return lvtest::runProgram(argv).status == 0;
}

RingTruth readTruth(const std::string& folder) {
  RingTruth truth;
  std::ifstream in(folder + "/truth.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "focal") {
      words >> truth.focal;
    } else if (kind == "image") {
      int index;
      std::string file, word;
      float pan = 0, tilt = 0;
      words >> index >> file >> word >> pan >> word >> tilt;
      truth.files.push_back(folder + "/" + file);
      truth.pans.push_back(pan);
      truth.tilts.push_back(tilt);
    }
  }
  return truth;
}

RingFixture::RingFixture(const std::string& folder) : table_(std::make_unique<CDskTbl>()) {
  CQXRmain& main = qxrMain();
  main.close();
  main.state = kStateIdle;
  pano() = PanoModule();
  stitchRun() = StitchRun();
  if (bus_.addStream("MAIN", &main, "DLF") != 0) return;
  RingTruth truth = readTruth(folder);
  const int n = static_cast<int>(truth.files.size());
  if (n < 1) return;

  CDskTbl& t = *table_;
  t.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  addArray(t, kSlotNodes, static_cast<uint32_t>(n + 3), sizeof(node), kDskNode);
  addArray(t, kSlotTransforms, static_cast<uint32_t>(n + 3), sizeof(NodeTransform), kDskNodeTransform);
  addArray(t, kSlotCameras, 1, sizeof(camera), kDskCamera);
  addArray(t, kSlotMaterials, static_cast<uint32_t>(n + 1), sizeof(CMtl), kDskMaterial);
  NodeTransform* transforms = t.SlotRecords<NodeTransform>(kSlotTransforms);
  for (int i = 0; i < n + 3; ++i) transforms[i].Reset();

  float width = 0, height = 0;
  for (int j = 0; j < n; ++j) {
    CImage image;
    if (!image.Load(truth.files[static_cast<size_t>(j)])) return;
    std::vector<uint8_t> rgb = rgbPixels(image);
    uint16_t block = addBlockCopy(t, rgb.data(), rgb.size(), kDskTexturePixels);
    CMtl& m = t.SlotRecords<CMtl>(kSlotMaterials)[j];
    m.Reset();
    m.SetWidth(static_cast<uint16_t>(image.width));
    m.SetHeight(static_cast<uint16_t>(image.height));
    m.SetBitsPerPixel(24);
    m.SetPixels(block);
    PanoImage entry;
    entry.file = truth.files[static_cast<size_t>(j)];
    entry.width = image.width;
    entry.height = image.height;
    entry.node = j + 3;
    main.images.push_back(std::move(entry));
    width = std::max(width, static_cast<float>(image.width));
    height = std::max(height, static_cast<float>(image.height));
  }
  float focalUnits, step;
  newLayout(n, width, height, focalUnits, step);
  PanoModule& p = pano();
  p.maxWidth = width;
  p.maxHeight = height;
  p.referenceSide = std::max(width, height);
  p.focal = p.referenceSide / std::tan(kLens / 2.0f * 0.017453292f) * 2.0f;
  p.band = static_cast<int32_t>(width * 0.1f);
  p.nominalSpacing = step;
  for (int j = 0; j < n; ++j) {
    NodeTransform& node = transforms[j + 3];
    float pan = -static_cast<float>(j) * step;
    matrix m = matrix::Identity();
    m.SetRotation(0, 0, pan);
    node.SetBaseRotation(CVector(0, 0, pan));
    node.SetBasePosition(m.TransformPoint(CVector(0, focalUnits, 0)));
    updateNodeMatrix(node);
  }
  camera& c = t.SlotRecords<camera>(kSlotCameras)[0];
  c.SetFov(48.0f);
  c.SetNode(2);
  handle_ = lvHandleCreate(table_.get(), LV_HANDLE_SCENE_TABLE);
  p.tableHandle = handle_;
  ok_ = true;
}

RingFixture::~RingFixture() {
  qxrMain().close();
  qxrMain().state = kStateIdle;
  stitchRun() = StitchRun();
  pano().tableHandle = 0;
  lvHandleRelease(handle_, LV_HANDLE_SCENE_TABLE);
  bus_.deleteAllStreams();
}

int RingFixture::stitch(int maxCycles) {
  CQXRmain& main = qxrMain();
  if (OnStitching(main) != 0) return -1;
  int cycles = 0;
  // The finishing messages would go on to saving or the preview: the run stops before
  // they are delivered.
  while (cycles < maxCycles && main.state == kStateStitching) {
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
    main.handleCycle();
    ++cycles;
  }
  return cycles;
}

std::vector<float> RingFixture::pans() const {
  std::vector<float> result;
  CQXRmain& main = qxrMain();
  for (int j = 0; j < main.imageCount(); ++j) result.push_back(panOf(main, j));
  return result;
}

float RingFixture::focal() const { return ringRadius(qxrMain()) / 2.0f; }

float panStep(const std::vector<float>& pans, size_t i) {
  float from = pans[i], to = pans[(i + 1) % pans.size()];
  return from - NearestAngle(to, from);
}
