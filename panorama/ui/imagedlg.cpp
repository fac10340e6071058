#include "panorama/ui/imagedlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/generic/filectrlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include "core/trace.h"
#include "panorama/imagedlg_slider.h"
#include "panorama/saveprompt.h"
#include "platform/profile.h"

namespace panoui {

namespace {

constexpr const char* kHint = "For  multiple images selection\nuse Shift or Ctrl button.  ";
constexpr int kPreviewMargin = 6;
// The right column's width: the preview's, which the information line keeps to (it is
// elided), so that the file pane keeps its width.
constexpr int kColumnWidth = 220;

wxString text(const std::string& s) { return wxString::FromUTF8(s); }

// The image of an entry as a toolkit image, turned by the rotation.
wxImage entryImage(const PreviewImage& p, int32_t rotation) {
  if (!p.pixels || p.width <= 0 || p.height <= 0) return wxImage();
  wxImage image(p.width, p.height, const_cast<unsigned char*>(p.pixels), true);
  wxImage copy = image.Copy();
  for (int32_t i = 0; i < rotation % 4; ++i) copy = copy.Rotate90(true);
  return copy;
}

// The file box of the generic control: its one text field.
wxTextCtrl* fileBoxOf(wxWindow* control) {
  for (wxWindow* child : control->GetChildren())
    if (auto* box = wxDynamicCast(child, wxTextCtrl)) return box;
  return nullptr;
}

// Names in the file box: quoted names apart, or the one name.
std::vector<std::string> boxNames(const std::string& box) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = box.find('"', at)) != std::string::npos) {
    const size_t end = box.find('"', at + 1);
    if (end == std::string::npos) break;
    names.push_back(box.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  if (names.empty() && !box.empty()) names.push_back(box);
  return names;
}

// An extension that a file name can take (not a wildcard such as ".*").
bool isConcreteExtension(const std::string& ext) {
  return ext.size() > 1 && ext[0] == '.' && ext.find_first_of("*?") == std::string::npos;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A place to go rather than a file: a name ending in a separator, or a folder other
// than a panorama's (which stands for its images).
bool namesFolder(const std::string& path) {
  if (path.empty() || path.back() == '/') return !path.empty();
  return wxDirExists(text(path)) && wxFileName(text(path)).GetExt().Upper() != "QXR";
}

// The folder that the file box's first name carries, when it names one ("" otherwise,
// also when the name is a folder itself: then no item is named).
std::string boxFolder(const std::string& box) {
  const std::vector<std::string> names = boxNames(box);
  if (names.empty() || names[0].empty() || names[0][0] != '/' || namesFolder(names[0])) return "";
  return names[0].substr(0, names[0].find_last_of('/') + 1);
}

}  // namespace

// The preview: the image at the slider's position scaled into the control, the next one
// sliding in beside it as the slider moves on; a click shows the image's information.
class CImagePreview final : public wxWindow {
 public:
  CImagePreview(wxWindow* parent, CDlgImage& dialog, ImageDialogLogic& logic)
      : wxWindow(parent, kIdPreviewImage, wxDefaultPosition, wxSize(220, 165), wxBORDER_SUNKEN), dialog_(dialog),
        logic_(logic) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CImagePreview::onPaint, this);
  }

 private:
  void onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const int32_t count = logic_.count();
    if (count == 0) return;
    const int32_t units = std::max(1, logic_.unitsPerImage());
    const wxSize size = GetClientSize();
    const wxRect box(kPreviewMargin, kPreviewMargin, size.x - 2 * kPreviewMargin, size.y - 2 * kPreviewMargin);
    if (logic_.isPanorama()) {
      drawStrip(dc, box, units);
      return;
    }
    const PreviewSpot spot = previewSpot(dialog_.sliderPosition(), count, units, dialog_.reversed());
    const int shift = spot.fraction > 0.05f ? static_cast<int>(spot.fraction * box.width) : 0;
    drawScaled(dc, spot.index, box, -shift);
    const int32_t next = dialog_.reversed() ? spot.index - 1 : spot.index + 1;
    if (shift && next >= 0 && next < count) drawScaled(dc, next, box, box.width - shift);
  }

  // A stitched panorama fills the preview's height; the slider scrolls along it.
  void drawStrip(wxDC& dc, const wxRect& box, int32_t units) {
    const wxImage image = entryImage(logic_.preview(0), dialog_.rotation());
    if (!image.IsOk() || box.width <= 0 || box.height <= 0) return;
    const double scale = static_cast<double>(box.height) / image.GetHeight();
    const int w = std::max(1, static_cast<int>(image.GetWidth() * scale));
    if (w <= box.width) {
      drawScaled(dc, 0, box, 0);
      return;
    }
    const int offset = panoramaStripOffset(dialog_.sliderPosition(), units, logic_.sliderStops(), w, box.width);
    dc.SetClippingRegion(box);
    dc.DrawBitmap(wxBitmap(image.Scale(w, box.height, wxIMAGE_QUALITY_BILINEAR)), box.x - offset, box.y);
    dc.DestroyClippingRegion();
  }

  void drawScaled(wxDC& dc, int32_t index, const wxRect& box, int offset) {
    const wxImage image = entryImage(logic_.preview(index), dialog_.rotation());
    if (!image.IsOk() || box.width <= 0 || box.height <= 0) return;
    const double scale = std::min(static_cast<double>(box.width) / image.GetWidth(),
                                  static_cast<double>(box.height) / image.GetHeight());
    const int w = std::max(1, static_cast<int>(image.GetWidth() * scale));
    const int h = std::max(1, static_cast<int>(image.GetHeight() * scale));
    dc.SetClippingRegion(box);
    dc.DrawBitmap(wxBitmap(image.Scale(w, h, wxIMAGE_QUALITY_BILINEAR)), box.x + offset + (box.width - w) / 2,
                  box.y + (box.height - h) / 2);
    dc.DestroyClippingRegion();
  }

  CDlgImage& dialog_;
  ImageDialogLogic& logic_;
};

