// The window tests' probe: a bus module that is never installed, named in a test's
// configuration by "client = PROBE, Probe.dlf". While the program's toolkit runs it
// answers, from a toolkit timer (so also while a modal dialog runs), the requests that a
// test writes one per line into the FIFO named by LUMIVEX_PROBE; each answer is one line
// of JSON written into the FIFO of the same name with ".out" appended:
//   ping              {"ok":true,"time":T}
//   windows           {"ok":true,"windows":[{class, type, id, label, shown, enabled,
//                      rect:[x,y,w,h], parent, items, selection, value, tree, cursor}...]}
//                     items/selected/rects: a list control's rows (first column), the
//                     indices of the selected rows and each row's rectangle on the screen; cursor: "hand", "arrow" or the
//                     cursor's number, for a window with a cursor of its own
//                     tree: a tree control's items [{label, image, depth, selected, rect}]
//                     tools: a tool bar's tools [{id, pressed, enabled, rect}] (rect on the screen)
//   menus             {"ok":true,"menus":[{"title":..,"items":[{"id","label","checked","enabled"}]}]}
//   frames            {"ok":true,"presents":N,"time":T}   frames the view has presented
//   command ID        {"ok":true}  a menu event with that id goes to the main frame
// It never writes to the bus from its timer: commands go as toolkit events to the frame.
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/slider.h>
#include <wx/statusbr.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <typeinfo>

#include "bus.h"
#include "platform/clock.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/handles.h"
#include "stream.h"

namespace {

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string typeName(const wxWindow& window) {
  const char* mangled = typeid(window).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : mangled;
}

// The cursor a window has set for itself, by its shape: the toolkit keeps the shape in
// the display's cursor object only, asked for through the display library already loaded
// in the program.
std::string cursorName(const wxWindow& window) {
  const wxCursor cursor = window.GetCursor();
  if (!cursor.IsOk() || !cursor.GetCursor()) return "";
  using TypeOf = int (*)(GdkCursor*);
  static auto typeOf = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gdk_cursor_get_cursor_type"));
  if (!typeOf) return "";
  const int type = typeOf(cursor.GetCursor());
  if (type == 60) return "hand";    // GDK_HAND2
  if (type == 68) return "arrow";   // GDK_LEFT_PTR
  return std::to_string(type);
}

class Probe;

class ProbeTimer final : public wxTimer {
 public:
  explicit ProbeTimer(Probe& probe) : probe_(probe) {}
  void Notify() override;

 private:
  Probe& probe_;
};

class Probe final : public QXRClient {
 public:
  int init(char*, int) override {
    const char* fifo = std::getenv("LUMIVEX_PROBE");
    if (!fifo || !*fifo || !wxTheApp || !wxTheApp->IsGUI()) return 0;  // batch mode: nothing to probe
    signal(SIGPIPE, SIG_IGN);  // a test that stopped reading must not end the program
    requestPath_ = fifo;
    answerPath_ = requestPath_ + ".out";
    requests_ = open(requestPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    timer_ = std::make_unique<ProbeTimer>(*this);
    timer_->Start(20);
    return 0;
  }

  int close() override {
    timer_.reset();
    if (requests_ >= 0) ::close(requests_);
    requests_ = -1;
    return 0;
  }

  int handleMessage() override {
    MessagePath* path = bus->currentPath;
    if (std::strcmp(path->getComponent(0, 1), "MAIN") == 0 && std::strcmp(path->getComponent(1, 1), "WINDOW") == 0 &&
        std::strcmp(path->getComponent(2, 1), "VIEW") == 0)
      viewHandle_ = static_cast<uint32_t>(bus->readInt());
    return 0;
  }

  void poll() {
    if (requests_ < 0) return;
    char buffer[512];
    ssize_t got;
    while ((got = read(requests_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      std::string request = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      answer(respond(request) + "\n");
    }
  }

 private:
  std::string respond(const std::string& request) {
    std::string word = request.substr(0, request.find(' '));
    std::string time = ",\"time\":" + std::to_string(lv::timeGetTime());
    if (word == "ping") return "{\"ok\":true" + time + "}";
    if (word == "windows") return "{\"ok\":true,\"windows\":[" + windows() + "]" + time + "}";
    if (word == "menus") return "{\"ok\":true,\"menus\":[" + menus() + "]}";
    if (word == "frames") {
      auto* view = lv::resolveHandle<lv::HostWindow>(viewHandle_, LV_HANDLE_WINDOW);
      return "{\"ok\":true,\"presents\":" + std::to_string(view ? view->presentCount() : -1) + time + "}";
    }
    if (word == "command") {
      wxFrame* frame = mainFrame();
      if (!frame || request.size() <= 8) return "{\"ok\":false}";
      frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, std::atoi(request.c_str() + 8)));
      return "{\"ok\":true}";
    }
    return "{\"ok\":false,\"error\":" + jsonText("unknown request " + request) + "}";
  }

  static wxFrame* mainFrame() {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* frame = dynamic_cast<wxFrame*>(top)) return frame;
    return nullptr;
  }

