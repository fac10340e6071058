// IScene: registration, binding to a table and an engine, geometry and render data.
#include "viewer/scene.h"

#include <cmath>

#include "bus.h"
#include "core/trace.h"
#include "irender.h"
#include "platform/notice.h"
#include "scene/dsktbl.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "scene/track.h"
#include "viewer/materialcache.h"

ErrorStatus sceneError;
CTrack* sceneTrack = nullptr;
int playState = 0;

namespace {
constexpr int32_t kCheck = RenderError::ProgrammerCheck;

void invalidQxr() { lv::messageBox("Invalid QXR!", "", lv::MB_OK | lv::MB_ICONSTOP); }

// c + t x (255 - c), truncated; t outside 0..1 (or not a number) would leave the byte range.
uint8_t brighten(uint8_t c, float t) {
  if (!(t > 0.0f)) return c;
  if (t > 1.0f) t = 1.0f;
  return static_cast<uint8_t>(static_cast<float>(c) + t * static_cast<float>(255 - c));
}
}  // namespace

bool usableTable(const CDskTbl* table) {
  return table && table->descriptorArray() != 0 && table->slotIndex(kSlotDirectory) != kNone;
}

IScene::IScene(QXRManager& owner) {
  frameMatrix_.SetIdentity(1.0f);
  if (owner.addStream(name_.c_str(), this, "") == 0)
    registered_ = true;
  else
    invalidQxr();
}

IScene::~IScene() {
  sceneError = ErrorStatus();
  if (sceneTrack && bus) bus->deleteStream(sceneTrack);
  sceneTrack = nullptr;
}

int IScene::close() {
  Fini();
  return 0;
}

ErrorStatus IScene::Fail(int32_t code, const std::string& text) {
  sceneError.code = code;
  sceneError.text = text;
  return sceneError;
}

ErrorStatus IScene::EngineFail(int32_t code, const char* step) {
  const std::string* text = engine_ ? engine_->GetErrorText() : nullptr;
  return Fail(code, std::string(step) + (text ? *text : ""));
}

int IScene::IsValid() const {
  return engine_ && geometry_ == 1 && renderData_ == 1 && usableTable(table_) ? 1 : 0;
}

ErrorStatus IScene::Init(CDskTbl* table, int group, IRender* engine, IRender2* engine2) {
  if (!usableTable(table) && !usableTable(table_)) return Fail(kCheck, "No Data to Init Scene");
  // Geometry and render data go to an engine: without one nothing can be bound.
  if (!engine) return Fail(RenderError::NotInitialized, "No Render Engine to Init Scene");
  group_ = group;
  engine_ = engine;
  // A table that cannot be read (no descriptor directory) is treated like no table: the
  // bound one stays, rather than binding a table that every later step would fail on.
  if (usableTable(table)) table_ = table;
  engine2_ = engine2;
  if (ErrorStatus status = InitGeometry(); status.code) return status;
  if (ErrorStatus status = InitRenderData(); status.code) return status;
  SceneTables tables(table_);
  tables.ResetLocalMatrices();
  // One track per scene: a repeated Init (a new engine bound to the view) replaces the
  // earlier track, so exactly one "TRACK" is bound to the table.
  if (sceneTrack && bus) bus->deleteStream(sceneTrack);
  sceneTrack = new CTrack(table_);
  QXRManager* owner = bus;
  const int result = owner ? owner->addStream("TRACK", sceneTrack, "") : BUS_NOT_FOUND;
  if (result != 0) {
    ErrorStatus cause(result);
    sceneError.code = result;
    sceneError.text = cause.text;
    if (!owner) delete sceneTrack;
    // A failed registration already deleted nothing the bus owns; the track is ours.
    sceneTrack = nullptr;
    invalidQxr();
  }
  return ErrorStatus();
}

ErrorStatus IScene::InitGeometry() {
  if (!table_) return ErrorStatus();
  traceLog("IScene::Init Geometry\n");
  if (slotCount<camera>(*table_, kSlotCameras) == 0) return Fail(kCheck, "No Cameras in 3D-Base");
  int count = 0;
  if (object* objects = slotRecords<object>(*table_, kSlotObjects, count); objects && count > 0)
    if (engine_->InitMeshes(group_, objects, static_cast<unsigned short>(count)) < 0)
      return EngineFail(kCheck, "InitMeshes failed\n");
  if (engine_->InitTransforms(group_) < 0) return EngineFail(kCheck, "InitTransforms failed\n");
  geometry_ = 1;
  return ErrorStatus();
}

ErrorStatus IScene::InitRenderData() {
  if (!table_) return ErrorStatus();
  traceLog("IScene::Init Render Data\n");
  int count = 0;
  if (color* palette = slotRecords<color>(*table_, kSlotPalette, count); palette && count >= 256)
    if (engine_->SetPalette(palette)) return EngineFail(kCheck, "Set Palette to Render failed\n");
  if (light* lights = slotRecords<light>(*table_, kSlotLights, count); lights && count > 0)
    if (engine_->InitLights(group_, lights, static_cast<unsigned short>(count)))
      return EngineFail(kCheck, "Can't init Lights\n");
  if (CMtl* materials = slotRecords<CMtl>(*table_, kSlotMaterials, count); materials && count > 0) {
    if (engine_->InitMaterials(group_, materials, static_cast<unsigned short>(count)))
      return EngineFail(kCheck, "Can't init Materials\n");
    // The last material is the scene's background.
    if (engine_->SetBackground(group_, static_cast<unsigned short>(count - 1)))
      return EngineFail(kCheck, "Can't set Background\n");
  }
  if (environment* env = slotRecords<environment>(*table_, kSlotEnvironment, count); env && count > 0) {
    // The brightening is spent once, so that a second initialisation does not brighten again.
    SceneSettings settings = table_->settings();
    const float t = settings.floatValue(SceneSettings::kAmbientBrightening);
    settings.SetFloat(SceneSettings::kAmbientBrightening, 0.0f);
    table_->SetSettings(settings);
    const color a = env->ambient();
    if (engine_->SetAmbientColor(color{brighten(a.r, t), brighten(a.g, t), brighten(a.b, t)}))
      return EngineFail(kCheck, "Can't set Ambient\n");
  }
  renderData_ = 1;
  return ErrorStatus();
}

ErrorStatus IScene::FiniRenderData() {
  if (renderData_) {
    engine_->FiniLights(group_);
    engine_->FiniMaterials(group_);
    renderData_ = 0;
    traceLog("IScene::Fini Render Data\n");
  }
  return ErrorStatus();
}

ErrorStatus IScene::FiniGeometry() {
  if (geometry_) {
    engine_->FiniMeshes(group_);
    geometry_ = 0;
    traceLog("IScene::Fini Geometry\n");
  }
  return ErrorStatus();
}

void IScene::ReleaseEngine() {
  if (engine_) {
    FiniRenderData();
    FiniGeometry();
  }
  geometry_ = renderData_ = 0;
  engine_ = nullptr;
  engine2_ = nullptr;
}

ErrorStatus IScene::Fini() {
  ReleaseEngine();
  table_ = nullptr;
  return ErrorStatus();
}
