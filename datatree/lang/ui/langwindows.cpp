#include "datatree/lang/ui/langwindows.h"

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <optional>
#include <string>

#include "datatree/lang/codepage.h"
#include "datatree/lang/langtext.h"
#include "datatree/lang/translator.h"

namespace {

// The toolkit's text as the language's code-page text (UTF-8 that does not fit the code
// page stays as it is: it cannot match a key of the file anyway).
std::string fromToolkit(const wxString& text, const Translator& translator) {
  std::string utf8 = text.utf8_string();
  std::optional<std::string> codePage = utf8ToCodePage(utf8, translator.codePage());
  return codePage ? *codePage : utf8;
}

std::optional<wxString> toToolkit(const std::string& text, const Translator& translator) {
  std::optional<std::string> utf8 = codePageToUtf8(text, translator.codePage());
  if (!utf8) return std::nullopt;
  return wxString::FromUTF8(utf8->c_str());
}

bool isFrame(wxWindow* window) { return wxDynamicCast(window, wxFrame) != nullptr; }

bool isComboBox(wxWindow* window) {
  return wxDynamicCast(window, wxComboBox) || wxDynamicCast(window, wxChoice) || wxDynamicCast(window, wxComboCtrl);
}

// A static label without an id of its own (the toolkit gives such controls wxID_STATIC
// or an id of its own making, below 0).
bool isLabelLessStatic(wxWindow* window) {
  return wxDynamicCast(window, wxStaticText) && (window->GetId() == wxID_STATIC || window->GetId() < 0);
}

// A plain container without a text of its own, which Windows dialogs do not have: its
// controls stand in its parent's context.
bool isContainer(wxWindow* window) {
  return (wxDynamicCast(window, wxPanel) && !window->IsTopLevel()) || wxDynamicCast(window, wxBookCtrlBase);
}

wxString windowText(wxWindow* window) {
  if (auto* top = wxDynamicCast(window, wxTopLevelWindow)) return top->GetTitle();
  return window->GetLabel();
}

void setWindowText(wxWindow* window, const wxString& text) {
  if (auto* top = wxDynamicCast(window, wxTopLevelWindow)) top->SetTitle(text);
  else window->SetLabel(text);
}

void translateWindow(wxWindow* window, const std::string& context, Translator& translator);

void translateChildren(wxWindow* window, const std::string& context, Translator& translator) {
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel()) translateWindow(child, context, translator);
}

// The pages of a book control stand for the pages of a property sheet: each tab's text
// is translated in the sheet's context, and each page, a dialog of its own inside the
// sheet, has its controls translated under its caption (the tab's text).
void translateBook(wxBookCtrlBase* book, const std::string& context, Translator& translator) {
  for (size_t i = 0; i < book->GetPageCount(); ++i) {
    std::string tab = trimText(fromToolkit(book->GetPageText(i), translator));
    if (wxWindow* page = book->GetPage(i)) {
      Translator pageTranslator = translator;
      pageTranslator.enterChild(tab);
      translateChildren(page, "", pageTranslator);
    }
    std::string translation = translator.translateText(tab, context);
    std::optional<wxString> shown = toToolkit(translation, translator);
    if (!translation.empty() && translation != tab && shown) book->SetPageText(i, *shown);
  }
}

void translateWindow(wxWindow* window, const std::string& context, Translator& translator) {
  if (isComboBox(window)) return;
  std::string text = trimText(fromToolkit(windowText(window), translator));
  if (text.empty()) {
    if (auto* book = wxDynamicCast(window, wxBookCtrlBase)) translateBook(book, context, translator);
    else if (isContainer(window)) translateChildren(window, context, translator);
    return;
  }
  std::string translation = translator.translateText(text, context);
  std::optional<wxString> shown;
  if (isLabelLessStatic(window) && translation.find('\t') == std::string::npos) {
    window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxALIGN_CENTRE_HORIZONTAL);
    shown = toToolkit(staticLabelText(translation), translator);
    if (shown) setWindowText(window, *shown);
  } else if (translation != text && (shown = toToolkit(translation, translator))) {
    setWindowText(window, *shown);
  }
  translateChildren(window, joinPath(context, quoteComponent(translation)), translator);
}

