/*
 * Shows a small status window in one of two layouts and asks the program to exit when the user
 * dismisses it. CStatusDlg builds the controls, runs the intro's animation from a timer and sends
 * the exit command over the bus. StatusPopup owns the dialog and drives it from outside.
 * Dismissing only hides the dialog, so StatusPopup's pointer stays good until its destructor calls
 * Destroy().
 */
#include "viewer/statusdlg.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "bus.h"
#include "viewer/app_pictures.h"

CStatusDlg::CStatusDlg(wxWindow* parent, int templateId, const std::string& text, QXRManager* (*bus)())
    : wxDialog(parent, templateId, templateId == kTemplateBatch ? "QXR Panorama" : "", wxDefaultPosition,
               wxDefaultSize, templateId == kTemplateBatch ? wxCAPTION | wxCLOSE_BOX : wxBORDER_RAISED),
      template_(templateId),
      bus_(bus) {
  // The batch and normal templates share one layout and differ only in caption and border.
  if (templateId == kTemplateIntro)
    buildIntro();
  else
    buildNormal();
  // Has to follow the build step, which creates the text control that SetText fills.
  SetText(text);
  Bind(wxEVT_BUTTON, &CStatusDlg::onCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CStatusDlg::onClose, this);
  Bind(wxEVT_CHAR_HOOK, &CStatusDlg::onKey, this);
  SetEscapeId(wxID_CANCEL);
  CentreOnParent();
}

CStatusDlg::~CStatusDlg() {
  // The timer is created only for an animation of two or more frames, so it may be null here.
  if (timer_) timer_->Stop();
  delete timer_;
}

void CStatusDlg::buildNormal() {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
           wxALL, 8);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, "Lumivex Studio"), 0, wxALL, 2);
  column->Add(new wxStaticText(this, wxID_ANY, ""), 0, wxALL, 2);
  text_ = new wxStaticText(this, kTextControl, "", wxDefaultPosition, wxSize(320, -1), wxST_NO_AUTORESIZE);
  column->Add(text_, 0, wxALL | wxEXPAND, 2);
  row->Add(column, 1, wxALL, 6);
  row->Add(new wxStaticBitmap(this, kPictureNormal, statusPicture()), 0, wxALL, 8);
  SetSizerAndFit(row);
}

void CStatusDlg::buildIntro() {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticBitmap(this, kPictureIntro, introPicture()), 0, wxALL, 0);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxTextCtrl(this, kEditIntro, "", wxDefaultPosition, wxSize(200, -1), wxTE_READONLY), 1,
           wxALL | wxALIGN_CENTER_VERTICAL, 4);
  std::vector<wxBitmap> frames = introAnimationFrames();
  // Without any frames a 32 by 32 bitmap holds the place, so the control still exists.
  animation_ = new wxStaticBitmap(this, kAnimationIntro, frames.empty() ? wxBitmap(32, 32) : frames.front());
  row->Add(animation_, 0, wxALL, 4);
  column->Add(row, 0, wxEXPAND);
  SetSizerAndFit(column);
  // The frames move into the member before playAnimation, which counts them there.
  frames_ = std::move(frames);
  playAnimation();
}

void CStatusDlg::playAnimation() {
  if (frames_.size() < 2) return;
  timer_ = new wxTimer(this);
  Bind(wxEVT_TIMER, &CStatusDlg::onFrame, this);
  // Integer division gives 66 ms a frame, about 15 frames a second.
  timer_->Start(1000 / 15);
}

void CStatusDlg::onFrame(wxTimerEvent&) {
  // Wraps to the first frame after the last: with 4 frames the index runs 0, 1, 2, 3, 0. The timer
  // runs only with two or more frames, so the divisor is not zero.
  frame_ = (frame_ + 1) % frames_.size();
  animation_->SetBitmap(frames_[frame_]);
}

void CStatusDlg::SetText(const std::string& text) {
  // The intro template has no text control: its text is not shown.
  if (!text_) return;
  text_->SetLabel(wxString::FromUTF8(text.c_str()));
  // Repaints the label at once instead of waiting for the next paint event.
  text_->Update();
}

void CStatusDlg::sendExit() {
  // The bus is fetched at each call, and without one no exit is sent, though the callers still
  // hide the window.
  QXRManager* bus = bus_ ? bus_() : nullptr;
  if (!bus) return;
  bus->writePath(":MAIN.EXIT");
  bus->writeInt(0);
}

void CStatusDlg::onCancel(wxCommandEvent&) {
  sendExit();
  Hide();
}

// The popup has no Cancel button: Escape cancels it all the same.
void CStatusDlg::onKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    sendExit();
    Hide();
  }
  event.Skip();  // the key still counts as a key press (it ends the intro)
}

// The event is neither skipped nor answered with Destroy(), so closing leaves the hidden dialog
// alive for its owner.
void CStatusDlg::onClose(wxCloseEvent&) {
  sendExit();
  Hide();
}

StatusPopup::StatusPopup(int templateId, const std::string& text, QXRManager* (*bus)(), bool paintAtOnce)
    : dialog_(new CStatusDlg(nullptr, templateId, text, bus)), paintAtOnce_(paintAtOnce) {
  dialog_->Show();
  dialog_->Update();
}

// Destroy() rather than delete: the toolkit puts off deleting a top-level window until its pending
// events are handled.
StatusPopup::~StatusPopup() { dialog_->Destroy(); }

void StatusPopup::setText(const std::string& text) {
  dialog_->SetText(text);
  // Start-up runs before the loop: let the toolkit paint the new text now. (Not while
  // the bus delivers: a paint of the view there would draw a frame in the middle of it.)
  if (!paintAtOnce_) return;
  // Handles only the user interface category, so timers and other events wait. With no active loop
  // there is nothing to yield to, and the Update() in SetText has to do.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

void StatusPopup::hide() { dialog_->Hide(); }
