/*
 * Joins the models of the four pages over one table, sends the opened ones back on OK, and decides
 * whether a table can have the sheet at all.
 */
#include "viewer/sceneopt_model.h"

SceneOptionsModel::SceneOptionsModel(CDskTbl& table, ScenePageSite& site)
    : cameras(table, site), objects(table), nodes(table), timing(site), table_(table) {}

int SceneOptionsModel::Ok(int activePage, int nodesSelectedItemNode) {
  if (opened_[kTiming] && !timing.Check()) return kTiming;
  if (opened_[kCameras]) cameras.Ok(table_);
  if (opened_[kObjects]) objects.Ok(table_);
  if (opened_[kNodes]) nodes.Ok(table_, nodesSelectedItemNode);
  if (opened_[kTiming]) timing.Ok(table_);
  // Reached only when no page refused; an index outside 0 to 3 is remembered as 0.
  lastScenePage = activePage >= 0 && activePage < kPages ? activePage : 0;
  return -1;
}

bool SceneOptionsAvailable(const CDskTbl* table) {
  if (!table || table->descriptorArray() == 0 || table->slotIndex(kSlotDirectory) == kNone) return false;
  return slotCount<node>(*table, kSlotNodes) > 0;
}
