// The scene tree window and the "Scene Options" sheet on a display: the tree control
// with the pictures of bitmap 125, a real mouse on its items, the stream and its control
// outliving one another in either order, the sheet's OK, Cancel and untouched pages, and
// the Timing page's clip played through our AVI reader.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "bus.h"
#include "treefixture.h"
#include "viewer/doc.h"
#include "viewer/sceneopt_clip.h"
#include "viewer/sceneopt_page.h"
#include "viewer/sceneopt_sheet.h"
#include "viewer/tree_images.h"
#include "viewer/tree_window.h"

namespace {

class NoSite final : public DocumentSite {
 public:
  QXRManager* bus() const override { return nullptr; }
  CViewWnd* view() const override { return nullptr; }
  void showError(const std::string&) override {}
  void postCommand(int) override {}
};

// Lets the toolkit run until done() holds or the time passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds most = std::chrono::seconds(2)) {
  const auto until = std::chrono::steady_clock::now() + most;
  while (std::chrono::steady_clock::now() < until) {
    wxYield();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class TreeGui : public testing::Test {
 protected:
  void SetUp() override {
    if (!wxTheApp) GTEST_SKIP() << "no display: the toolkit cannot start";
    resetSceneOptionSelections();
    scene.addCamera("Cam", 45.0f);
    scene.addCamera("Side", 60.0f);
    scene.addObject("box");
    scene.add("Cam", kNodeCamera, 0);
    const uint16_t group = static_cast<uint16_t>(scene.add("Group", kNodeDummy));
    scene.add("box", kNodeObject, 0, group);
    scene.add("Side", kNodeCamera, 1);
    scene.build();
    document = std::make_unique<CViewDoc>(docSite);
    document->NewScene(0, kDskDefaultCapacity, kDskDefaultCapacity);
    ASSERT_EQ(document->CurrentScene()->Copy(scene.table), 1);
    frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(300, 300));
    frame->Show();
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    wxYield();
    document.reset();
  }
  CDskTbl& table() { return *document->CurrentScene(); }

  TreeScene scene;
  NoSite docSite;
  std::unique_ptr<CViewDoc> document;
  wxFrame* frame = nullptr;
};

wxTreeItemId itemNamed(wxTreeCtrl& tree, const wxString& text, wxTreeItemId from = wxTreeItemId()) {
  if (!from.IsOk()) from = tree.GetRootItem();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(from, cookie); c.IsOk(); c = tree.GetNextChild(from, cookie)) {
    if (tree.GetItemText(c) == text) return c;
    if (wxTreeItemId below = itemNamed(tree, text, c); below.IsOk()) return below;
  }
  return wxTreeItemId();
}

TEST_F(TreeGui, PicturesAreSixteenOfFourteenWithGreenTransparent) {
  const wxImage strip = treePictureStrip();
  EXPECT_EQ(strip.GetWidth(), 224);
  EXPECT_EQ(strip.GetHeight(), 14);
  std::unique_ptr<wxImageList> list(makeTreeImageList());
  ASSERT_EQ(list->GetImageCount(), 16);
  for (int i = 0; i < 16; ++i) {
    const wxImage picture = list->GetBitmap(i).ConvertToImage();
    ASSERT_TRUE(picture.HasMask() || picture.HasAlpha()) << i;
    EXPECT_TRUE(picture.IsTransparent(0, 0)) << i;  // every corner is green
    int drawn = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) drawn += picture.IsTransparent(x, y) ? 0 : 1;
    EXPECT_GT(drawn, 10) << i;
  }
  // A hidden kind differs from its shown picture.
  EXPECT_NE(strip.GetSubImage(wxRect(0, 0, 14, 14)).GetData()[3 * (7 * 14 + 5)],
            strip.GetSubImage(wxRect(8 * 14, 0, 14, 14)).GetData()[3 * (7 * 14 + 5)]);
}

