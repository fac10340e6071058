// The command dispatcher, the edit modes and the mouse.
#include <cmath>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/panohost.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "scene/dsktbl.h"
#include "scene/vecmath.h"

namespace {

struct ModeRow {
  int32_t id;
  const char* status;
  int minimumImages;  // images needed to enter
  uint16_t currentNode;
};

const ModeRow kModes[] = {
    {kModeSelectCamera, " Select Camera", 1, 2},  {kModeSelectImage, " Select Image", 2, 1},
    {kModeTiltLens, " Tilt/Lens Tuning", 2, 1},   {kModeMoveHotspot, " Move HotSpot", 1, 1},
    {kModeCreateHotspot, " Create HotSpot", 1, 2},
};

const ModeRow* findMode(int32_t id) {
  for (const ModeRow& row : kModes)
    if (row.id == id) return &row;
  return nullptr;
}

using Handler = int (*)(CQXRmain&);

struct CommandRow {
  int32_t id;
  const char* log;
  Handler handler;
};

int onFileSaveAsk(CQXRmain& m) { return OnFileSave(m, 1); }
int onProjSaveAsk(CQXRmain& m) { return OnProjSave(m, 1); }

const CommandRow kCommands[] = {
    {33001, "OnFileNew  \n", OnFileNew},     {33002, "OnFileOpen \n", OnFileOpen},
    {33003, "OnProjOpen \n", OnProjOpen},    {33010, "OnFileSave \n", onFileSaveAsk},
    {33011, "OnProjSave \n", onProjSaveAsk}, {33014, "OnPreview  \n", OnPreview},
    {33015, "OnBlending \n", OnBlending},    {33017, "OnInfo     \n", OnInfo},
    {33018, "OnOptions\n", OnOptions},       {33019, "OnStitching\n", OnStitching},
    {33021, "OnSelect   \n", OnSelect},      {33022, "OnDelete   \n", OnDelete},
    {33024, "OnMoveL    \n", OnMoveL},       {33025, "OnMoveR    \n", OnMoveR},
    {33030, "OnAddLink  \n", OnAddLink},     {33031, "OnDelLink  \n", OnDelLink},
    {33032, "OnEditLink \n", OnEditLink},    {33033, "OnMoveLink \n", OnMoveLink},
    {33034, "OnScaleLink\n", OnScaleLink},
};

// The modes in which a released button ends the drag and returns to Select Camera.
bool isDragMode(int32_t mode) {
  return mode == kModeTiltLens || mode == kModeSelectImage || mode == kModeMoveHotspot ||
         mode == kModeCreateHotspot;
}

}  // namespace

void CQXRmain::button(int32_t id) {
  traceLog("CQXRmain::button %d\n", id);
  if (setControl(id) == 1) {
    traceLog("setControl return=1\n");
    if (editMode == kModeTiltLens || editMode == kModeSelectImage || editMode == kModeMoveHotspot)
      findFacingImage(*this);
    return;
  }
  if (id == 33007 || id == 33009) {
    postKeyDown(id == 33007 ? lv::VK_NEXT : lv::VK_PRIOR);
    return;
  }
  if (id == 33008) {
    if (camera* c = currentCamera(sceneTable())) c->SetFov(pano().cameraFov);
    showWindow();
    return;
  }
  for (const CommandRow& row : kCommands) {
    if (row.id != id) continue;
    traceLog("%s", row.log);
    row.handler(*this);
    return;
  }
}

int CQXRmain::setControl(int32_t id) {
  if (pano().toolbar == 0) return 0;
  pano().rerender = 1;
  const ModeRow* mode = findMode(id);
  if (!mode) return 0;
  placedLink = -1;
  bus->writePath(":MAIN.SHOW.STATUS");
  bus->writeString(mode->status);
  bool canEnter = imageCount() >= mode->minimumImages;
  editMode = canEnter ? id : kModeSelectCamera;
  for (const ModeRow& row : kModes) pressToolbarButton(row.id, canEnter && row.id == editMode);
  if ((id == kModeSelectCamera || id == kModeSelectImage || id == kModeTiltLens) && !sceneHasNodes()) {
    if (checkImages("do action") == 0) return 0;
  }
  if (imageCount() < 1 || !sceneHasNodes()) return 0;
  CDskTbl* table = sceneTable();
  ViewState view = table->viewState();
  view.SetCurrentNode(mode->currentNode);
  table->SetViewState(view);
  if (canEnter) state = kStateEditing;
  return 1;
}

