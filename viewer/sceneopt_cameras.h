#pragma once
// The Cameras page of the scene options (dialog 6002), free of the toolkit: a private
// copy of the camera array, the camera shown and the one made current, field of view,
// clip planes with their Auto/Manual modes and the fog range.
#include <string>
#include <vector>

#include "viewer/sceneopt_copy.h"
#include "viewer/sceneopt_selection.h"

class CamerasPageModel {
 public:
  // What the page's controls show (Auto 0, Manual 1 for the modes).
  struct Values {
    std::string name;
    float farDistance = 0.0f;
    float nearDistance = 0.0f;
    float fogFar = 0.0f;
    float fogNear = 0.0f;
    float fov = 0.0f;
    int farMode = -1;
    int nearMode = -1;
  };

  CamerasPageModel(const CDskTbl& table, ScenePageSite& site);

  // The list's texts (" * " before the current camera, three blanks before the others),
  // and the camera shown.
  void Open();
  std::vector<std::string> ListTexts() const;
  std::string ListText(int index) const;
  // The list's selection: selectedCamera when it names a camera, else -1.
  int Selection() const;

  void ShowCamera(int index);
  // values.* have been taken from the controls: the checks below, then into the copy.
  void StoreCamera(int index);
  // The checks of values taken from the controls: a near distance of 0 becomes 1.0, a far
  // clip plane before the near one and a far fog range before the near one are moved up
  // to it with a warning.
  void CheckValues();
  bool NearEditable() const { return values.nearMode == 1; }
  bool FarEditable() const { return values.farMode == 1; }

  void SelectionChanged(int index);
  // "Set in Current Viewport": the camera shown becomes the current one. The indices
  // whose list texts changed (none when no camera is shown).
  std::vector<int> SetCurrent();
  // OK: the shown camera is stored, the copy goes back and the current camera is set.
  void Ok(CDskTbl& table);

  int count() const { return cameras_.count(); }
  int currentCamera() const { return current_; }
  const RecordCopy<camera>& cameras() const { return cameras_; }

  Values values;

 private:
  ScenePageSite& site_;
  RecordCopy<camera> cameras_;
  int current_ = 0;
};