CDlgImage::CDlgImage(wxWindow* parent, ImageDialogRequest& request)
    : wxDialog(parent, kImageDialog, request.open ? "Open" : "Save", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      request_(request), logic_(*request.logic), filters_(parseFilter(request.filter)) {
  build();
  restoreFrame();
  applyViewMode();
}

CDlgImage::~CDlgImage() = default;

void CDlgImage::build() {
  long style = request_.open ? wxFC_OPEN : wxFC_SAVE;
  if (request_.multiSelect) style |= wxFC_MULTIPLE;
  wxString folder, name;
  const std::string start = request_.fileName;
  const size_t slash = start.find_last_of('/');
  if (slash != std::string::npos) {
    folder = text(start.substr(0, slash + 1));
    name = text(start.substr(slash + 1));
  } else {
    name = text(start);
  }
  if (name == ".") name.clear();
  // The type choice shows each entry's own text; the control matches names with their
  // case, so it gets every spelling of the patterns.
  files_ = new wxGenericFileCtrl(this, kIdFileCtrl, folder, name, text(fileControlWildcard(filters_)), style,
                                 wxDefaultPosition, wxSize(420, 320));
  if (request_.filterIndex >= 1) files_->SetFilterIndex(request_.filterIndex - 1);
  box_ = fileBoxOf(files_);

  auto* right = new wxBoxSizer(wxVERTICAL);
  preview_ = new CImagePreview(this, *this, logic_);
  noPreview_ = new wxButton(this, kIdNoPreview, "", wxDefaultPosition, wxSize(220, 165));
  info_ = new wxStaticText(this, kIdInfo, "", wxDefaultPosition, wxSize(kColumnWidth, -1),
                           wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  info_->SetMinSize(wxSize(kColumnWidth, -1));
  slider_ = new wxSlider(this, kIdSlider, 0, 0, 1, wxDefaultPosition, wxSize(220, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
  auto* rotateRow = new wxBoxSizer(wxHORIZONTAL);
  rotateLabel_ = new wxStaticText(this, kIdRotateLabel, "Rotate", wxDefaultPosition, wxSize(90, -1));
  spin_ = new wxSpinButton(this, kIdSpin, wxDefaultPosition, wxDefaultSize, wxSP_HORIZONTAL | wxSP_WRAP);
  spin_->SetRange(-1000000, 1000000);
  spin_->SetValue(0);
  rotateRow->Add(rotateLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  rotateRow->Add(spin_, 0);
  reverse_ = new wxCheckBox(this, kIdReverse, "Reverse");
  reverse_->SetValue(request_.reverse != 0);
  fisheye_ = new wxButton(this, kIdFisheye, "Fisheye");
  fisheye_->Hide();
  hint_ = new wxStaticText(this, kIdHint, text(request_.title.empty() ? kHint : request_.title));
  new wxStaticText(this, kIdPlaceholder, "", wxDefaultPosition, wxSize(0, 0));
  right->Add(preview_, 0, wxEXPAND | wxBOTTOM, 4);
  right->Add(noPreview_, 0, wxEXPAND | wxBOTTOM, 4);
  right->Add(info_, 0, wxEXPAND | wxBOTTOM, 4);
  right->Add(slider_, 0, wxEXPAND | wxBOTTOM, 4);
  right->Add(rotateRow, 0, wxBOTTOM, 4);
  right->Add(reverse_, 0, wxBOTTOM, 4);
  right->Add(fisheye_, 0, wxBOTTOM, 4);
  right->Add(hint_, 0, wxEXPAND);

  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(files_, 1, wxEXPAND | wxALL, 6);
  body->Add(right, 0, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, kIdImageOk, request_.open ? "Open" : "Save");
  auto* cancel = new wxButton(this, kIdImageCancel, "Cancel");
  buttons->AddStretchSpacer();
  buttons->Add(ok, 0, wxRIGHT, 6);
  buttons->Add(cancel, 0);
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(body, 1, wxEXPAND);
  all->Add(buttons, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(all);
  SetEscapeId(kIdImageCancel);
  SetAffirmativeId(kIdImageOk);
  ok->SetDefault();

  files_->Bind(wxEVT_FILECTRL_SELECTIONCHANGED, &CDlgImage::onSelection, this);
  files_->Bind(wxEVT_FILECTRL_FOLDERCHANGED, &CDlgImage::onFolder, this);
  files_->Bind(wxEVT_FILECTRL_FILTERCHANGED, &CDlgImage::onFolder, this);
  // The file control reports no selection of a folder item; the list itself does.
  files_->GetFileList()->Bind(wxEVT_LIST_ITEM_SELECTED, &CDlgImage::onListItem, this);
  files_->Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) {
    wxCommandEvent press(wxEVT_BUTTON, kIdImageOk);
    onOk(press);
  });
  if (box_) box_->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    rebuildList();
  });
  slider_->Bind(wxEVT_SLIDER, &CDlgImage::onSlider, this);
  slider_->Bind(wxEVT_SCROLL_THUMBRELEASE, &CDlgImage::onSliderRelease, this);
  spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { onSpin(1); });
  spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { onSpin(-1); });
  reverse_->Bind(wxEVT_CHECKBOX, &CDlgImage::onReverse, this);
  ok->Bind(wxEVT_BUTTON, &CDlgImage::onOk, this);
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kIdImageCancel); });
  preview_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { showImageInfo(); });
  // The language's translator sees the dialog first and gives the label its word; the
  // angle is added after that, and to that word on every spin.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
    e.Skip();
    if (rotateWord_.empty()) rotateWord_ = rotateLabel_->GetLabel();
    onSpin(0);
  });
}

