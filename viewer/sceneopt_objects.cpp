/*
 * Edits the forced fill mode of meshes in a private copy of the records, which reaches the table
 * only through Ok. values holds the one mesh on display: ShowObject unpacks a record into it and
 * StoreObject packs its fill choice back into the flags. SelectionChanged has to store before it
 * moves selectedObject, because Selection() names the record for both steps.
 */
#include "viewer/sceneopt_objects.h"

ObjectsPageModel::ObjectsPageModel(const CDskTbl& table) : objects_(table, kSlotObjects) {
  if (selectedObject == kNone) selectedObject = 0;
}

std::vector<std::string> ObjectsPageModel::ListTexts() const {
  std::vector<std::string> texts;
  for (const object& o : objects_.records()) texts.push_back(o.name());
  return texts;
}

int ObjectsPageModel::Selection() const { return selectedObject < count() ? selectedObject : -1; }

void ObjectsPageModel::ShowObject(int index) {
  const object* o = objects_.at(index);
  if (!o) {
    values = Values{};
    return;
  }
  values.name = o->name();
  values.vertexCount = o->vertexCount();
  values.faceCount = o->faceCount();
  const int mode = (o->flags() & kObjectFillMask) >> kObjectFillShift;
  values.forced = mode != 0 ? 1 : 0;
  // The stored mode runs against the radio index: 3 is kSolid, 2 kWireframe, 1 kPoint, and 0 means
  // not forced.
  values.fill = mode != 0 ? 3 - mode : kSolid;
}

void ObjectsPageModel::StoreObject(int index) {
  object* o = objects_.at(index);
  if (!o) return;
  const int fill = values.fill >= kSolid && values.fill <= kPoint ? values.fill : kSolid;
  const int mode = values.forced ? 3 - fill : 0;
  o->SetFlags(static_cast<uint8_t>((o->flags() & ~kObjectFillMask) | (mode << kObjectFillShift)));
}

void ObjectsPageModel::SelectionChanged(int index) {
  StoreObject(Selection());
  selectedObject = index >= 0 && index < count() ? static_cast<uint16_t>(index) : kNone;
  ShowObject(Selection());
}

void ObjectsPageModel::Ok(CDskTbl& table) {
  StoreObject(Selection());
  objects_.copyBack(table);
}
