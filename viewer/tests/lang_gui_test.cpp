// The translator on real toolkit windows under Xvfb: the menu bar of a frame in German
// and back, dialogs and message boxes translated once they are initialised, the About
// box opening its link through the desktop, and the link control's drawing, cursor and
// clicks. A recording "xdg-open" first on PATH takes the addresses opened.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/msgdlg.h>
// (after msgdlg.h, which declares its base)
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datatree/lang/languages.h"
#include "datatree/lang/ui/langfilter.h"
#include "datatree/lang/ui/langwindows.h"
#include "datatree/xnode.h"
#include "platform/profile.h"
#include "viewer/about.h"
#include "platform/hyperlink/hyperlink.h"
#include "viewer/lang_frame.h"

namespace {

namespace fs = std::filesystem;

std::string testFolder() {
  const char* tmp = std::getenv("LV_TEST_TMP");
  return std::string(tmp ? tmp : "/tmp") + "/viewer_lang_gui";
}

// "xdg-open" that appends its argument to a file, first on PATH.
std::string installRecorder() {
  std::string bin = testFolder() + "/bin";
  fs::create_directories(bin);
  std::string script = bin + "/xdg-open";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << testFolder() << "/opened.txt'\n";
  fs::permissions(script, fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  return testFolder() + "/opened.txt";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void pump(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits for the recorder's file to hold a line (xdg-open runs as a process of its own).
std::string waitForOpened(const std::string& file, int milliseconds = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    std::string text = readFile(file);
    if (!text.empty()) return text;
    pump(20);
  }
  return readFile(file);
}

wxFrame* g_frame = nullptr;
void translateTestFrame() { translateFrame(g_frame); }

// A main window with part of the program's menu (the item ids are the test's own).
wxFrame* makeFrame() {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumivex", wxDefaultPosition, wxSize(640, 480));
  auto* file = new wxMenu;
  file->Append(101, "&New  panorama...\tCtrl+N");
  file->Append(102, "&Save panorama...\tCtrl+S");
  file->AppendSeparator();
  file->Append(103, "Print ...");
  file->Append(104, "Print Setup ...");
  file->Append(105, "E&xit\tAlt+X");
  auto* view = new wxMenu;
  view->AppendCheckItem(4004, "Menu Bar\tCtrl+1");
  view->AppendCheckItem(4000, "Status Bar\tCtrl+3");
  view->Check(4004, true);
  view->Append(31001, "400*300\tAlt+1");
  auto* help = new wxMenu;
  help->Append(106, "&About...\tF2");
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(view, "&View");
  bar->Append(help, "&Help");
  frame->SetMenuBar(bar);
  frame->Show();
  return frame;
}

class LangGui : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A failed toolkit check fails the test instead of waiting for an answer.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << " " << cond << " " << msg;
    });
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    wxApp::SetInstance(new wxApp);
    started_ = wxInitialize();
    opened_ = installRecorder();
  }
  static void TearDownTestSuite() {
    if (started_) wxUninitialize();
  }
  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no display: the toolkit cannot start";
    fs::remove(opened_);
    DB["LANGUAGE"].destroy();
    DB["LANG_SRC"].destroy();
    DB["SYS"].destroy();
    lv::appProfile().removeValue("Settings", "Language");
    lv::appProfile().removeValue("Settings", "Link");
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_EQ(LoadLanguages(std::string(std::getenv("LV_BIN_DIR")) + "/Lumivex.lng"), "German");
    installDialogTranslation();
  }
  void TearDown() override {
    removeDialogTranslation();
    setFrameTranslation(nullptr);
  }
  static bool started_;
  static std::string opened_;
};
bool LangGui::started_ = false;
std::string LangGui::opened_;

std::vector<std::string> labels(wxMenu* menu) {
  std::vector<std::string> texts;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (!item->IsSeparator()) texts.push_back(item->GetItemLabel().utf8_string());
  return texts;
}