// The frame remembered under "Dialog"; at first the dialog's own with 100 pixels more at
// the bottom, at least 400 pixels high.
void CDlgImage::restoreFrame() {
  lv::Profile& profile = lv::appProfile();
  const wxRect own = GetRect();
  const int left = profile.getProfileInt("Dialog", "Left", own.x);
  const int top = profile.getProfileInt("Dialog", "Top", own.y);
  const int right = profile.getProfileInt("Dialog", "Right", own.GetRight() + 1);
  const int bottom = profile.getProfileInt("Dialog", "Bottom", own.GetBottom() + 1 + 100);
  const wxSize least = GetMinSize();
  SetSize(left, top, std::max(right - left, least.x), std::max({bottom - top, 400, least.y}));
}

void CDlgImage::saveFrame() {
  lv::Profile& profile = lv::appProfile();
  const wxRect r = GetRect();
  profile.setDword("Dialog", "Left", static_cast<uint32_t>(r.x));
  profile.setDword("Dialog", "Top", static_cast<uint32_t>(r.y));
  profile.setDword("Dialog", "Right", static_cast<uint32_t>(r.GetRight() + 1));
  profile.setDword("Dialog", "Bottom", static_cast<uint32_t>(r.GetBottom() + 1));
  profile.setDword("Settings", "DlgViewImage", static_cast<uint32_t>(request_.viewMode));
}

