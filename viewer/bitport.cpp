// CBitPort: one material of the table as the background of the port's viewport.
#include "viewer/bitport.h"

#include "irender.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"

CBitPort::~CBitPort() = default;

ErrorStatus CBitPort::Init(CDskTbl* table) {
  if (group_ < 0 || !windowExists()) return NotInitialized();
  if (!engine_) return ErrorStatus();
  // A group the engine refused cannot hold the viewport and the material: stop here with
  // the engine's own text rather than fail at the next step with a misleading one.
  if (int32_t r = engine_->InitGroup(group_, table)) return EngineFailure(r, "Can't init Group\n");
  int count = 0;
  material_ = table ? slotRecords<CMtl>(*table, kSlotMaterials, count) : nullptr;
  constexpr int32_t kCheck = RenderError::ProgrammerCheck;
  if (!material_) {
    ErrorStatus status;
    status.code = kCheck;
    status.text = "Can't init Bitmap\n";
    return status;
  }
  engine_->InitTransforms(group_);
  CFRect rect{left_, top_, right_, bottom_};
  if (engine_->InitViewports(group_, &rect, 1)) return EngineFailure(kCheck, "Can't init Viewports\n");
  if (engine_->InitMaterials(group_, material_, 1)) return EngineFailure(kCheck, "Can't init Bitmap\n");
  if (engine_->SetBackground(group_, 0)) return EngineFailure(kCheck, "Can't set Bitmap to Background\n");
  return ErrorStatus();
}

ErrorStatus CBitPort::Render() {
  if (!IsValid() || !engine_) return ErrorStatus();
  engine_->SetCurrentViewport(group_, 0);
  // Clearing the target paints the background material.
  if (engine_->ClearCurrentViewport(1, 0)) return EngineFailure(RenderError::ProgrammerCheck, "Render Bitmap failed\n");
  return ErrorStatus();
}

void CBitPort::Fini() {
  if (IsValid() && engine_) {
    engine_->FiniMaterials(group_);
    engine_->FiniViewports(group_);
  }
  material_ = nullptr;
  DestroyWindow();
}

int CBitPort::IsValid() { return group_ >= 0 && windowExists() && material_ ? 1 : 0; }

void CBitPort::Info(std::string& text) {
  if (!IsValid()) {
    text.clear();
    return;
  }
  text = "Bitmap '" + name_ + "', " + std::to_string(material_->width()) + "x" + std::to_string(material_->height());
}
