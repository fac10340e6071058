/*
 * Builds the options sheet, runs it modally and passes its result on. Each page fills its controls
 * when first shown, and its values go into the model when the user leaves it or presses OK. The
 * model writes to the table only from pressOk, so Cancel just ends the dialog. RunSceneOptions
 * then redraws the view and saves the undo step, after OK alone.
 */
#include "viewer/sceneopt_sheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/sizer.h>

#include "bus.h"
#include "platform/notice.h"
#include "viewer/sceneopt_pages.h"
#include "viewer/view.h"

void SheetWarnings::warn(const char* text) { lv::messageBox(text, "WARNING", lv::MB_OK | lv::MB_ICONWARNING); }

CSceneOptionsSheet::CSceneOptionsSheet(wxWindow* parent, CDskTbl& table) : model_(table, warnings_) {
  // The style must be set before Create, which builds the book control from it.
  SetSheetStyle(wxPROPSHEET_NOTEBOOK);
  Create(parent, wxID_ANY, "Scene Options");
  wxBookCtrlBase* book = GetBookCtrl();
  // The order of the pages must match SceneOptionsModel::Page, because a book index is cast to
  // that type below.
  book->AddPage(new CCamerasPage(book, model_.cameras), "Cameras");
  book->AddPage(new CObjectsPage(book, model_.objects), "Objects");
  nodes_ = new CNodesPage(book, model_.nodes);
  book->AddPage(nodes_, "Nodes");
  book->AddPage(new CTimingPage(book, model_.timing, table), "Timing");

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, kOk, "OK");
  buttons->Add(ok, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, kCancel, "Cancel"), 0);
  GetInnerSizer()->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  ok->SetDefault();
  SetAffirmativeId(kOk);
  SetEscapeId(kCancel);
  LayoutDialog();

  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [this](wxBookCtrlEvent& event) {
    ScenePage* leaving = page(event.GetOldSelection());
    // A page that was never opened still has unfilled controls, so its values are not taken. A
    // refused number vetoes the change and keeps the user on the page.
    if (leaving && leaving->opened() && !leaving->TakeValues()) event.Veto();
  });
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    if (ScenePage* shown = page(event.GetSelection())) {
      shown->OpenOnce();
      model_.Opened(static_cast<SceneOptionsModel::Page>(event.GetSelection()));
    }
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pressOk(); }, kOk);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kCancel); }, kCancel);

  const int first = lastScenePage >= 0 && lastScenePage < SceneOptionsModel::kPages ? lastScenePage : 0;
  // ChangeSelection sends no page events, so the first page is opened and reported to the model by
  // hand.
  book->ChangeSelection(static_cast<size_t>(first));
  page(first)->OpenOnce();
  model_.Opened(static_cast<SceneOptionsModel::Page>(first));
}

ScenePage* CSceneOptionsSheet::page(int index) const {
  wxBookCtrlBase* book = GetBookCtrl();
  if (index < 0 || static_cast<size_t>(index) >= book->GetPageCount()) return nullptr;
  return dynamic_cast<ScenePage*>(book->GetPage(static_cast<size_t>(index)));
}

void CSceneOptionsSheet::pressOk() {
  const int active = GetBookCtrl()->GetSelection();
  // The active page has not been left, so its latest edits are taken here before the model sees
  // them.
  if (ScenePage* shown = page(active); shown && !shown->TakeValues()) return;
  const int refused = model_.Ok(active, nodes_->SelectedItemNode());
  // A result of 0 or more is the index of a page whose values were refused: the sheet turns to it
  // and stays open.
  if (refused >= 0) {
    GetBookCtrl()->SetSelection(static_cast<size_t>(refused));
    return;
  }
  EndModal(kOk);
}

bool RunSceneOptions(wxWindow* parent, CDskTbl* table, QXRManager* bus) {
  if (!SceneOptionsAvailable(table)) return false;
  CSceneOptionsSheet sheet(parent, *table);
  if (sheet.ShowModal() != CSceneOptionsSheet::kOk) return false;
  if (CViewWnd* view = CViewWnd::current()) view->Redraw();
  if (bus) {
    bus->writePath(":TRACK.UNDO.SAVE");
    bus->writeInt(0);
  }
  return true;
}
