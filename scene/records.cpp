// Defaults of new scene records and of the header's view state and settings.
#include <cstring>

#include "scenerecords.h"

namespace {
template <class Record>
void zero(Record& r) {
  std::memset(static_cast<void*>(&r), 0, sizeof(Record));
}

constexpr color kWhite{255, 255, 255};
}  // namespace

void ViewState::Reset() {
  zero(*this);
  SetCurrentCamera(0);
  SetCurrentNode(kNone);
  lv::packed::store<uint16_t>(this, offsetof(ViewState, reserved35_), kNone);
  lv::packed::store<uint16_t>(this, offsetof(ViewState, reserved31_), kNone);
  SetSelectedView(0);
  lv::packed::store<uint16_t>(this, offsetof(ViewState, reserved32_), 1);
}

float SceneSettings::floatValue(size_t slot) const {
  const uint32_t bits = raw(slot);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void SceneSettings::SetFloat(size_t slot, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  SetRaw(slot, bits);
}

void SceneSettings::Reset() {
  static constexpr int32_t kInts[kSlots] = {1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (size_t slot = 0; slot < kSlots; ++slot) SetInt(slot, kInts[slot]);
  SetFloat(kAmbientBrightening, 0.25f);
  SetFloat(kFrameMilliseconds, 40.0f);
  SetFloat(kKeptFloat, 1000.0f);
}

void node::Reset() {
  zero(*this);
  SetParent(kNone);
  SetNextSibling(kNone);
  SetFirstChild(kNone);
  SetTypeIndex(kNone);
  SetMatrixKeys(kNone);
  SetHideKeys(kNone);
  SetType(kNodeDummy);
}

void camera::Reset() {
  zero(*this);
  SetFogNear(1.0f);
  SetFogFar(10000.0f);
}

void object::Reset() {
  zero(*this);
  SetVertices(kNone);
  SetFaces(kNone);
  SetFaceNormals(kNone);
  SetVertexNormals(kNone);
  SetMorphKeys(kNone);
}

void light::Reset() {
  zero(*this);
  SetMultiplier(1.0f);
  SetNode(kNone);
  SetTargetNode(kNone);
  SetColour(kWhite);
}

void CMtl::Reset() {
  zero(*this);
  SetFlags(2);
  SetDiffuse(kWhite);
  SetSpecular(kWhite);
  SetBitsPerPixel(8);
  SetFrameCount(1);
  SetReserved43(1);
  SetFramePeriod(50);
  SetPixels(kNone);
  SetPalette(kNone);
  SetRemap(kNone);
  SetLegacyReference(kNone);
}

void NodeTransform::Reset() {
  zero(*this);
  SetBaseScale({1, 1, 1});
  SetScale({1, 1, 1});
  SetLocal(matrix::Identity());
  SetWorld(matrix::Identity());
  SetExtra(matrix::Identity());
}

void FrameRange::Reset() {
  zero(*this);
  SetFrameCount(1);
}
