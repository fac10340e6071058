#pragma once
// Port definitions: sub-viewports of a 3D port, each with its own camera and its own
// hidden nodes. Filled by the configuration key "window" and by the importer's "PORT"
// messages; read by the 3D ports and the scene stream.
#include <cstdint>
#include <vector>

struct CPortHide {
  char name[44] = {};  // node name
  int32_t nodeIndex = -1;
  int32_t saved = 0;  // the node's hidden bit, kept during a render pass
};

struct CPortDef {
  char name[32] = {};  // empty for the whole-port definition
  int32_t left = 0;    // in units of a 640 x 480 port
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  char camera[12] = {};
  int16_t cameraIndex = -1;  // -1 = not resolved
  int16_t mirror = 0;
  std::vector<CPortHide> hides;
};

// The one process-wide list.
std::vector<CPortDef>& portDefinitions();