TEST_F(LangGui, TheMenuBarShowsGermanAndEnglishAgain) {
  g_frame = makeFrame();
  setFrameTranslation(&translateTestFrame);
  wxMenuBar* bar = g_frame->GetMenuBar();
  // A translation that is no text of its code page (0x81 means nothing in 1252): the
  // item keeps its text.
  DB["LANGUAGE.German.MENU.&Help"] = "&Hilfe\x81";
  ASSERT_EQ(SelectLanguage("German"), 1);
  EXPECT_EQ(bar->GetMenuLabel(2).utf8_string(), "&Help");
  EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), "&Datei");
  EXPECT_EQ(bar->GetMenuLabel(1).utf8_string(), "&Ansicht");
  EXPECT_EQ(labels(bar->GetMenu(0)),
            (std::vector<std::string>{"&Neues Panorama...\tCtrl+N", "Panorama &speichern...\tCtrl+S", "&Drucken...",
                                      "Drucker&einrichtung...", "&Beenden\tAlt+X"}));
  EXPECT_EQ(labels(bar->GetMenu(1)),
            (std::vector<std::string>{"Men\xC3\xBCleiste\tCtrl+1", "Statusleiste\tCtrl+3", "400*300\tAlt+1"}));
  EXPECT_TRUE(bar->IsChecked(4004));  // the check state stays
  EXPECT_FALSE(bar->IsChecked(4000));
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "German");

  ASSERT_EQ(SelectLanguage("English"), 1);
  EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), "&File");
  EXPECT_EQ(labels(bar->GetMenu(0)),
            (std::vector<std::string>{"&New  panorama...\tCtrl+N", "&Save panorama...\tCtrl+S", "Print ...",
                                      "Print Setup ...", "E&xit\tAlt+X"}));
  EXPECT_EQ(labels(bar->GetMenu(2)), (std::vector<std::string>{"&About...\tF2"}));
  EXPECT_TRUE(bar->IsChecked(4004));
  g_frame->Destroy();
  pump(50);
}

// The View menu as the frame opens it: the "Language" submenu is added once (found again
// by its source text whatever language shows), one item per language from 32102 with
// the current one checked; the language commands switch, 32101 does nothing.
TEST_F(LangGui, TheViewMenuOffersTheLanguages) {
  wxFrame* frame = makeFrame();
  attachLanguage(frame);
  wxMenuBar* bar = frame->GetMenuBar();
  wxMenu* view = bar->GetMenu(1);
  auto open = [&](wxMenu* menu) {
    wxMenuEvent event(wxEVT_MENU_OPEN, 0, menu);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  auto command = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  auto languageItem = [&]() -> wxMenuItem* {
    wxMenuItem* found = nullptr;
    for (wxMenuItem* item : view->GetMenuItems())
      if (item->GetSubMenu()) found = item;
    return found;
  };
  ASSERT_EQ(SelectLanguage("German"), 1);
  open(view);
  wxMenuItem* language = languageItem();
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->GetItemLabel().utf8_string(), "Sprache");
  wxMenu* languages = language->GetSubMenu();
  ASSERT_EQ(languages->GetMenuItemCount(), 2u);
  EXPECT_EQ(languages->FindItemByPosition(0)->GetId(), 32102);
  EXPECT_EQ(languages->FindItemByPosition(0)->GetItemLabel().utf8_string(), "English");
  EXPECT_EQ(languages->FindItemByPosition(1)->GetId(), 32103);
  EXPECT_TRUE(languages->IsChecked(32103));
  EXPECT_FALSE(languages->IsChecked(32102));
  size_t items = view->GetMenuItemCount();

  command(32101);
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "German");
  command(32102);
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "English");
  EXPECT_EQ(bar->GetMenuLabel(1).utf8_string(), "&View");
  open(view);
  EXPECT_EQ(view->GetMenuItemCount(), items);  // the same submenu, not a second one
  EXPECT_EQ(languageItem()->GetItemLabel().utf8_string(), "Language");
  EXPECT_TRUE(languages->IsChecked(32102));
  EXPECT_FALSE(languages->IsChecked(32103));
  command(32200);  // beyond the list
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "English");

  // A pop-up of its own is translated in the context of pop-up menus.
  DB["LANGUAGE.German.MENU.POPUP.\"Select Image\""] = "Bild w\xE4hlen";
  command(32103);
  wxMenu popup;
  popup.Append(201, "Select Image...");
  open(&popup);
  EXPECT_EQ(popup.FindItemByPosition(0)->GetItemLabel().utf8_string(), "Bild w\xC3\xA4hlen");
  detachLanguage();
  frame->Destroy();
  pump(50);
}

