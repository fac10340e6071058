/*
 * Edits a private copy of the camera records. ShowCamera loads one record into values, the page
 * changes values, and StoreCamera checks them and writes them into the copy before another camera
 * is shown or on OK. The camera shown is kept in selectedCamera, outside the model, and current_
 * is a separate index. The table is written only in Ok.
 */
#include "viewer/sceneopt_cameras.h"

#include "scene/sceneglobals.h"

CamerasPageModel::CamerasPageModel(const CDskTbl& table, ScenePageSite& site)
    : site_(site), cameras_(table, kSlotCameras) {
  const uint16_t current = table.viewState().currentCamera();
  // A table with no current camera counts as having camera 0 current, so the first row gets the
  // mark.
  current_ = current == kNone ? 0 : current;
  if (selectedCamera == kNone) selectedCamera = static_cast<uint16_t>(current_);
}

std::string CamerasPageModel::ListText(int index) const {
  const camera* c = cameras_.at(index);
  if (!c) return "";
  return (index == current_ ? " * " : "   ") + c->name();
}

std::vector<std::string> CamerasPageModel::ListTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < count(); ++i) texts.push_back(ListText(i));
  return texts;
}

// With 3 cameras a selectedCamera of 5, left from a larger table, gives -1.
int CamerasPageModel::Selection() const { return selectedCamera < count() ? selectedCamera : -1; }

void CamerasPageModel::Open() { ShowCamera(Selection()); }

void CamerasPageModel::ShowCamera(int index) {
  const camera* c = cameras_.at(index);
  if (!c) {
    values = Values{};
    values.farMode = values.nearMode = 0;
    return;
  }
  values.name = c->name();
  values.fov = c->fov();
  values.fogNear = c->fogNear();
  values.fogFar = c->fogFar();
  values.nearMode = (c->flags() & kCameraNearSet) ? 1 : 0;
  values.farMode = (c->flags() & kCameraFarSet) ? 1 : 0;
  // A near distance of 0 shows the default only in Auto; a far distance of 0 shows it in both
  // modes.
  values.nearDistance = c->nearClip() == 0.0f && values.nearMode == 0 ? defaultNearClip : c->nearClip();
  values.farDistance = c->farClip() == 0.0f ? defaultFarClip : c->farClip();
}

void CamerasPageModel::CheckValues() {
  if (values.nearDistance == 0.0f) values.nearDistance = 1.0f;
  // The planes are compared only when both are Manual, as an Auto distance is not stored. Near 10
  // with far 5 gives far 10.
  if (values.nearMode == 1 && values.farMode == 1 && values.farDistance < values.nearDistance) {
    values.farDistance = values.nearDistance;
    site_.warn("Far Clip Plane must be greater than Near!");
  }
  if (values.fogFar < values.fogNear) {
    values.fogFar = values.fogNear;
    site_.warn("Far Fog Range must be greater than Near!");
  }
}

void CamerasPageModel::StoreCamera(int index) {
  CheckValues();
  camera* c = cameras_.at(index);
  if (!c) return;
  c->SetFov(values.fov);
  // Both mode bits are cleared first, so that a change to Auto drops its bit while the record's
  // other flags stay.
  uint16_t flags = c->flags() & ~(kCameraNearSet | kCameraFarSet);
  if (values.nearMode == 1) flags |= kCameraNearSet;
  if (values.farMode == 1) flags |= kCameraFarSet;
  c->SetFlags(flags);
  if (values.nearMode == 1) c->SetNearClip(values.nearDistance);
  if (values.farMode == 1) c->SetFarClip(values.farDistance);
  c->SetFogNear(values.fogNear);
  c->SetFogFar(values.fogFar);
}

void CamerasPageModel::SelectionChanged(int index) {
  // Must come before selectedCamera changes: values still belong to the camera shown until now.
  StoreCamera(Selection());
  selectedCamera = index >= 0 && index < count() ? static_cast<uint16_t>(index) : kNone;
  ShowCamera(Selection());
}

std::vector<int> CamerasPageModel::SetCurrent() {
  const int shown = Selection();
  if (shown < 0) return {};
  const int old = current_;
  current_ = shown;
  // The old index comes from the view state and may lie beyond the list, which then has no row for
  // it to update.
  if (old == shown || old >= count()) return {shown};
  return {old, shown};
}

void CamerasPageModel::Ok(CDskTbl& table) {
  StoreCamera(Selection());
  // If the copy was refused, the current camera is left alone too, as its index counts cameras of
  // the copy.
  if (!cameras_.copyBack(table)) return;
  ViewState view = table.viewState();
  view.SetCurrentCamera(static_cast<uint16_t>(current_));
  table.SetViewState(view);
}
