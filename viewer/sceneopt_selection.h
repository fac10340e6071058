#pragma once
// What the scene option pages remember from one opening of the sheet to the next: the
// camera, mesh and node shown (kNone at program start, never reset when another scene
// is loaded, so they may lie beyond a new scene's arrays) and the page last closed
// with OK.
#include <cstdint>

extern uint16_t selectedCamera;
extern uint16_t selectedObject;
extern uint16_t selectedNode;
extern int lastScenePage;

// The remembered values as at program start (tests).
void resetSceneOptionSelections();

// What a page needs around it: the warning box (caption "WARNING", warning icon).
class ScenePageSite {
 public:
  virtual ~ScenePageSite() = default;
  virtual void warn(const char* text) = 0;
};
