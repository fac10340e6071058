#pragma once
// The small modeless status popup of start-up, loading and pasting: template 152 (batch,
// captioned "QXR Panorama"), 153 (normal, no caption) or 154 (intro: a picture, an edit
// control and an animation, no text). Closing it (its close box or Escape) asks the
// program to end: ":MAIN.EXIT" with the int 0.
#include <wx/dialog.h>

#include <string>

#include "core/app_status.h"

class QXRManager;
class wxStaticText;
class wxStaticBitmap;
class wxTimer;
class wxTimerEvent;
class wxCloseEvent;
class wxKeyEvent;
class wxCommandEvent;

class CStatusDlg final : public wxDialog {
 public:
  enum : int { kTemplateBatch = 152, kTemplateNormal = 153, kTemplateIntro = 154 };
  enum : int { kTextControl = 1159, kPictureNormal = 159, kPictureIntro = 175, kEditIntro = 1140,
               kAnimationIntro = 1142 };

  // bus: where Cancel sends its exit (may change while the popup is up: asked each time).
  CStatusDlg(wxWindow* parent, int templateId, const std::string& text, QXRManager* (*bus)());
  ~CStatusDlg() override;

  void SetText(const std::string& text);
  int templateId() const { return template_; }

 private:
  void buildNormal();
  void buildIntro();
  void playAnimation();
  void onCancel(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  void onKey(wxKeyEvent& event);
  void onFrame(wxTimerEvent& event);
  void sendExit();

  int template_;
  QXRManager* (*bus_)();
  wxStaticText* text_ = nullptr;
  wxStaticBitmap* animation_ = nullptr;
  wxTimer* timer_ = nullptr;
  std::vector<wxBitmap> frames_;
  size_t frame_ = 0;
};

// The status window of start-up as the application object sees it: the popup, shown at
// once and kept up to date while start-up runs without the toolkit's loop.
class StatusPopup final : public StatusWindow {
 public:
  // paintAtOnce: each new text is painted before setText returns (start-up, which runs
  // before the loop); otherwise the loop paints it.
  StatusPopup(int templateId, const std::string& text, QXRManager* (*bus)(), bool paintAtOnce);
  ~StatusPopup() override;
  void setText(const std::string& text) override;
  void hide() override;

 private:
  CStatusDlg* dialog_;
  bool paintAtOnce_;
};