void CQXRmain::decodeMouse(const std::string& what) {
  readMouse();
  if (what == "MOVE") {
    if (mouseButton == 0 && (editMode == kModeSelectImage || editMode == kModeSelectCamera)) hoverImage();
  } else if (what == "DOWN") {
    if (state == kStateStitching) pressToolbarButton(kCmdStitching, false);
    state = mouseButton != 0 ? kStateEditing : kStateIdle;
    if (mouseButton != 0 && editMode == kModeCreateHotspot) {
      placeLinkAtCursor(*this);
      setControl(kModeMoveHotspot);
      placedLink = selectedLink;
    } else if (mouseButton == 0 && isDragMode(editMode)) {
      // The press that lets go of a held view: a link placed by a click is recorded here,
      // as a drag's release records it, so that it can be undone.
      if (editMode == kModeMoveHotspot && placedLink >= 0 && placedLink == selectedLink) {
        storeLinkAdded(*this, selectedLink);
      }
      placedLink = -1;
      bus->writePath(":MAIN.BUTTON");
      bus->writeInt(kModeSelectCamera);
    }
  } else if (what == "UP") {
    state = mouseButton != 0 ? kStateEditing : kStateIdle;
    if (mouseButton == 0 && isDragMode(editMode)) {
      if (editMode == kModeMoveHotspot) storeLinkAdded(*this, selectedLink);
      placedLink = -1;
      bus->writePath(":MAIN.BUTTON");
      bus->writeInt(kModeSelectCamera);
    } else if (mouseButton == 2) {
      showContextMenu(*this);
    } else if (mouseButton == 1) {
      if (linkUnderCursor >= 0) {
        bus->writePath(":CONTROL.DOWN");
        bus->writeInt(1);
        bus->writePath(":MAIN.LINK.INFO");
        bus->writeInt(linkUnderCursor);
      } else {
        bus->writePath(":MAIN.CONTROL.DMOV");
        bus->writeFloat(0.0f);
      }
    }
  }
}

void CQXRmain::decodeControlMove() {
  float move[3] = {0, 0, 0};
  float rotation[3] = {0, 0, 0};
  bus->readBytes(move, 12);
  bus->readBytes(rotation, 12);
  if (imageCount() == 0) return;
  if (editMode == kModeTiltLens) {
    tiltLensDrag(*this, rotation[0], rotation[1]);
  } else if (editMode == kModeSelectImage) {
    moveImageDrag(*this, rotation[0], rotation[1]);
  } else if (editMode == kModeMoveHotspot) {
    moveLinkDrag(*this, rotation[0], rotation[1]);
  }
}

// The image under the cursor: the one whose frame sees the cursor's view direction as
// the shortest vector.
void CQXRmain::hoverImage() {
  if (findLinkUnderCursor(*this) >= 0) return;
  CDskTbl* table = sceneTable();
  if (!table || imageCount() <= 1 || state == kStateStitching) return;
  NodeTransform* transforms = table->SlotRecords<NodeTransform>(kSlotTransforms);
  uint32_t nodeCount = table->SlotCount(kSlotTransforms);
  if (!transforms || pano().viewWidth <= 0 || pano().viewHeight <= 0) return;
  CVector direction(2.0f * static_cast<float>(mouseX) / static_cast<float>(pano().viewWidth) - 1.0f, 1.0f,
                    -(2.0f * static_cast<float>(mouseY) / static_cast<float>(pano().viewHeight) - 1.0f));
  int best = -1;
  float bestLength = INFINITY;
  for (int i = 0; i < imageCount(); ++i) {
    uint32_t node = static_cast<uint32_t>(images[static_cast<size_t>(i)].node);
    if (node >= nodeCount) continue;
    matrix inverse = transforms[node].world();
    inverse.Invert();
    CVector local = inverse.TransformPoint(direction);
    float length = local.Length();
    if (length < bestLength) {
      bestLength = length;
      best = images[static_cast<size_t>(i)].node - 3;
    }
  }
  if (best < 0 || best >= imageCount()) return;
  imageUnderCursor = best;
  const PanoImage& image = images[static_cast<size_t>(best)];
  if (pano().singlePanorama && best == 0)
    showStatus("Image %s", setName.c_str());
  else
    showStatus("%s  %s", image.name.c_str(), image.file.c_str());
  if (editMode == kModeSelectImage) selectedImage = best;
}