// The shell's six view modes come down to the control's two: details shows the report.
void CDlgImage::applyViewMode() {
  if (request_.viewMode < 0 || request_.viewMode > 5) request_.viewMode = 0;
  if (request_.viewMode == 3) files_->GetFileList()->ChangeToReportMode();
  else files_->GetFileList()->ChangeToListMode();
}

std::string CDlgImage::boxText() const { return box_ ? box_->GetValue().utf8_string() : ""; }
int32_t CDlgImage::sliderPosition() const { return position_; }
bool CDlgImage::reversed() const { return reverse_->GetValue(); }

void CDlgImage::onSelection(wxFileCtrlEvent& event) {
  event.Skip();
  rebuildList();
}

// The folder the list shows: the control's own answer keeps the folder it was given,
// not the one the user went to.
std::string CDlgImage::currentFolder() const { return withSlash(files_->GetFileList()->GetDir().utf8_string()); }

std::string CDlgImage::currentExtension() const { return filterExtension(filters_, files_->GetFilterIndex() + 1); }

// A folder or type change. With multiple selection the first file of the folder with
// the type's extension starts a sequence search, unless the folder lies inside the one
// the file box names (then the named files are selected); without it a type change
// gives the file name the type's extension.
void CDlgImage::onFolder(wxFileCtrlEvent& event) {
  event.Skip();
  folderChanged(event.GetEventType() == wxEVT_FILECTRL_FILTERCHANGED);
}

void CDlgImage::folderChanged(bool typeChange) {
  if (!box_) return;
  const std::string ext = currentExtension();
  if (request_.multiSelect) {
    const std::string named = boxFolder(boxText());
    if (!named.empty() && currentFolder().rfind(named, 0) == 0) {
      selectNamedItems();
    } else {
      // A name from the folder left behind names nothing here: the box takes the set
      // found, or nothing.
      box_->ChangeValue(text(logic_.sequenceInFolder(currentFolder(), ext)));
    }
  } else if (typeChange && isConcreteExtension(ext) && !boxText().empty()) {
    box_->ChangeValue(text(replaceExtension(boxText(), ext)));
  } else if (const std::string name = boxText();
             !typeChange && !name.empty() && namesFolder(name[0] == '/' ? name : currentFolder() + name)) {
    // The folder typed to go there has been reached; the box is for a name again.
    box_->ChangeValue("");
  }
  rebuildList();
}

