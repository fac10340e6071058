// The hotspot commands of the module's menus and toolbar: add, delete, edit, and the
// hotspot dialog with what follows it.
#include <algorithm>

#include "bus.h"
#include "panorama/commands.h"
#include "panorama/imagedlg_filter.h"
#include "panorama/imagedlg_session.h"
#include "panorama/links.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"
#include "panorama/ui/panoui.h"
#include "platform/notice.h"
#include "platform/profile.h"

namespace {

constexpr uint16_t kCorrectionNode = 1;

bool haveImagesAndScene(CQXRmain& main) { return !main.images.empty() && sceneHasNodes(); }

void resetCorrection() {
  RingScene scene = ringScene();
  if (!scene.transforms || scene.transformCount <= kCorrectionNode) return;
  scene.transforms[kCorrectionNode].SetBaseRotation(CVector(0, 0, 0));
  scene.transforms[kCorrectionNode].SetState(kMotionSettle);
}

// A new link (Create HotSpot) is placed by the next click after OK, or goes again; an
// existing one is deleted, updated with undo, or left.
void afterDialog(CQXRmain& main, int answer) {
  const int32_t index = main.selectedLink;
  if (main.editMode == kModeCreateHotspot) {
    if (answer == lv::IDOK) {
      main.sendPath(":CONTROL.CURSOR");
      main.sendString("CUR_LINK");
    } else if (const PanoLink* link = linkAt(main, index); link && link->sceneRow != 0) {
      delLink(main, index, 1);
    } else if (link) {
      // Never placed: there is no node to remove with it.
      main.links.erase(main.links.begin() + index);
      main.selectedLink = std::min(main.selectedLink, main.linkCount() - 1);
      main.setControl(kModeSelectCamera);
    }
    return;
  }
  if (answer == panoui::kDeleteAnswer) {
    delLink(main, index, 0);
  } else if (answer == lv::IDOK) {
    updateLink(main, index, 0);
    storeLink(main, index, kStoreModify);
  } else {
    main.setControl(kModeSelectCamera);
  }
}

}  // namespace

void showLinkInfo(CQXRmain& main) {
  PanoLink* link = linkAt(main, main.selectedLink);
  if (!link) return;
  resetCorrection();
  linkEditing().before = *link;
  // The link's picture is chosen in the image dialog, one image in the default filter,
  // over the module's own list of what is selected.
  ImageDialogSession pictures(false);
  ImageDialogRequest picture;
  picture.filter = kDefaultImageFilter;
  picture.viewMode = lv::appProfile().getProfileInt(kSettingsSection, "DlgViewImage", 2);
  picture.logic = &pictures;
  const int answer =
      panoui::hotspotDialog(*link, static_cast<uint32_t>(main.windowHandle), panoSettings().webHome, picture);
  afterDialog(main, answer == panoui::kNotShown ? lv::IDCANCEL : answer);
}

int OnAddLink(CQXRmain& main) {
  if (pano().view == 0) return static_cast<int>(BUS_NOTHING);
  if (!checkImages("create hotspot")) return 0;
  if (addLink(main) < 0) return 0;
  main.setControl(kModeCreateHotspot);
  showLinkInfo(main);
  return 0;
}

int OnDelLink(CQXRmain& main) {
  if (!haveImagesAndScene(main)) return static_cast<int>(BUS_NOTHING);
  return delLink(main, main.linkUnderCursor, 0);
}

int OnEditLink(CQXRmain& main) {
  if (!haveImagesAndScene(main) || !linkAt(main, main.linkUnderCursor)) return static_cast<int>(BUS_NOTHING);
  main.selectedLink = main.linkUnderCursor;
  showLinkInfo(main);
  return 0;
}

// What the mouse handler of the edit modes asks for.
void storeLinkAdded(CQXRmain& main, int32_t index) { storeLink(main, index, kStoreAdd); }
void placeLinkAtCursor(CQXRmain& main) { setLink(main, main.selectedLink); }
int32_t findLinkUnderCursor(CQXRmain& main) { return selectLink(main, -1) ? main.linkUnderCursor : -1; }
void joinPendingLinks(CQXRmain& main) { adoptPendingLinks(main); }
