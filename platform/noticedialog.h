#pragma once
// A notice shown as the toolkit's message dialog: the MessageBox type bits as the
// dialog's style, and the dialog's result as the MessageBox answer. For the toolkit code
// of the program and of the engine module's UI library.
#include <wx/defs.h>

#include <cstdint>

#include "platform/notice.h"

namespace lv {

inline long noticeDialogStyle(uint32_t type) {
  long style = 0;
  switch (type & 0xF) {
    case lv::MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case lv::MB_YESNO: style = wxYES_NO; break;
    case lv::MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
  }
  switch (type & 0xF0) {
    case lv::MB_ICONSTOP: style |= wxICON_ERROR; break;
    case lv::MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case lv::MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
    case lv::MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  if (type & lv::MB_DEFBUTTON2) style |= (type & 0xF) == lv::MB_OKCANCEL ? wxCANCEL_DEFAULT : wxNO_DEFAULT;
  return style;
}

inline int noticeAnswer(int result) {
  switch (result) {
    case wxID_CANCEL: return lv::IDCANCEL;
    case wxID_YES: return lv::IDYES;
    case wxID_NO: return lv::IDNO;
    default: return lv::IDOK;
  }
}

}  // namespace lv
