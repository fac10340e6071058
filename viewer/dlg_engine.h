#pragma once
// The render-engine chooser, dialog 150 "Choose Render Engine": the engines of the
// program folder in a combo box (1109) with the selected one's description (1110), file
// (1111) and version (1112). When the choice is plain (one engine, or the saved one
// found by its path) and the caller does not force it, the dialog is never shown.
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "viewer/dlg_engine_list.h"

class wxChoice;
class wxStaticText;
class wxCommandEvent;

class CRenderEngineDlg final : public wxDialog {
 public:
  enum : int { kTemplate = 150, kEngineCombo = 1109, kDescription = 1110, kFile = 1111, kVersion = 1112 };
  enum : int { kResultOk = 1, kResultNone = 2 };

  CRenderEngineDlg(wxWindow* parent, const std::string& savedPath, bool forced);

  // 1 with the selection in the texts below, or 2 when no engine was found or the user
  // cancelled.
  int DoModal();

  const std::string& description() const { return description_; }
  const std::string& version() const { return version_; }
  const std::string& fileTitle() const { return title_; }
  const std::string& fullPath() const { return path_; }

 private:
  void build();
  void select(int index);
  void onSelection(wxCommandEvent& event);
  void onOk(wxCommandEvent& event);

  std::string saved_;
  bool forced_;
  std::vector<EngineEntry> engines_;
  wxChoice* combo_ = nullptr;
  wxStaticText* descriptionText_ = nullptr;
  wxStaticText* fileText_ = nullptr;
  wxStaticText* versionText_ = nullptr;
  std::string description_, version_, title_, path_;
};
