#include "viewer/lang_frame.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <string>
#include <vector>

#include "datatree/lang/languages.h"
#include "datatree/lang/langtext.h"
#include "datatree/lang/translator.h"
#include "datatree/lang/ui/langfilter.h"
#include "datatree/lang/ui/langwindows.h"
#include "datatree/xnode.h"
#include "platform/paths.h"
#include "viewer/about.h"

namespace {

constexpr int kAboutCommand = 57664;
constexpr int kFirstCommandOfTheRange = 32101;  // the range the frame routes to languages

wxFrame* g_frame = nullptr;
// The "Language" submenu, one object for the program's lifetime (the menu bar owns it).
wxMenu* g_languageMenu = nullptr;

// A language made current: the View menu holds its Language item before the menu first
// opens (an item added while the menu opens finds the menu already sized and shows only
// behind scroll arrows), then the frame takes the language.
void translateMainFrame() {
  prepareLanguageMenu(g_frame);
  translateFrame(g_frame);
}

std::string sourceOf(const wxString& text, const std::string& context) {
  Translator translator;
  return translator.sourceKey(text.utf8_string(), context);
}

// The item of the View menu whose source text is "Language"; appended (after a
// separator) when the menu has none.
wxMenu* languageSubmenu(wxMenu* view, const std::string& viewSource) {
  std::string context = joinPath("MENU", quoteComponent(viewSource));
  for (wxMenuItem* item : view->GetMenuItems()) {
    if (item->IsSeparator() || !item->GetSubMenu()) continue;
    wxString text = item->GetItemLabel().BeforeFirst('\t');
    if (sourceOf(text, context) == "Language") return item->GetSubMenu();
  }
  if (!g_languageMenu) g_languageMenu = new wxMenu;
  view->AppendSeparator();
  view->AppendSubMenu(g_languageMenu, "Language");
  return g_languageMenu;
}

void fillLanguages(wxMenu* menu) {
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
  std::string current = static_cast<const char*>(DB["SYS.LANGUAGE"]);
  std::vector<std::string> names = languageNames();
  for (size_t i = 0; i < names.size(); ++i) {
    int id = kFirstLanguageCommand + static_cast<int>(i);
    menu->AppendCheckItem(id, wxString::FromUTF8(names[i].c_str()));
    if (names[i] == current) menu->Check(id, true);
  }
}

void onMenuOpen(wxMenuEvent& event) {
  event.Skip();
  onLanguageMenuOpen(g_frame, event.GetMenu());
}

void onLanguageCommand(wxCommandEvent& event) {
  std::string name = languageOfCommand(event.GetId());
  if (!name.empty()) SelectLanguage(name);
}

}  // namespace

namespace {

// The menu bar's View menu gets its Language submenu, filled with the languages, when
// there is more than one language to choose from; false for any other menu.
bool fillViewMenu(wxMenuBar& bar, int position) {
  std::string source = sourceOf(bar.GetMenuLabel(static_cast<size_t>(position)), "MENU");
  if (source.find("View") == std::string::npos || languageNames().size() <= 1) return false;
  fillLanguages(languageSubmenu(bar.GetMenu(static_cast<size_t>(position)), source));
  return true;
}

}  // namespace

void prepareLanguageMenu(wxFrame* frame) {
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
    if (fillViewMenu(*bar, static_cast<int>(i))) return;
}

void onLanguageMenuOpen(wxFrame* frame, wxMenu* menu) {
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  if (!menu) return;
  int position = wxNOT_FOUND;
  for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
    if (bar->GetMenu(i) == menu) position = static_cast<int>(i);
  if (position == wxNOT_FOUND) {
    // A nested pop-up or a pop-up menu of its own.
    translatePopupMenu(menu);
    return;
  }
  if (fillViewMenu(*bar, position)) translateFrame(frame);
}

void attachLanguage(wxFrame* frame) {
  g_frame = frame;
  installDialogTranslation();
  setFrameTranslation(&translateMainFrame);
  frame->Bind(wxEVT_MENU_OPEN, &onMenuOpen);
  frame->Bind(wxEVT_MENU, &onLanguageCommand, kFirstCommandOfTheRange, kLastLanguageCommand);
  frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { SelectLanguage(""); }, kAutoLanguageCommand);
  frame->Bind(wxEVT_MENU, [frame](wxCommandEvent&) { showAboutBox(frame); }, kAboutCommand);
}

void detachLanguage() {
  setFrameTranslation(nullptr);
  removeDialogTranslation();
  if (g_frame) g_frame->Unbind(wxEVT_MENU_OPEN, &onMenuOpen);
  g_frame = nullptr;
  g_languageMenu = nullptr;  // the frame's menu bar owns it
}
