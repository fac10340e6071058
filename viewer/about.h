#pragma once
// The About box (dialog 164): the program's name, its icon, OK, and a picture (control
// 1160, bitmap 159) that shows the hand cursor and, when clicked, opens the maker's web
// address: "http://" followed by the profile value "Settings", "Link".
#include <wx/cursor.h>
#include <wx/dialog.h>

#include <string>

class CAboutDlg : public wxDialog {
 public:
  static constexpr int kDialogId = 164;
  static constexpr int kPictureId = 1160;
  static constexpr int kPictureBitmap = 159;

  explicit CAboutDlg(wxWindow* parent);

  // The address a click on the picture opens; empty when the profile's link holds
  // blanks or control characters, which is then not opened at all.
  static std::string linkAddress();
  // Opens the link (the picture's command 1160).
  void OnLink();
  // The system's hand cursor, loaded once with the dialog.
  const wxCursor& handCursor() const { return hand_; }

 private:
  wxCursor hand_;
};

// The About command (57664): the box, shown modally and destroyed.
void showAboutBox(wxWindow* parent);

// The maker's address without the scheme, used while the profile has no "Link".
extern const char* const kDefaultLink;
