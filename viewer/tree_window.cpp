/*
 * Joins the toolkit's tree control to the scene tree logic. Control events go through lambdas to
 * logic_, which changes the control through items_ and reaches the document, view and settings
 * through the site methods at the end. Either the window or the control's parent may destroy the
 * control first, and both ways end in controlDestroyed, after which items_ no longer touches it.
 */
#include "viewer/tree_window.h"

#include <wx/treectrl.h>

#include "core/config.h"
#include "core/hostservices.h"
#include "viewer/doc.h"
#include "viewer/monitor_draw.h"
#include "viewer/monitor_record.h"
#include "viewer/tree_images.h"
#include "viewer/view.h"

namespace {
CTreeWindow* g_window = nullptr;
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN;
}  // namespace

// The toolkit's tree control; its destruction (with its parent) is reported to the stream.
class CTreeWindow::Control final : public wxTreeCtrl {
 public:
  Control(wxWindow* parent, CTreeWindow* owner)
      : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(256, 256), kTreeStyle), owner_(owner) {
    // AssignImageList gives the list to the control, which deletes it; SetImageList would leave
    // that to the caller.
    AssignImageList(makeTreeImageList());
  }
  ~Control() override {
    // Reached with an owner only when the parent window destroys the control.
    if (owner_) owner_->controlDestroyed();
  }
  void release() { owner_ = nullptr; }

 private:
  CTreeWindow* owner_;
};

CTreeWindow::CTreeWindow(wxWindow* parent)
    : control_(new Control(parent, this)), items_(control_), logic_(items_, *this) {
  g_window = this;
  setMonitorDrawer([](CViewWnd& view, int width, int height) { ::DrawMonitor(view, width, height); });
  control_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
    // Selections made by the program through items_ also raise this event; only the user's may
    // change the view state.
    if (!items_.selecting()) logic_.OnSelectionChanged();
  });
  // The toolkit's tree would select the item under a right click; this one only toggles
  // the item's hidden state, so the right button never reaches the control.
  // A quick second click comes as a double click: it toggles again.
  auto rightClick = [this](wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId hit = control_->HitTest(event.GetPosition(), flags);
    // A click beside the label and icon counts as no item, so it toggles the selected one.
    logic_.OnRightClick(hit.IsOk() && (flags & wxTREE_HITTEST_ONITEM) ? WxTreeItems::item(hit) : kNoItem);
  };
  control_->Bind(wxEVT_RIGHT_DOWN, rightClick);
  control_->Bind(wxEVT_RIGHT_DCLICK, rightClick);
  control_->Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
  control_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    logic_.OnFocus();
    // Skip lets the control do its own focus handling as well.
    event.Skip();
  });
  logic_.FirstUpdate();
}

CTreeWindow::~CTreeWindow() {
  if (control_) {
    // Released first, so that the control's destructor does not call back; controlDestroyed is
    // then called by hand.
    control_->release();
    delete control_;
    controlDestroyed();
  }
  if (g_window == this) {
    g_window = nullptr;
    setMonitorDrawer(nullptr);
  }
}

void CTreeWindow::controlDestroyed() {
  control_ = nullptr;
  items_.forget();
}

CTreeWindow* CTreeWindow::current() { return g_window; }

wxWindow* CTreeWindow::window() const { return control_; }

std::string CTreeWindow::DrawMonitor(int width, int height) {
  CViewWnd* view = CViewWnd::current();
  return view ? ::DrawMonitor(*view, width, height) : std::string();
}

CDskTbl* CTreeWindow::currentScene() const {
  CViewDoc* doc = CViewDoc::current();
  return doc ? doc->CurrentScene() : nullptr;
}

void CTreeWindow::redrawView() {
  if (CViewWnd* view = CViewWnd::current()) view->Redraw();
}

void CTreeWindow::refillCameraSelector() { lv::hostServices().refreshCameraSelector(); }

int CTreeWindow::debugDisplay() const { return configSettings().debugScreen; }
