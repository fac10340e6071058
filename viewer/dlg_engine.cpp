/*
 * Picks a render engine from those in the program folder and asks the user only when
 * chooseEngine() calls for it. DoModal() lists the engines, takes the suggested entry and, if a
 * dialog is due, builds the controls and runs it. Each selection passes through select(), which
 * copies the entry into the texts the accessors return, so callers read them after DoModal().
 */
#include "viewer/dlg_engine.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/notice.h"
#include "platform/paths.h"

namespace {
wxString text(const std::string& value) { return wxString::FromUTF8(value.c_str()); }
}  // namespace

CRenderEngineDlg::CRenderEngineDlg(wxWindow* parent, const std::string& savedPath, bool forced)
    : wxDialog(parent, kTemplate, "Choose Render Engine"), saved_(savedPath), forced_(forced) {}

int CRenderEngineDlg::DoModal() {
  engines_ = listEngines(lv::programFolder());
  EngineChoice choice = chooseEngine(engines_, saved_, forced_);
  // A negative selection means there is no engine to offer, so no dialog appears.
  if (choice.selection < 0) return kResultNone;
  // Fills the texts before any control exists, so the accessors are right even when the dialog is
  // skipped.
  select(choice.selection);
  if (!choice.showDialog) return kResultOk;
  build();
  combo_->SetSelection(choice.selection);
  // Repeated because the labels exist only now, and SetSelection() sends no event that would fill
  // them.
  select(choice.selection);
  int result = ShowModal();
  // Every ending but OK becomes kResultNone; the texts still hold the last entry selected, so the
  // result must be tested first.
  return result == kResultOk ? kResultOk : kResultNone;
}

void CRenderEngineDlg::build() {
  wxButton* ok = nullptr;
  auto* outer = new wxBoxSizer(wxHORIZONTAL);
  outer->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
             wxALL, 10);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  combo_ = new wxChoice(this, kEngineCombo, wxDefaultPosition, wxSize(280, -1));
  // Appended in the order of engines_, so a position in the list is also the index that select()
  // expects.
  for (const EngineEntry& engine : engines_) combo_->Append(text(engine.title));
  descriptionText_ = new wxStaticText(this, kDescription, "");
  fileText_ = new wxStaticText(this, kFile, "");
  versionText_ = new wxStaticText(this, kVersion, "");
  const std::pair<const char*, wxWindow*> rows[] = {{"Render Engines List :", combo_},
                                                    {"Description :", descriptionText_},
                                                    {"File :", fileText_},
                                                    {"Version :", versionText_}};
  for (const auto& [label, control] : rows) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 1, wxALL | wxEXPAND, 10);
  ok = new wxButton(this, lv::IDOK, "OK");
  ok->SetDefault();
  column->Add(ok, 0, wxALL | wxALIGN_RIGHT, 10);
  outer->Add(column, 1, wxEXPAND);
  SetSizerAndFit(outer);
  Bind(wxEVT_CHOICE, &CRenderEngineDlg::onSelection, this, kEngineCombo);
  Bind(wxEVT_BUTTON, &CRenderEngineDlg::onOk, this, lv::IDOK);
  SetAffirmativeId(lv::IDOK);
  ok->SetFocus();  // Enter confirms at once (the list would open its popup instead)
  SetEscapeId(wxID_CANCEL);
  CentreOnScreen();
}

void CRenderEngineDlg::select(int index) {
  // An index outside the list, such as the -1 of a list with no selection, leaves the previous
  // texts in place.
  if (index < 0 || index >= static_cast<int>(engines_.size())) return;
  const EngineEntry& engine = engines_[static_cast<size_t>(index)];
  description_ = engine.description;
  version_ = engine.version;
  title_ = engine.title;
  path_ = engine.path;
  // build() creates the three labels together, so one test covers them all.
  if (descriptionText_) {
    descriptionText_->SetLabel(text(description_));
    fileText_->SetLabel(text(path_));
    versionText_->SetLabel(text(version_));
  }
}

void CRenderEngineDlg::onSelection(wxCommandEvent&) { select(combo_->GetSelection()); }

void CRenderEngineDlg::onOk(wxCommandEvent&) { EndModal(kResultOk); }