// Runs a modal dialog; once initialised (the translation filter has seen it before any
// handler) the texts are read and the dialog closed.
void runModal(wxDialog& dialog, const std::function<void()>& inspect) {
  dialog.Bind(wxEVT_INIT_DIALOG, [&](wxInitDialogEvent& event) {
    event.Skip();
    inspect();
    dialog.CallAfter([&dialog] { dialog.EndModal(wxID_OK); });
  });
  dialog.ShowModal();
}

TEST_F(LangGui, ADialogIsTranslatedOnceInitialised) {
  SelectLanguage("German");
  wxDialog dialog(nullptr, 150, "Choose Render Engine");
  auto* list = new wxStaticText(&dialog, 1108, "Render Engines List :");
  auto* description = new wxStaticText(&dialog, 1113, "Description :");
  auto* field = new wxStaticText(&dialog, 1110, "Lumivex software renderer");
  auto* labelLess = new wxStaticText(&dialog, wxID_STATIC, "Version :");
  DB["LANGUAGE.German.DIALOG.Choose Render Engine.Columns"] = "Name\tVersion";
  auto* tabbed = new wxStaticText(&dialog, wxID_STATIC, "Columns");
  auto* ok = new wxButton(&dialog, wxID_OK, "OK");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (wxWindow* w : std::vector<wxWindow*>{list, description, field, labelLess, tabbed, ok}) sizer->Add(w);
  dialog.SetSizerAndFit(sizer);
  runModal(dialog, [&] {
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Render-Engine w\xC3\xA4hlen");
    EXPECT_EQ(list->GetLabel().utf8_string(), "Verf\xC3\xBCgbare Render-Engines :");
    EXPECT_EQ(description->GetLabel().utf8_string(), "Beschreibung :");
    EXPECT_EQ(field->GetLabel().utf8_string(), "Lumivex software renderer");
    // A label without an id of its own is centred.
    EXPECT_EQ(labelLess->GetLabel().utf8_string(), "Version :");
    EXPECT_TRUE(labelLess->GetWindowStyleFlag() & wxALIGN_CENTRE_HORIZONTAL);
    EXPECT_FALSE(description->GetWindowStyleFlag() & wxALIGN_CENTRE_HORIZONTAL);
    // One whose translation holds a tab keeps its alignment.
    EXPECT_EQ(tabbed->GetLabel().utf8_string(), "Name\tVersion");
    EXPECT_FALSE(tabbed->GetWindowStyleFlag() & wxALIGN_CENTRE_HORIZONTAL);
  });
}

// A top-level window the dialog owns is translated with an empty context: its caption is
// looked up among the dialog's own texts.
TEST_F(LangGui, AWindowTheDialogOwnsIsTranslatedInTheDialogsContext) {
  SelectLanguage("German");
  wxDialog dialog(nullptr, 150, "Choose Render Engine");
  DB["LANGUAGE.German.DIALOG.Choose Render Engine.Columns"] = "Name\tVersion";
  auto* owned = new wxDialog(&dialog, wxID_ANY, "Columns");
  auto* ok = new wxButton(&dialog, wxID_OK, "OK");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ok);
  dialog.SetSizerAndFit(sizer);
  runModal(dialog, [&] { EXPECT_EQ(owned->GetTitle().utf8_string(), "Name\tVersion"); });
  owned->Destroy();
}

