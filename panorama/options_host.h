#pragma once
// What the "Options" sheet in the UI library asks of the module. The sheet is modeless:
// it calls back when its buttons are pressed, through this interface's table of virtual
// functions, so the UI library links none of the module's code.
#include <cstdint>

struct PanoSettings;

class OptionsSheetHost {
 public:
  virtual ~OptionsSheetHost() = default;
  // The settings the pages open with and store into.
  virtual PanoSettings& settings() = 0;
  // The page the sheet opens on.
  virtual int32_t startPage() = 0;
  // The General page was activated or left: the next preview composes again.
  virtual void generalPageToggled() = 0;
  // After both pages stored: Preview keeps the sheet open, OK closes it.
  virtual void preview(int32_t activePage) = 0;
  virtual void ok(int32_t activePage) = 0;
  virtual void cancel() = 0;
};

// The sheet's entry points in the UI library: "lvPanoUiOpenOptions" opens the sheet
// modeless and gives its handle (null when it cannot); "lvPanoUiCloseOptions" takes it
// down: deferred (the toolkit frees it when idle, so a sheet may close itself from its
// own button) or at once (the module is closing).
using PanoUiOpenOptionsFunction = void* (*)(uint32_t mainWindow, OptionsSheetHost* host);
using PanoUiCloseOptionsFunction = void (*)(void* sheet, int deferred);
