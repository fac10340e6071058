/*
 * Defines the remembered selections and page as globals, so they outlive each sheet.
 */
#include "viewer/sceneopt_selection.h"

#include "scenerecords.h"

uint16_t selectedCamera = kNone;
uint16_t selectedObject = kNone;
uint16_t selectedNode = kNone;
int lastScenePage = 0;

void resetSceneOptionSelections() {
  selectedCamera = selectedObject = selectedNode = kNone;
  lastScenePage = 0;
}
