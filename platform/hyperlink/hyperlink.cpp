#include "platform/hyperlink/hyperlink.h"

#include <wx/dcclient.h>

#include "platform/desktop.h"
#include "platform/paths.h"

CHyperLink::CHyperLink() : arrow_(wxCURSOR_ARROW) {
  wxCursor hand(wxCURSOR_HAND);
  hand_ = hand.IsOk() ? hand : arrow_;
}

bool CHyperLink::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                        const wxSize& size) {
  if (!wxWindow::Create(parent, id, pos, size, wxTRANSPARENT_WINDOW | wxBORDER_NONE)) return false;
  SetLabel(text);
  text_ = text.utf8_string();
  measured_ = false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetForegroundColour(wxColour(kRed, kGreen, kBlue));
  Bind(wxEVT_PAINT, &CHyperLink::onPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CHyperLink::onLeftDown, this);
  Bind(wxEVT_MOTION, &CHyperLink::onMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CHyperLink::onLeave, this);
  if (size == wxDefaultSize) {
    ensureFont();
    measure();
    SetInitialSize(wxSize(textWidth_, textHeight_));
  }
  return true;
}

// The font is the control's own and goes with it.
CHyperLink::~CHyperLink() = default;

void CHyperLink::SetURL(const char* url) { url_ = url ? url : ""; }

void CHyperLink::ensureFont() {
  if (fontReady_) return;
  wxWindow* parent = GetParent();
  if (!parent || !parent->GetFont().IsOk()) return;
  font_ = parent->GetFont();
  font_.SetWeight(wxFONTWEIGHT_BOLD);
  font_.SetUnderlined(true);
  fontReady_ = true;
  // The control's own font query answers with the link font.
  SetFont(font_);
}

wxFont CHyperLink::linkFont() {
  ensureFont();
  return fontReady_ ? font_ : GetFont();
}

void CHyperLink::measure(wxDC& dc) {
  if (measured_ || !fontReady_) return;
  dc.SetFont(font_);
  wxSize extent = dc.GetTextExtent(wxString::FromUTF8(text_.c_str()));
  textWidth_ = extent.x;
  textHeight_ = extent.y;
  measured_ = true;
}

void CHyperLink::measure() {
  wxClientDC dc(this);
  measure(dc);
}

bool CHyperLink::onText(const wxPoint& p) const {
  return measured_ && p.x >= 0 && p.x < textWidth_ && p.y >= 0 && p.y < textHeight_;
}

void CHyperLink::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  ensureFont();
  if (fontReady_) dc.SetFont(font_);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(wxColour(kRed, kGreen, kBlue));
  dc.DrawText(wxString::FromUTF8(text_.c_str()), 0, 0);
  measure(dc);
}

void CHyperLink::onLeftDown(wxMouseEvent& event) {
  ensureFont();
  measure();
  if (onText(event.GetPosition())) lv::openWithDesktop(lv::programFolder(), url_);
  event.Skip();
}

void CHyperLink::onMotion(wxMouseEvent& event) {
  if (!hovering_) {
    hovering_ = true;
  } else {
    SetCursor(onText(event.GetPosition()) ? hand_ : arrow_);
  }
  event.Skip();
}

void CHyperLink::onLeave(wxMouseEvent& event) {
  hovering_ = false;
  SetCursor(arrow_);
  event.Skip();
}