  static std::string rectJson(const wxRect& r) {
    return "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
  }

  // A rectangle in a window's client coordinates as it lies on the screen.
  static std::string screenRect(wxWindow* window, wxRect r) {
    r.SetPosition(window->ClientToScreen(r.GetPosition()));
    return rectJson(r);
  }

  // The items of a tree control depth first: label, image, depth, selected, and the
  // item's rectangle on the screen ([0,0,0,0] while it is not visible).
  static std::string treeItems(wxTreeCtrl& tree) {
    std::string out;
    std::vector<std::pair<wxTreeItemId, int>> pending;
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk()) return out;
    const bool hiddenRoot = tree.HasFlag(wxTR_HIDE_ROOT);
    auto children = [&](const wxTreeItemId& parent, int depth) {
      std::vector<std::pair<wxTreeItemId, int>> found;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie))
        found.emplace_back(c, depth);
      pending.insert(pending.end(), found.rbegin(), found.rend());
    };
    if (hiddenRoot) children(root, 0);
    else pending.emplace_back(root, 0);
    bool first = true;
    while (!pending.empty()) {
      auto [item, depth] = pending.back();
      pending.pop_back();
      wxRect r;
      if (tree.IsVisible(item) && tree.GetBoundingRect(item, r, true))
        r.SetPosition(tree.ClientToScreen(r.GetPosition()));
      else r = wxRect();
      out += std::string(first ? "" : ",") + "{\"label\":" + jsonText(tree.GetItemText(item).utf8_string()) +
             ",\"image\":" + std::to_string(tree.GetItemImage(item)) + ",\"depth\":" + std::to_string(depth) +
             ",\"selected\":" + (tree.IsSelected(item) ? "true" : "false") + ",\"rect\":" + rectJson(r) + "}";
      first = false;
      children(item, depth + 1);
    }
    return out;
  }

  // A list control's rows by the text of their first column, and the selected rows.
  static std::string listItems(wxListCtrl& list) {
    std::string items, selected, rects;
    for (long i = 0; i < list.GetItemCount(); ++i) {
      items += (i ? "," : "") + jsonText(list.GetItemText(i, 0).utf8_string());
      wxRect r;
      if (!list.GetItemRect(i, r)) r = wxRect();
      else r.SetPosition(list.ClientToScreen(r.GetPosition()));
      rects += (i ? "," : "") + rectJson(r);
      if (list.GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
        selected += (selected.empty() ? "" : ",") + std::to_string(i);
    }
    return ",\"items\":[" + items + "],\"selected\":[" + selected + "],\"rects\":[" + rects + "]";
  }

  void describe(wxWindow* window, int parent, std::string& out, int& count) {
    int index = count++;
    wxRect r = window->GetScreenRect();
    if (index) out += ",";
    out += "{\"class\":" + jsonText(wxString(window->GetClassInfo()->GetClassName()).utf8_string()) +
           ",\"type\":" + jsonText(typeName(*window)) + ",\"id\":" + std::to_string(window->GetId()) +
           ",\"label\":" + jsonText(window->GetLabel().utf8_string()) +
           ",\"shown\":" + (window->IsShownOnScreen() ? "true" : "false") +
           ",\"enabled\":" + (window->IsEnabled() ? "true" : "false") + ",\"rect\":" + rectJson(r) +
           ",\"parent\":" + std::to_string(parent);
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(window)) {
      out += ",\"items\":[";
      for (unsigned i = 0; i < items->GetCount(); ++i)
        out += (i ? "," : "") + jsonText(items->GetString(i).utf8_string());
      out += "],\"selection\":" + std::to_string(items->GetSelection());
    }
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) out += ",\"tree\":[" + treeItems(*tree) + "]";
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) out += listItems(*list);
    if (const std::string cursor = cursorName(*window); !cursor.empty()) out += ",\"cursor\":" + jsonText(cursor);
    // Text fields and the edit boxes of combo boxes alike.
    if (auto* text = dynamic_cast<wxTextEntry*>(window)) out += ",\"value\":" + jsonText(text->GetValue().utf8_string());
    if (auto* box = dynamic_cast<wxCheckBox*>(window)) out += std::string(",\"checked\":") + (box->GetValue() ? "true" : "false");
    if (auto* slider = dynamic_cast<wxSlider*>(window))
      out += ",\"value\":" + std::to_string(slider->GetValue()) + ",\"range\":[" + std::to_string(slider->GetMin()) +
             "," + std::to_string(slider->GetMax()) + "]";
    if (auto* status = dynamic_cast<wxStatusBar*>(window)) {
      out += ",\"panes\":[";
      for (int i = 0; i < status->GetFieldsCount(); ++i)
        out += (i ? "," : "") + jsonText(status->GetStatusText(i).utf8_string());
      // Each pane's width and the width its text takes in the bar's font.
      out += "],\"pane_widths\":[";
      for (int i = 0; i < status->GetFieldsCount(); ++i) {
        wxRect field;
        status->GetFieldRect(i, field);
        out += (i ? "," : "") + std::to_string(field.width);
      }
      out += "],\"text_widths\":[";
      for (int i = 0; i < status->GetFieldsCount(); ++i)
        out += (i ? "," : "") + std::to_string(status->GetTextExtent(status->GetStatusText(i)).x);
      out += "]";
    }
    if (auto* bar = dynamic_cast<wxAuiToolBar*>(window)) {
      out += ",\"tools\":[";
      for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
        if (!tool || tool->GetKind() == wxITEM_SEPARATOR) continue;
        out += std::string(out.back() == '[' ? "" : ",") + "{\"id\":" + std::to_string(tool->GetId()) +
               ",\"pressed\":" + (bar->GetToolToggled(tool->GetId()) ? "true" : "false") +
               ",\"enabled\":" + (bar->GetToolEnabled(tool->GetId()) ? "true" : "false") + ",\"rect\":" +
               screenRect(bar, bar->GetToolRect(tool->GetId())) + "}";
      }
      out += "]";
    }
    out += "}";
    for (wxWindow* child : window->GetChildren()) describe(child, index, out, count);
  }

  std::string windows() {
    std::string out;
    int count = 0;
    for (wxWindow* top : wxTopLevelWindows) describe(top, -1, out, count);
    return out;
  }

  std::string menus() {
    wxFrame* frame = mainFrame();
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    std::string out;
    for (size_t m = 0; bar && m < bar->GetMenuCount(); ++m) {
      out += (m ? "," : "") + std::string("{\"title\":") + jsonText(bar->GetMenuLabel(m).utf8_string()) + ",\"items\":[";
      bool first = true;
      for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
        out += (first ? "" : ",") + std::string("{\"id\":") + std::to_string(item->GetId()) +
               ",\"label\":" + jsonText(item->GetItemLabel().utf8_string()) +
               ",\"checked\":" + (item->IsCheckable() && item->IsChecked() ? "true" : "false") +
               ",\"enabled\":" + (item->IsEnabled() ? "true" : "false") + "}";
        first = false;
      }
      out += "]}";
    }
    return out;
  }

  void answer(const std::string& line) {
    int fd = open(answerPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // nobody reads: the answer is dropped
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t done = 0;
    while (done < line.size()) {
      ssize_t put = write(fd, line.data() + done, line.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    ::close(fd);
  }

  std::string requestPath_, answerPath_, pending_;
  int requests_ = -1;
  uint32_t viewHandle_ = 0;
  std::unique_ptr<ProbeTimer> timer_;
};

void ProbeTimer::Notify() { probe_.poll(); }

class ProbeDesc final : public ModuleDesc {
 public:
  const char* name() override { return "PROBE"; }
  const char* description() override { return "Window test probe"; }
  uint16_t version() override { return 0x0100; }
  QXRStream* instance() override { return &probe_; }

 private:
  Probe probe_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ModuleDesc* GetQXRDesc() {
  static ProbeDesc desc;
  return &desc;
}
