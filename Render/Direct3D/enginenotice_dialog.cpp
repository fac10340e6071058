#include "Render/Direct3D/enginenotice_dialog.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
// (after msgdlg.h, which declares its base)
#include <wx/generic/msgdlgg.h>
#include <wx/window.h>

#include "platform/ddraw/hostwindow.h"

namespace lv::render {

namespace {

wxWindow* parentOf(uint32_t ownerWindow) {
  HostWindow* owner = ownerWindow ? hostWindowFromHandle(ownerWindow) : nullptr;
  return owner ? static_cast<wxWindow*>(owner->dialogParent()) : nullptr;
}

}  // namespace

// The module shares the program's toolkit libraries, so it sees the program's GUI
// application object while the toolkit runs.
bool toolkitRuns() { return wxTheApp && wxTheApp->IsGUI(); }

int toolkitBox(const std::string& text, const std::string& caption, uint32_t type, uint32_t ownerWindow) {
  long style = wxOK;
  if ((type & 0xF0) == MB_ICONWARNING) style |= wxICON_WARNING;
  else if ((type & 0xF0) == MB_ICONSTOP) style |= wxICON_ERROR;
  // The toolkit's own dialog rather than the native one: its texts are windows of ours,
  // which the dialog translation reaches.
  wxGenericMessageDialog dialog(parentOf(ownerWindow), wxString::FromUTF8(text.c_str()),
                                wxString::FromUTF8(caption.c_str()), style);
  dialog.ShowModal();
  return IDOK;
}

}  // namespace lv::render
