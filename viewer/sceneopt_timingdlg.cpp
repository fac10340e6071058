// The Timing page (dialog 147).
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>

#include <algorithm>
#include <utility>

#include "viewer/sceneopt_clip.h"
#include "viewer/sceneopt_pages.h"

namespace {
enum : int { kTimeBased = 1020, kRate = 1023, kDefaultRate = 1112, kCustomRate = 1113, kSpin = 1115, kClip = 1141 };
}  // namespace

CTimingPage::CTimingPage(wxWindow* book, TimingPageModel& model, const CDskTbl& table)
    : ScenePage(book, kDialog), model_(model), table_(table) {
  auto* rate = new wxStaticBoxSizer(wxVERTICAL, this, "Frame Rate");
  rate->Add(checkBox(kTimeBased, " Use Checking "), 0, wxBOTTOM, 4);
  rate->Add(radio(kDefaultRate, " Default Rate ", true), 0);
  auto* custom = new wxBoxSizer(wxHORIZONTAL);
  custom->Add(radio(kCustomRate, " Custom,  fps ", false), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // The rate takes a point too: frames per second are often fractional (29.97), and the
  // page shows 1000 / milliseconds, such as 30.03 for 33.3 ms.
  custom->Add(numberEdit(kRate, true), 0, wxALIGN_CENTER_VERTICAL);
  // The spin control is attached to the edit; its range is left as it comes.
  auto* spin = new wxSpinButton(this, kSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  custom->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
  rate->Add(custom, 0);
  clip_ = new ClipControl(this, kClip, wxSize(160, 120));
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(rate, 0, wxEXPAND | wxALL, 8);
  all->Add(clip_, 0, wxALIGN_CENTER | wxALL, 8);
  SetSizerAndFit(all);

  for (const auto& [type, step] : {std::pair(wxEVT_SPIN_UP, 1.0f), std::pair(wxEVT_SPIN_DOWN, -1.0f)})
    spin->Bind(type, [this, step = step](wxSpinEvent&) {
      float fps = model_.values.fps;
      // A digits-only edit holds no sign: the spin stops at 0.
      if (takeNumber(kRate, fps)) showNumber(kRate, std::max(0.0f, fps + step));
    });
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    TakeValues();
    show();
  }, kTimeBased);
}

void CTimingPage::Open() {
  model_.Open(table_);
  show();
  clip_->Play(clipPath());
}

void CTimingPage::show() {
  const TimingPageModel::Values& v = model_.values;
  setCheck(kTimeBased, v.timeBased);
  setRadio(v.rateChoice == TimingPageModel::kCustomRate ? kCustomRate : kDefaultRate, true);
  showNumber(kRate, v.fps);
  for (int id : {kDefaultRate, kCustomRate, kRate, kSpin}) enable(id, model_.RateEditable());
}

bool CTimingPage::TakeValues() {
  TimingPageModel::Values& v = model_.values;
  float fps = v.fps;
  if (!takeNumber(kRate, fps)) return false;
  v.fps = fps;
  v.timeBased = check(kTimeBased);
  v.rateChoice = radioOn(kCustomRate) ? TimingPageModel::kCustomRate : TimingPageModel::kDefaultRate;
  return true;
}