// The caption chain of a window: the quoted captions of the window and its owners up
// to the frame, outermost first.
std::string captionChain(wxWindow* window, const Translator& translator) {
  std::string chain;
  for (wxWindow* w = window; w && !isFrame(w); w = w->GetParent())
    chain = joinPath(quoteComponent(trimText(fromToolkit(windowText(w), translator))), chain);
  return chain;
}

// The text of a menu item before its accelerator, and the accelerator.
void splitAccelerator(const wxString& label, wxString& text, wxString& accelerator) {
  int tab = label.Find('\t');
  text = tab == wxNOT_FOUND ? label : label.Left(tab);
  accelerator = tab == wxNOT_FOUND ? wxString() : label.Mid(tab + 1);
}

// The toolkit keeps a menu item's key in its text: a translation without a key text of
// its own keeps the item's key.
wxString withAccelerator(const wxString& text, const wxString& accelerator) {
  if (accelerator.empty() || text.Find('\t') != wxNOT_FOUND) return text;
  return text + "\t" + accelerator;
}

}  // namespace

void translateMenu(wxMenu* menu, const char* context, Translator& translator) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    wxString text, accelerator;
    splitAccelerator(item->GetItemLabel(), text, accelerator);
    std::string source = fromToolkit(text, translator);
    std::string translation = translator.translateText(source, context);
    if (translation.empty()) continue;
    if (wxMenu* submenu = item->GetSubMenu())
      translateMenu(submenu, joinPath(context, quoteComponent(translation)).c_str(), translator);
    std::optional<wxString> shown = toToolkit(translation, translator);
    if (!shown) continue;
    wxString label = withAccelerator(*shown, accelerator);
    if (label == item->GetItemLabel()) continue;
    bool checked = item->IsCheckable() && item->IsChecked();
    item->SetItemLabel(label);
    if (item->IsCheckable()) item->Check(checked);
  }
}

void translateMenuBar(wxMenuBar* bar, Translator& translator) {
  if (!bar) return;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
    std::string source = fromToolkit(bar->GetMenuLabel(i), translator);
    std::string translation = translator.translateText(source, "MENU");
    if (translation.empty()) continue;
    translateMenu(bar->GetMenu(i), joinPath("MENU", quoteComponent(translation)).c_str(), translator);
    std::optional<wxString> shown = toToolkit(translation, translator);
    if (shown && *shown != bar->GetMenuLabel(i)) bar->SetMenuLabel(i, *shown);
  }
}

void translateFrame(wxFrame* frame) {
  if (!frame) return;
  Translator translator;
  translateMenuBar(frame->GetMenuBar(), translator);
  if (wxMenuBar* bar = frame->GetMenuBar()) bar->Refresh();
}

void translatePopupMenu(wxMenu* menu) {
  Translator translator;
  translateMenu(menu, "MENU.POPUP", translator);
}

void translateDialog(wxWindow* dialog) {
  if (!dialog || isFrame(dialog)) return;
  Translator translator;
  if (translator.language().empty()) return;
  translator.enterDialog(captionChain(dialog, translator));
  translateWindow(dialog, ".", translator);
  for (wxWindow* owned : wxTopLevelWindows)
    if (owned != dialog && owned->GetParent() == dialog) translateWindow(owned, "", translator);
  // Translations may be longer than the texts the dialog was laid out for.
  if (wxSizer* sizer = dialog->GetSizer()) {
    wxSize needed = sizer->ComputeFittingClientSize(dialog);
    wxSize current = dialog->GetClientSize();
    dialog->SetClientSize(wxSize(std::max(needed.x, current.x), std::max(needed.y, current.y)));
    dialog->Layout();
  }
}
