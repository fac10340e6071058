#pragma once
// The fault plan of the device layer: conditions that real display drivers produce and a
// memory device never would (refused modes, lost surfaces, exhausted memory, busy blits,
// missing interfaces...), so that the render engine's fallback chains can be tested.
// Set through this API, or for a whole process through the environment variable
// LUMIVEX_DEVICE_FAULTS, read when the layer is first used, for example
//   LUMIVEX_DEVICE_FAULTS="refuse-mode=1024x768x32,busy-blits=2,z-formats=1"
// Items (separated by ',' or ';'):
//   refuse-mode=WxHxBPP     SetDisplayMode refuses that mode (DDERR_INVALIDMODE); repeatable
//   lose-at-present=N       the Nth Blt or Flip onto a primary surface finds every surface lost
//   oom-at-create-surface=N the Nth CreateSurface fails with DDERR_OUTOFVIDEOMEMORY
//   busy-blits=N            the next N Blt or Flip calls answer DDERR_SURFACEBUSY
//   missing=NAME            QueryInterface refuses that interface (IDirectDraw4, IDirect3D3,
//                           IDirect3DTexture2, IDirect3DDevice2); repeatable
//   fail-create-device      CreateDevice fails with D3DERR_INITFAILED
//   z-formats=N             only the first N depth formats (16, 24, 32) exist
//   second-driver-fails     a second driver is listed whose DirectDrawCreate fails
//   square-textures         textures must be square (D3DPTEXTURECAPS_SQUAREONLY)
//   max-texture=N           the largest texture side (default 2048)
//   video-memory=MB         the video memory (default 256)
//   wrong-mode              restoring a lost surface answers DDERR_WRONGMODE
//   desktop-depth=BPP       the desktop's depth (8, 16, 24 or 32)
//   fail-device-caps        the device's GetCaps fails with DDERR_GENERIC
//   short-mode=N            the Nth display mode is enumerated with a description of the
//                           wrong size (an older DirectDraw's)
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/ddtypes.h"

namespace lv::dd {

struct ModeSize {
  uint32_t width = 0, height = 0, bitsPerPixel = 0;
  bool operator==(const ModeSize&) const = default;
};

struct DeviceFaults {
  std::vector<ModeSize> refusedModes;
  uint32_t loseAtPresent = 0;
  uint32_t outOfMemoryAtCreateSurface = 0;
  uint32_t busyBlits = 0;
  std::vector<GUID> missingInterfaces;
  bool failCreateDevice = false;
  bool failDeviceCaps = false;
  uint32_t depthFormatCount = 3;
  bool failingSecondDriver = false;
  bool squareOnlyTextures = false;
  uint32_t maxTextureSize = 2048;
  uint32_t videoMemoryMB = 256;
  bool wrongModeOnRestore = false;
  uint32_t desktopDepth = 0;  // 0: the display's own
  uint32_t shortModeDescription = 0;  // 1-based; 0: none

  // Counters of the calls the numbered faults count, and of the mode calls (tests).
  uint32_t presentCalls = 0;
  uint32_t createSurfaceCalls = 0;
  uint32_t cooperativeLevelCalls = 0;
  uint32_t restoreDisplayModeCalls = 0;
};

// The process-wide plan; on first use it is read from LUMIVEX_DEVICE_FAULTS.
DeviceFaults& deviceFaults();
// Back to a plan without faults (the environment is not read again).
void resetDeviceFaults();
// Replaces the plan with the one LUMIVEX_DEVICE_FAULTS names (none when unset); false when
// the text holds an unknown or malformed item, which stderr reports.
bool loadDeviceFaultsFromEnvironment();
// Parses a plan in the environment variable's syntax; false with a message on an unknown
// or malformed item (the items before it are kept).
bool parseDeviceFaults(const std::string& text, DeviceFaults& plan, std::string* error);

bool interfaceIsMissing(const GUID& iid);
bool modeIsRefused(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
// Counts one CreateSurface call; true when this is the one that must run out of memory.
bool createSurfaceRunsOutOfMemory();
// Counts one Blt/Flip onto a primary; true when every surface must be lost now.
bool presentLosesSurfaces();
// True (and counts down) while blits are to answer that they are busy.
bool blitIsBusy();

}  // namespace lv::dd
