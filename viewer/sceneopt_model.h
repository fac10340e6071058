#pragma once
// The "Scene Options" sheet without the toolkit: the four pages in the order Cameras,
// Objects, Nodes, Timing over the document's current table. Until OK nothing reaches
// the table; OK hands back the pages that were opened, and only those.
#include "viewer/sceneopt_cameras.h"
#include "viewer/sceneopt_nodes.h"
#include "viewer/sceneopt_objects.h"
#include "viewer/sceneopt_timing.h"

class QXRManager;

class SceneOptionsModel {
 public:
  enum Page : int { kCameras = 0, kObjects = 1, kNodes = 2, kTiming = 3, kPages = 4 };

  SceneOptionsModel(CDskTbl& table, ScenePageSite& site);

  // The page is shown for the first time (the toolkit page fills its controls then).
  void Opened(Page page) { opened_[page] = true; }
  bool WasOpened(Page page) const { return opened_[page]; }
  // The page that refuses its values (checked before anything is stored), or -1 when
  // every opened page went back. activePage becomes the page the sheet opens on next.
  int Ok(int activePage, int nodesSelectedItemNode);

  CamerasPageModel cameras;
  ObjectsPageModel objects;
  NodesPageModel nodes;
  TimingPageModel timing;

 private:
  CDskTbl& table_;
  bool opened_[kPages] = {};
};

// The command's condition: a current table that is usable and has nodes.
bool SceneOptionsAvailable(const CDskTbl* table);