// A sheet's tabs are translated in the dialog's context, each page's controls below the
// tab's translation and a group's controls below the group's; lists keep their items.
TEST_F(LangGui, SheetTabsPagesAndGroupsHaveContextsOfTheirOwn) {
  SelectLanguage("German");
  wxDialog dialog(nullptr, wxID_ANY, "Render Options");
  auto* book = new wxNotebook(&dialog, wxID_ANY);
  auto* devices = new wxPanel(book, 6001);
  auto* full = new wxStaticBox(devices, wxID_ANY, "Full Screen");
  auto* mode = new wxStaticText(full, 1001, "Mode");
  auto* list = new wxChoice(full, 1002);
  list->Append("Mode 640 x 480");
  auto* render = new wxPanel(book, 132);
  auto* zbuffer = new wxCheckBox(render, 1017, "&Z-buffer enable");
  auto* unknown = new wxCheckBox(render, 1099, "Mode");  // "Mode" is a key of another page
  book->AddPage(devices, "Devices");
  book->AddPage(render, "Render");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book, 1, wxEXPAND);
  dialog.SetSizerAndFit(sizer);
  runModal(dialog, [&] {
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Render-Optionen");
    EXPECT_EQ(book->GetPageText(0).utf8_string(), "Ger\xC3\xA4te");
    EXPECT_EQ(book->GetPageText(1).utf8_string(), "Darstellung");
    EXPECT_EQ(full->GetLabel().utf8_string(), "Vollbild");
    EXPECT_EQ(mode->GetLabel().utf8_string(), "Modus");
    EXPECT_EQ(list->GetString(0).utf8_string(), "Mode 640 x 480");
    EXPECT_EQ(zbuffer->GetLabel().utf8_string(), "&Z-Puffer ein");
    EXPECT_EQ(unknown->GetLabel().utf8_string(), "Mode");
  });
}

TEST_F(LangGui, MessageBoxTextsTranslate) {
  SelectLanguage("German");
  wxGenericMessageDialog box(nullptr, "Render Frame failed!", "Lumivex ERROR", wxOK | wxCANCEL | wxICON_ERROR);
  std::vector<std::string> texts;
  runModal(box, [&] {
    std::function<void(wxWindow*)> collect = [&](wxWindow* w) {
      for (wxWindow* child : w->GetChildren()) {
        if (!child->GetLabel().empty()) texts.push_back(child->GetLabel().utf8_string());
        collect(child);
      }
    };
    collect(&box);
  });
  auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("Das Bild konnte nicht gezeichnet werden!")) << testing::PrintToString(texts);
  EXPECT_TRUE(has("Abbrechen")) << testing::PrintToString(texts);
  EXPECT_FALSE(has("Render Frame failed!"));
}

TEST_F(LangGui, WithoutALanguageNothingIsTranslated) {
  wxDialog dialog(nullptr, 150, "Choose Render Engine");
  auto* description = new wxStaticText(&dialog, 1113, "Description :");
  runModal(dialog, [&] {
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Choose Render Engine");
    EXPECT_EQ(description->GetLabel().utf8_string(), "Description :");
  });
}

