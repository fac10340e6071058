#pragma once
// CHyperLink: a static text drawn as a link (its parent's font, bold and underlined, in
// the link colour) that opens its address with the desktop when its text is clicked.
// The hand cursor shows over the text, the arrow elsewhere and once the mouse leaves.
#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/window.h>

#include <string>

class wxDC;

class CHyperLink : public wxWindow {
 public:
  // The link colour: blue 0xC4, green 0x40, red 0.
  static constexpr unsigned char kRed = 0x00, kGreen = 0x40, kBlue = 0xC4;

  // Empty text and address, cursors loaded, flags cleared.
  CHyperLink();
  // The control in its dialog; its text becomes the link text and is measured anew.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
  ~CHyperLink() override;

  void SetURL(const char* url);
  const std::string& url() const { return url_; }
  const std::string& text() const { return text_; }

  // The font the link is drawn in: the parent's, bold and underlined, once it exists.
  wxFont linkFont();
  // Whether a point in client coordinates lies on the measured text.
  bool onText(const wxPoint& point) const;
  bool hovering() const { return hovering_; }
  const wxCursor& handCursor() const { return hand_; }
  const wxCursor& arrowCursor() const { return arrow_; }

 private:
  void ensureFont();
  void measure(wxDC& dc);
  void measure();
  void onPaint(wxPaintEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onMotion(wxMouseEvent& event);
  void onLeave(wxMouseEvent& event);

  std::string text_;
  std::string url_;
  wxFont font_;
  int textWidth_ = 0;
  int textHeight_ = 0;
  bool fontReady_ = false;
  bool hovering_ = false;
  bool measured_ = false;
  wxCursor hand_;
  wxCursor arrow_;
};