// A folder item chosen: a panorama folder names its images; with multiple selection
// any other folder's first file with the type's extension starts a sequence search, and
// the box offers the set found there.
void CDlgImage::onListItem(wxListEvent& event) {
  event.Skip();
  if (!box_) return;
  const long item = event.GetIndex();
  const std::string name = event.GetText().utf8_string();
  const std::string folder = currentFolder() + name;
  if (name == ".." || name.empty() || !wxDirExists(text(folder))) return;
  // After the control has handled the selection (which empties the file box), when the
  // item is still selected. (The item the control selects on its own after going up
  // stays selected beside the one clicked, so the first selected is not the one chosen.)
  CallAfter([this, item, name, folder] {
    wxListCtrl* list = files_->GetFileList();
    const bool still = item < list->GetItemCount() && list->GetItemText(item).utf8_string() == name &&
                       withSlash(folder.substr(0, folder.size() - name.size())) == currentFolder();
    if (still && (list->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
      folderItemChosen(name, folder);
  });
}

void CDlgImage::folderItemChosen(const std::string& name, const std::string& folder) {
  // A panorama folder is one file to the user: its images are listed.
  if (wxFileName(text(name)).GetExt().Upper() == "QXR") {
    box_->ChangeValue(text(name));
  } else {
    if (!request_.multiSelect) return;
    const std::string set = logic_.sequenceInFolder(withSlash(folder), currentExtension());
    if (set.empty()) return;
    box_->ChangeValue(text(name + "/" + set));
  }
  rebuildList();
}

// The list items of the names in the file box are selected, the first scrolled into view.
void CDlgImage::selectNamedItems() {
  wxListCtrl* list = files_->GetFileList();
  bool first = true;
  for (const std::string& name : boxNames(boxText())) {
    const std::string file = name.substr(name.find_last_of('/') + 1);
    const long item = list->FindItem(-1, text(file));
    if (item < 0) continue;
    list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (std::exchange(first, false)) list->EnsureVisible(item);
  }
}

// The file box holds the selected names (quoted when there are several) or what the user
// typed; the control empties it while a folder item (".." after going up) is selected
// beside the files, which then stand for themselves.
std::vector<std::string> CDlgImage::chosenNames() const {
  std::vector<std::string> names = boxNames(boxText());
  if (names.empty()) {
    wxArrayString selected;
    files_->GetFilenames(selected);
    // The parent item and folders are places to go, not images.
    for (const wxString& s : selected)
      if (s != ".." && !wxDirExists(text(currentFolder()) + s)) names.push_back(s.utf8_string());
  }
  return names;
}

void CDlgImage::rebuildList() {
  logic_.selectionChanged(currentFolder(), chosenNames());
  position_ = 0;
  updateControls();
}

void CDlgImage::updateControls() {
  const int32_t count = logic_.count();
  const int32_t units = std::max(1, logic_.unitsPerImage());
  showInfo(logic_.infoText());
  const bool any = count > 0;
  preview_->Show(any);
  noPreview_->Show(!any);
  // The hand says that a click shows the image's information.
  preview_->SetCursor(wxCursor(any ? wxCURSOR_HAND : wxCURSOR_ARROW));
  const ShownControls shown = shownControls(request_.multiSelect != 0, count, logic_.isPanorama());
  slider_->SetRange(0, std::max(1, (logic_.sliderStops() - 1) * units));
  slider_->SetTickFreq(units);
  slider_->SetValue(position_);
  slider_->Show(shown.slider);
  reverse_->Show(shown.reverse);
  rotateLabel_->Show(shown.rotation);
  showRotation();
  spin_->Show(shown.rotation);
  Layout();
  redrawPreview();
}

void CDlgImage::redrawPreview() { preview_->Refresh(); }

void CDlgImage::onSlider(wxCommandEvent&) {
  position_ = slider_->GetValue();
  const int32_t units = std::max(1, logic_.unitsPerImage());
  showInfo(logic_.sliderText(position_ / units));
  redrawPreview();
}

// A release between two images glides to the nearest one.
void CDlgImage::onSliderRelease(wxScrollEvent&) {
  position_ = slider_->GetValue();
  const int32_t units = std::max(1, logic_.unitsPerImage());
  const int32_t target = logic_.glideTarget(position_);
  const int32_t step = std::max(1, units / 16);
  while (position_ != target) {
    position_ = position_ < target ? std::min(target, position_ + step) : std::max(target, position_ - step);
    slider_->SetValue(position_);
    preview_->Refresh();
    preview_->Update();
    wxMilliSleep(kGlideStepMs);
  }
  showInfo(logic_.infoText());
}

// The line is elided to the column; the whole of it shows as the tip.
void CDlgImage::showInfo(const std::string& line) {
  info_->SetLabel(text(line));
  info_->SetToolTip(text(line));
}

void CDlgImage::onSpin(int delta) {
  logic_.setRotation(spinRotation(logic_.rotation(), delta));
  showRotation();
  redrawPreview();
}

// The label shows the rotation, also one that a panorama folder chose.
void CDlgImage::showRotation() {
  const wxString word = rotateWord_.empty() ? wxString("Rotate") : rotateWord_;
  rotateLabel_->SetLabel(text(rotateLabel(word.utf8_string(), logic_.rotation())));
}

void CDlgImage::onReverse(wxCommandEvent&) {
  position_ = reversedPosition(position_, logic_.count(), std::max(1, logic_.unitsPerImage()));
  slider_->SetValue(position_);
  redrawPreview();
}

void CDlgImage::showImageInfo() {
  if (logic_.count() == 0) return;
  const int32_t units = std::max(1, logic_.unitsPerImage());
  const PreviewSpot spot = previewSpot(position_, logic_.count(), units, reversed());
  wxMessageDialog box(this, text(logic_.imageInfo(spot.index)), "Image Info", wxOK | wxICON_INFORMATION);
  box.ShowModal();
}

void CDlgImage::onOk(wxCommandEvent&) {
  const std::string folder = currentFolder();
  const std::vector<std::string> names = chosenNames();
  std::vector<std::string> chosen;
  for (const std::string& name : names) chosen.push_back(!name.empty() && name[0] == '/' ? name : folder + name);
  if (chosen.empty()) return;
  // A folder is a place to go, as in any file dialog: saving "folder/" would write a
  // hidden ".qxr" there, opening it would take no image.
  if (namesFolder(chosen[0])) {
    if (wxDirExists(text(chosen[0]))) goToFolder(chosen[0]);
    return;
  }
  std::string offered;
  if (!logic_.ok(chosen[0], boxText(), &offered)) {
    if (box_) box_->ChangeValue(text(offered));
    return;
  }
  if (!request_.open && !confirmReplace(chosen[0])) return;
  request_.chosen = chosen;
  request_.chosenFilter = files_->GetFilterIndex() + 1;
  request_.reverse = reversed() ? 1 : 0;
  EndModal(kIdImageOk);
}

void CDlgImage::goToFolder(const std::string& folder) {
  files_->SetDirectory(text(folder));
  if (box_) box_->ChangeValue("");
  folderChanged(false);
}

// Saving over existing outputs is asked first; No keeps the dialog open.
bool CDlgImage::confirmReplace(const std::string& path) {
  const std::string question = logic_.replaceQuestion(path, files_->GetFilterIndex() + 1);
  if (question.empty()) return true;
  traceLog("CDlgImage: %s\n", question.c_str());
  wxMessageDialog box(this, text(question), kReplaceCaption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  return box.ShowModal() == wxID_YES;
}

int CDlgImage::DoModal() {
  traceLog("CDlgImage::DoModal\n");
  if (!request_.preselect.empty() && box_) {
    std::string names;
    for (const std::string& p : request_.preselect) {
      const size_t slash = p.find_last_of('/');
      names += (names.empty() ? "\"" : " \"") + p.substr(slash == std::string::npos ? 0 : slash + 1) + "\"";
    }
    box_->ChangeValue(text(request_.preselect.size() == 1 ? boxNames(names)[0] : names));
  }
  rebuildList();
  const int result = ShowModal() == kIdImageOk ? 1 : 2;
  saveFrame();
  return result;
}

}  // namespace panoui
