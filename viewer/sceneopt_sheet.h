#pragma once
// The "Scene Options" property sheet (command 40020): the pages Cameras, Objects, Nodes
// and Timing over the document's current table, run modally. It opens on the page last
// closed with OK; OK hands back the pages that were opened.
#include <wx/propdlg.h>

#include "viewer/sceneopt_model.h"

class ScenePage;
class CNodesPage;
class QXRManager;

// The warning boxes of the pages: captioned "WARNING", with the warning icon.
class SheetWarnings final : public ScenePageSite {
 public:
  void warn(const char* text) override;
};

class CSceneOptionsSheet final : public wxPropertySheetDialog {
 public:
  static constexpr int kOk = 1, kCancel = 2;  // the framework's ids

  CSceneOptionsSheet(wxWindow* parent, CDskTbl& table);
  SceneOptionsModel& model() { return model_; }

 private:
  void pressOk();
  ScenePage* page(int index) const;

  SheetWarnings warnings_;
  SceneOptionsModel model_;
  CNodesPage* nodes_ = nullptr;
};

// Command 40020: nothing without a usable current table that has nodes. After OK the
// view is drawn again and the edits become one undo step (":TRACK.UNDO.SAVE"); the
// caller's camera selector then shows the current camera. True after OK.
bool RunSceneOptions(wxWindow* parent, CDskTbl* table, QXRManager* bus);