TEST_F(TreeGui, ClicksOnItemsSelectTheCameraAndHideANode) {
  CTreeWindow* window = new CTreeWindow(frame);
  frame->Layout();
  auto* tree = dynamic_cast<wxTreeCtrl*>(window->window());
  ASSERT_NE(tree, nullptr);
  window->Refill();
  tree->ExpandAll();
  tree->SetSize(0, 0, 280, 280);
  const wxTreeItemId side = itemNamed(*tree, "Side");
  const wxTreeItemId box = itemNamed(*tree, "box");
  ASSERT_TRUE(side.IsOk() && box.IsOk());
  EXPECT_EQ(tree->GetItemImage(side), 0);
  EXPECT_EQ(tree->GetItemImage(box), 3);
  EXPECT_TRUE(tree->IsBold(box));

  wxUIActionSimulator mouse;
  auto clickOn = [&](const wxTreeItemId& item, int button) {
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
    mouse.MouseMove(tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.GetHeight() / 2)));
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));  // the pointer arrives
    mouse.MouseClick(button);
  };
  clickOn(side, wxMOUSE_BTN_LEFT);
  EXPECT_TRUE(pumpUntil([&] { return table().viewState().currentCamera() == 1; }));
  EXPECT_EQ(table().viewState().currentNode(), 3);

  clickOn(box, wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(pumpUntil([&] { return tree->GetItemImage(box) == 11; }));
  EXPECT_EQ(table().SlotRecords<node>(kSlotNodes)[2].flags() & kNodeHidden, kNodeHidden);
  EXPECT_EQ(tree->GetSelection(), side);  // the selection did not move
  delete window;  // the stream goes first: its control goes with it
  EXPECT_EQ(frame->GetChildren().GetCount(), 0u);
}

TEST_F(TreeGui, AControlDestroyedWithItsParentLeavesTheStreamUsable) {
  wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
  CTreeWindow* window = new CTreeWindow(other);
  window->Refill();
  delete other;  // the frame takes the control with it
  EXPECT_EQ(window->window(), nullptr);
  window->Refill();  // nothing left to fill, nothing touched
  window->RefreshImages();
  QXRManager bus;
  bus.addStream("TREE", window, "");  // the bus deletes it at the end
  bus.writePath(":MAIN.FILE.LOAD");
  bus.writeInt(1);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
}

// Runs action once the sheet is up (from the event loop, as a user would act).
void whenSheetIsOpen(std::function<void(CSceneOptionsSheet&)> action) {
  wxTheApp->CallAfter([action] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* sheet = dynamic_cast<CSceneOptionsSheet*>(w); sheet && sheet->IsModal()) return action(*sheet);
    whenSheetIsOpen(action);
  });
}

void press(wxWindow& sheet, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(sheet.FindWindow(id));
  sheet.FindWindow(id)->GetEventHandler()->ProcessEvent(event);
}

TEST_F(TreeGui, SceneOptionsOkStoresTheFieldOfViewAndCancelNothing) {
  SceneSettings settings = table().settings();
  settings.SetFloat(SceneSettings::kFrameMilliseconds, 33.3f);
  table().SetSettings(settings);
  for (const bool ok : {false, true}) {
    whenSheetIsOpen([ok](CSceneOptionsSheet& sheet) {
      EXPECT_EQ(sheet.GetTitle(), "Scene Options");
      wxBookCtrlBase* book = sheet.GetBookCtrl();
      ASSERT_EQ(book->GetPageCount(), 4u);
      EXPECT_EQ(book->GetPageText(3), "Timing");
      auto* fov = dynamic_cast<wxTextCtrl*>(book->GetPage(0)->FindWindow(1114));
      ASSERT_NE(fov, nullptr);
      EXPECT_EQ(fov->GetValue(), "45");
      fov->ChangeValue("75.5");
      press(sheet, ok ? CSceneOptionsSheet::kOk : CSceneOptionsSheet::kCancel);
    });
    EXPECT_EQ(RunSceneOptions(frame, &table(), nullptr), ok);
    EXPECT_FLOAT_EQ(table().SlotRecords<camera>(kSlotCameras)[0].fov(), ok ? 75.5f : 45.0f);
  }
  // The Timing page was never opened: its values stay as they were.
  EXPECT_FLOAT_EQ(table().settings().floatValue(SceneSettings::kFrameMilliseconds), 33.3f);
  EXPECT_EQ(lastScenePage, 0);
}

TEST_F(TreeGui, ATextThatIsNoNumberKeepsTheSheetOpen) {
  whenSheetIsOpen([](CSceneOptionsSheet& sheet) {
    auto* fov = dynamic_cast<wxTextCtrl*>(sheet.GetBookCtrl()->GetPage(0)->FindWindow(1114));
    fov->ChangeValue("1e99");  // beyond a float: refused
    press(sheet, CSceneOptionsSheet::kOk);
    EXPECT_TRUE(sheet.IsModal());
    fov->ChangeValue("50");
    press(sheet, CSceneOptionsSheet::kOk);
  });
  EXPECT_TRUE(RunSceneOptions(frame, &table(), nullptr));
  EXPECT_FLOAT_EQ(table().SlotRecords<camera>(kSlotCameras)[0].fov(), 50.0f);
}

