#include "viewer/mainwnd_menu.h"

#include <dlfcn.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "viewer/mainwnd_menu_table.h"
#include "viewer/mainwnd_prompts.h"

namespace {

wxString text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

bool isRecentId(int id) { return id >= kRecentFileCommand && id < kRecentFileCommand + kRecentFileCount; }

void appendItem(wxMenu& menu, const MenuItemSpec& spec) {
  if (spec.label.empty()) {
    menu.AppendSeparator();
    return;
  }
  // The toolkit keeps only key texts it can read: the space bar's is "Space".
  const std::string key = spec.key == "Spacebar" ? "Space" : spec.key;
  const wxString label = text(key.empty() ? spec.label : spec.label + "\t" + key);
  const wxString help = text(commandPrompt(spec.id));
  wxMenuItem* item = menu.Append(spec.id, label, help, spec.checked ? wxITEM_CHECK : wxITEM_NORMAL);
  if (spec.checked) item->Check(true);
  if (spec.greyed) item->Enable(false);
}

// The toolkit's own adding and removal of a window's accelerator group; reached at run time since
// the toolkit library is loaded by the widgets library and its headers are not needed
// for one call.
using ChangeAccelGroup = void (*)(void* window, void* group);

void changeGroups(void* window, ChangeAccelGroup change, wxMenu* menu) {
  if (!menu) return;
  if (menu->m_accel) change(window, menu->m_accel);
  for (wxMenuItem* item : menu->GetMenuItems()) changeGroups(window, change, item->GetSubMenu());
}

}  // namespace

namespace {

wxAssertHandler_t g_previousAssertHandler = nullptr;

// The menus and controls keep the framework's command ids (33001, 57616, the slider's
// 32817...), which lie above the toolkit's advice for ids; the toolkit itself carries any
// int. Only those complaints are let go; every other goes on as before.
void menuIdAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& message) {
  if (message == "invalid itemid value" || message == "invalid id value") return;
  if (g_previousAssertHandler) g_previousAssertHandler(file, line, func, cond, message);
}

}  // namespace

void acceptFrameworkIds() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_previousAssertHandler = wxSetAssertHandler(&menuIdAssertHandler);
}

wxMenuBar* buildMainMenuBar() {
  acceptFrameworkIds();
  auto* bar = new wxMenuBar();
  for (const MenuSpec& spec : mainMenu()) {
    auto* menu = new wxMenu();
    for (const MenuItemSpec& item : spec.items) appendItem(*menu, item);
    bar->Append(menu, text(spec.title));
  }
  return bar;
}

void fillRecentFiles(wxMenuBar& bar, const std::vector<std::string>& paths) {
  wxMenu* file = bar.GetMenuCount() > 0 ? bar.GetMenu(0) : nullptr;
  if (!file) return;
  int place = -1;
  for (size_t i = 0; i < file->GetMenuItemCount();) {
    wxMenuItem* item = file->FindItemByPosition(i);
    if (!isRecentId(item->GetId())) {
      ++i;
      continue;
    }
    if (place < 0) place = static_cast<int>(i);
    file->Destroy(item);
  }
  if (place < 0) return;
  if (paths.empty()) {
    file->Insert(static_cast<size_t>(place), kRecentFileCommand, "Recent File")->Enable(false);
    return;
  }
  for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(kRecentFileCount); ++i)
    file->Insert(static_cast<size_t>(place) + i, kRecentFileCommand + static_cast<int>(i),
                 text(recentFileLabel(static_cast<int>(i), paths[i])));
}

namespace {

void changeMenuGroups(wxFrame& frame, wxMenuBar& bar, const char* function) {
  auto change = reinterpret_cast<ChangeAccelGroup>(dlsym(RTLD_DEFAULT, function));
  void* window = frame.GetHandle();
  if (!change || !window) return;
  for (size_t i = 0; i < bar.GetMenuCount(); ++i) changeGroups(window, change, bar.GetMenu(i));
}

}  // namespace

void dropMenuAccelerators(wxFrame& frame, wxMenuBar& bar) {
  changeMenuGroups(frame, bar, "gtk_window_remove_accel_group");
}

void restoreMenuAccelerators(wxFrame& frame, wxMenuBar& bar) {
  changeMenuGroups(frame, bar, "gtk_window_add_accel_group");
}
