#pragma once
// The Timing page of the scene options (dialog 147), free of the toolkit: time-based
// playback and the animation frame rate, read from the table's settings when the page
// opens and written back on OK.
#include "viewer/sceneopt_selection.h"

class CDskTbl;

class TimingPageModel {
 public:
  enum Rate : int { kDefaultRate = 0, kCustomRate = 1 };
  static constexpr float kDefaultFps = 25.0f;

  struct Values {
    int rateChoice = kDefaultRate;
    float fps = 0.0f;
    int timeBased = 1;
  };

  explicit TimingPageModel(ScenePageSite& site) : site_(site) {}

  void Open(const CDskTbl& table);
  bool RateEditable() const { return values.timeBased != 0; }
  // Whether the values may go back: a custom rate must be a positive number; otherwise
  // a message is shown and the page stays open.
  bool Check();
  // OK: time-based playback and the milliseconds per frame; false (nothing stored)
  // when Check refuses the rate.
  bool Ok(CDskTbl& table);

  Values values;

 private:
  ScenePageSite& site_;
};
