// Where the main frame opens and what it keeps for the next start.
#include <wx/display.h>

#include "platform/profile.h"
#include "viewer/fullscreen.h"
#include "viewer/mainwnd.h"
#include "viewer/mainwnd_bars.h"
#include "viewer/mainwnd_placement.h"
#include "viewer/tree_window.h"
#include "viewer/view_window.h"

namespace {

// The view's client area of a frame without saved placement.
const wxSize kDefaultViewSize(792, 546);
constexpr char kWindowSection[] = "Window";
constexpr char kSettingsSection[] = "Settings";

std::vector<WindowRect> screens() {
  std::vector<WindowRect> all;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect r = wxDisplay(i).GetGeometry();
    all.push_back(WindowRect{r.x, r.y, r.x + r.width, r.y + r.height});
  }
  return all;
}

}  // namespace

void CMainWnd::placeDefault() {
  // The frame's bars take their part of the client area: the view gets 792 x 546.
  SetClientSize(kDefaultViewSize);
  Layout();
  SendSizeEvent();
  const wxSize view = view_->GetSize();
  const wxSize client = GetClientSize();
  SetClientSize(client.x + kDefaultViewSize.x - view.x, client.y + kDefaultViewSize.y - view.y);
  Centre(wxBOTH);
}

void CMainWnd::placeWindowed(const wxRect& rect) {
  placedAfterFullScreen_ = rect;
  placingAfterFullScreen_ = true;
  placeAgainWithBorder();
}

void CMainWnd::placeAgainWithBorder() {
  // A size asked for before the frame has its border back would be applied by the window
  // manager after its own restore, and grow the frame by that border.
  if (!placingAfterFullScreen_ || IsFullScreen()) return;
  if (borderBeforeFullScreen_ != wxSize() && GetSize() - GetClientSize() != borderBeforeFullScreen_) return;
  placingAfterFullScreen_ = false;
  if (GetRect() != placedAfterFullScreen_) SetSize(placedAfterFullScreen_);
}

void CMainWnd::restorePlacement() {
  lv::Profile& profile = lv::appProfile();
  const WindowRect saved{profile.getProfileInt(kWindowSection, "Left", 0), profile.getProfileInt(kWindowSection, "Top", 0),
                         profile.getProfileInt(kWindowSection, "Right", 0),
                         profile.getProfileInt(kWindowSection, "Bottom", 0)};
  const wxSize screen = wxGetDisplaySize();
  if (savedRectUsable(saved, screen.x, screen.y, screens()))
    SetSize(saved.left, saved.top, saved.width(), saved.height(), wxSIZE_ALLOW_MINUS_ONE);
  else
    placeDefault();
  CViewWnd& view = view_->view();
  view.setInfoFlag(profile.getProfileInt(kSettingsSection, "ShowInfo", view.infoFlag()));
  view.setInfoMode(profile.getProfileInt(kSettingsSection, "ShowMode", view.infoMode()));
}

void CMainWnd::SaveSettings() {
  lv::Profile& profile = lv::appProfile();
  // Left in full screen, the rectangle saved is the one from before full screen: the next
  // start places the frame there, and leaving full screen then returns to it.
  ScreenRect r{};
  if (!IsFullScreen()) {
    const wxRect now = GetRect();
    r = ScreenRect{now.x, now.y, now.x + now.width, now.y + now.height};
  } else if (programFullScreen().hasRemembered()) {
    r = programFullScreen().remembered();
  }
  if (!IsFullScreen() || programFullScreen().hasRemembered()) {
    profile.setDword(kWindowSection, "Left", static_cast<uint32_t>(r.left));
    profile.setDword(kWindowSection, "Top", static_cast<uint32_t>(r.top));
    profile.setDword(kWindowSection, "Right", static_cast<uint32_t>(r.right));
    profile.setDword(kWindowSection, "Bottom", static_cast<uint32_t>(r.bottom));
  }
  CViewWnd& view = view_->view();
  profile.setDword(kSettingsSection, "ShowInfo", static_cast<uint32_t>(view.infoFlag()));
  profile.setDword(kSettingsSection, "ShowMode", static_cast<uint32_t>(view.infoMode()));
  if (bars_) bars_->saveLayout(profile);
  if (CTreeWindow* tree = CTreeWindow::current(); tree && tree->window())
    profile.setDword("TreeView", "Width", static_cast<uint32_t>(tree->window()->GetSize().GetWidth()));
}
