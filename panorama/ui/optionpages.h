#pragma once
// The pages of the "Options" sheet: CGeneralPage (160, "General Options") and
// CAdvancedPage (188, "Advanced Options"), the toolkit side of the page models in
// options_general.h and options_advanced.h.
#include <wx/panel.h>

#include <array>

#include "panorama/options_advanced.h"
#include "panorama/options_general.h"
#include "panorama/ui/controls.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;
class OptionsSheetHost;

namespace panoui {

// A page of the sheet: its numbers as spin edits over the page model's values.
class OptionPage : public wxPanel, public ControlPage {
 public:
  OptionPage(wxWindow* parent, int id) : wxPanel(parent, id) {}
  virtual void Store() = 0;

 protected:
  // One row: a label, the "<" button, the edit and the ">" button of a spin edit.
  void addSpinRow(wxSizer* sizer, const char* label, CSpinEdit& spin, int labelId = wxID_ANY);
  void bindSpins(CSpinEdit* spins, int count);
  std::vector<wxWindow*> rowOf(int editId);
  // The numbers between the spin edits and the page model's values.
  void spinsTo(panoui::SpinValue* values) const;
  void spinsFrom(const panoui::SpinValue* values);
  // The edits read into the model's values, which are clamped to their ranges.
  template <class Model>
  void readSpins(Model& model) {
    for (CSpinEdit& spin : spins_) spin.exchange(true);
    spinsTo(model.spins());
    model.clampAll();
    spinsFrom(model.spins());
  }
  std::array<CSpinEdit, 5> spins_;
  std::vector<std::vector<wxWindow*>> rows_;
};

class CGeneralPage final : public OptionPage {
 public:
  CGeneralPage(wxWindow* parent, OptionsSheetHost& host);
  void readControls() override;
  void writeControls() override;
  void Store() override;
  GeneralPageModel& model() { return model_; }

 private:
  void fillAlternate();
  OptionsSheetHost& host_;
  GeneralPageModel model_;
  std::array<wxCheckBox*, kGeneralChecks> checks_{};
  wxChoice* format_ = nullptr;
  wxChoice* alternate_ = nullptr;
};

class CAdvancedPage final : public OptionPage {
 public:
  CAdvancedPage(wxWindow* parent, OptionsSheetHost& host);
  void readControls() override;
  void writeControls() override;
  void Store() override;
  // The sheet's OK: logged, then stored. (Preview takes the Apply button's place and
  // stores the pages itself, so the page has no Apply of its own to log.)
  void OnOK();

 private:
  OptionsSheetHost& host_;
  AdvancedPageModel model_;
  std::array<CHistoryCombo*, 4> histories_{};
  wxComboBox* progress_ = nullptr;
  wxChoice* move_ = nullptr;
};

}  // namespace panoui