// A click on the picture, as a user makes it, opens "http://" + the profile's link;
// a link with a blank is never handed on.
TEST_F(LangGui, TheAboutPictureOpensTheLink) {
  struct Case {
    const char* link;  // null: no value in the profile
    const char* opened;
  } cases[] = {{"www.example.org/about", "http://www.example.org/about\n"},
               {nullptr, "http://www.example.org/lumivex\n"},
               {"www.example.org/a b", ""},
               {"www.example.org/\x01", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link ? c.link : "(default)");
    fs::remove(opened_);
    if (c.link) lv::appProfile().setString("Settings", "Link", c.link);
    else lv::appProfile().removeValue("Settings", "Link");
    CAboutDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetId(), CAboutDlg::kDialogId);
    wxWindow* picture = dialog.FindWindow(CAboutDlg::kPictureId);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetCursor().IsSameAs(dialog.handCursor()));
    std::string seen;
    wxTimer click;
    click.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      wxUIActionSimulator input;
      input.MouseMove(picture->ClientToScreen(wxPoint(picture->GetSize().x / 2, picture->GetSize().y / 2)));
      pump(100);
      input.MouseClick();
      seen = waitForOpened(opened_, c.opened[0] ? 3000 : 500);
      dialog.EndModal(wxID_OK);
    });
    dialog.Bind(wxEVT_INIT_DIALOG, [&](wxInitDialogEvent& event) {
      event.Skip();
      click.StartOnce(300);
    });
    dialog.ShowModal();
    EXPECT_EQ(seen, c.opened);
  }
}

// The link control's pixels, read back from the screen.
wxImage screenshot(wxWindow* window) {
  wxSize size = window->GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  wxScreenDC screen;
  memory.Blit(0, 0, size.x, size.y, &screen, window->ClientToScreen(wxPoint(0, 0)).x,
              window->ClientToScreen(wxPoint(0, 0)).y);
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

TEST_F(LangGui, TheLinkControlDrawsOpensAndSetsItsCursor) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Link", wxPoint(50, 50), wxSize(400, 200));
  auto* link = new CHyperLink;
  ASSERT_TRUE(link->Create(frame, 1200, "Apple QuickTime", wxPoint(10, 10), wxSize(300, 40)));
  link->SetURL("https://www.example.org/quicktime");
  frame->Show();
  pump(300);
  wxFont font = link->linkFont();
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_TRUE(font.GetUnderlined());
  EXPECT_EQ(font.GetPointSize(), frame->GetFont().GetPointSize());

  wxImage image = screenshot(link);
  int linkPixels = 0, right = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) == 0x00 && image.GetGreen(x, y) == 0x40 && image.GetBlue(x, y) == 0xC4) {
        ++linkPixels;
        right = std::max(right, x);
      }
  EXPECT_GT(linkPixels, 50);
  wxClientDC dc(link);
  dc.SetFont(font);
  int width = dc.GetTextExtent("Apple QuickTime").x;
  EXPECT_LE(right, width);  // nothing drawn beyond the text
  EXPECT_TRUE(link->onText(wxPoint(1, 1)));
  EXPECT_FALSE(link->onText(wxPoint(width + 5, 1)));

  auto send = [&](wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(link);
    link->GetEventHandler()->ProcessEvent(event);
  };
  const wxCursor& hand = link->handCursor();
  const wxCursor& arrow = link->arrowCursor();
  EXPECT_FALSE(hand.IsSameAs(arrow));
  send(wxEVT_MOTION, wxPoint(2, 2));  // entering: hovering starts
  EXPECT_TRUE(link->hovering());
  send(wxEVT_MOTION, wxPoint(3, 3));
  EXPECT_TRUE(link->GetCursor().IsSameAs(hand));
  send(wxEVT_MOTION, wxPoint(width + 20, 3));
  EXPECT_TRUE(link->GetCursor().IsSameAs(arrow));
  send(wxEVT_MOTION, wxPoint(3, 3));
  send(wxEVT_LEAVE_WINDOW, wxPoint(3, 3));  // left over the text: the arrow again
  EXPECT_FALSE(link->hovering());
  EXPECT_TRUE(link->GetCursor().IsSameAs(arrow));

  send(wxEVT_LEFT_DOWN, wxPoint(width + 20, 5));  // beyond the text: nothing opens
  EXPECT_EQ(waitForOpened(opened_, 400), "");
  send(wxEVT_LEFT_DOWN, wxPoint(4, 4));
  EXPECT_EQ(waitForOpened(opened_), "https://www.example.org/quicktime\n");
  frame->Destroy();
  pump(50);
}

}  // namespace