// The clip, fog, distance, radius and rate edits take digits only: a typed sign, exponent
// or letter does not reach them, and a pasted one is refused when the page is left.
TEST_F(TreeGui, DigitsOnlyEditsRefuseSignsAndExponents) {
  const struct {
    const char* text;
    bool taken;
    float value;
  } texts[] = {{"45", true, 45.0f},  {" 57.5 ", true, 57.5f}, {"-1", false, 0.0f}, {"+5", false, 0.0f},
               {"1e3", false, 0.0f}, {"0x10", false, 0.0f},   {".", false, 0.0f},  {"1.2.3", false, 0.0f}};
  for (const auto& t : texts) {
    float value = 0.0f;
    EXPECT_EQ(parseNumber(t.text, value), t.taken) << t.text;
    if (t.taken) EXPECT_FLOAT_EQ(value, t.value) << t.text;
  }
  // What the page shows it takes back.
  for (const float shown : {1e7f, 123456789.0f, 0.00001f, 30.03003f}) {
    float back = -1.0f;
    EXPECT_TRUE(parseNumber(formatNumber(shown), back)) << formatNumber(shown);
    EXPECT_NEAR(back, shown, shown * 1e-5f + 1e-6f) << formatNumber(shown);
  }
  whenSheetIsOpen([](CSceneOptionsSheet& sheet) {
    auto* fov = dynamic_cast<wxTextCtrl*>(sheet.GetBookCtrl()->GetPage(0)->FindWindow(1114));
    ASSERT_NE(fov, nullptr);
    // A handled character event went no further: the edit never sees the key.
    const auto typed = [fov](int key) {
      wxKeyEvent event(wxEVT_CHAR);
      event.m_keyCode = key;
      event.SetEventObject(fov);
      return !fov->GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_TRUE(typed('7'));
    EXPECT_TRUE(typed(WXK_BACK));
    for (int key : {'-', '+', 'e', '.', ','}) EXPECT_FALSE(typed(key)) << static_cast<char>(key);
    fov->ChangeValue("-1");  // pasted
    press(sheet, CSceneOptionsSheet::kOk);
    EXPECT_TRUE(sheet.IsModal());
    press(sheet, CSceneOptionsSheet::kCancel);
  });
  EXPECT_FALSE(RunSceneOptions(frame, &table(), nullptr));
  EXPECT_FLOAT_EQ(table().SlotRecords<camera>(kSlotCameras)[0].fov(), 45.0f);
  EXPECT_TRUE(digitsOnlyKeyPasses('.', true));  // the rate's edit
  EXPECT_FALSE(digitsOnlyKeyPasses('-', true));
  // The keypad types as the keys it stands for; the arrows and Delete edit.
  EXPECT_TRUE(digitsOnlyKeyPasses(WXK_NUMPAD5, false));
  EXPECT_FALSE(digitsOnlyKeyPasses(WXK_NUMPAD_SUBTRACT, true));
  EXPECT_FALSE(digitsOnlyKeyPasses(WXK_NUMPAD_DECIMAL, false));
  EXPECT_TRUE(digitsOnlyKeyPasses(WXK_NUMPAD_DECIMAL, true));
  EXPECT_TRUE(digitsOnlyKeyPasses(WXK_LEFT, false));
  EXPECT_TRUE(digitsOnlyKeyPasses(WXK_DELETE, false));
}

TEST_F(TreeGui, TheTimingClipPlays) {
  const char* bin = std::getenv("LV_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  auto* clip = new ClipControl(frame, 1141, wxSize(160, 120));
  ASSERT_TRUE(clip->Play(std::string(bin) + "/dino.avi"));
  EXPECT_EQ(clip->frameCount(), 24);
  EXPECT_TRUE(pumpUntil([&] { return clip->currentFrame() > 0; }));
  auto* missing = new ClipControl(frame, 1141, wxSize(160, 120));
  EXPECT_FALSE(missing->Play(std::string(bin) + "/no-such-clip.avi"));
  EXPECT_EQ(missing->frameCount(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A failed toolkit check fails the test instead of waiting for an answer.
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << file << ":" << line << " " << cond << " " << msg;
  });
  const char* display = std::getenv("DISPLAY");
  bool started = false;
  if (display && *display) {
    wxApp::SetInstance(new wxApp);
    started = wxEntryStart(argc, argv);
    if (started) wxTheApp->CallOnInit();
  }
  const int result = RUN_ALL_TESTS();
  if (started) wxEntryCleanup();
  return result;
}
