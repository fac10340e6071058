#pragma once
// The Objects page of the scene options (dialog 148), free of the toolkit: a private
// copy of the mesh array and each mesh's forced fill mode.
#include <string>
#include <vector>

#include "viewer/sceneopt_copy.h"
#include "viewer/sceneopt_selection.h"

class ObjectsPageModel {
 public:
  // Radio buttons of the fill mode, by index.
  enum Fill : int { kSolid = 0, kWireframe = 1, kPoint = 2 };
  struct Values {
    int fill = kSolid;
    int vertexCount = 0;
    int faceCount = 0;
    int forced = 0;
    std::string name;
  };

  explicit ObjectsPageModel(const CDskTbl& table);

  std::vector<std::string> ListTexts() const;
  // The list's selection: selectedObject when it names a mesh, else -1.
  int Selection() const;
  void Open() { ShowObject(Selection()); }
  void ShowObject(int index);
  void StoreObject(int index);
  bool FillEditable() const { return values.forced != 0; }
  void SelectionChanged(int index);
  void Ok(CDskTbl& table);

  int count() const { return objects_.count(); }
  const RecordCopy<object>& objects() const { return objects_; }

  Values values;

 private:
  RecordCopy<object> objects_;
};
