#pragma once
// SceneTables: the evaluator attached to one scene table. It caches the record
// blocks, makes sure every node has its NodeTransform, and repairs the references
// between records (type indices of camera and light nodes, face materials). It owns
// nothing and lives for one operation.
#include "scene/dsktbl.h"

class SceneTables {
 public:
  // Stores the table, gives every node a transform and caches the blocks.
  explicit SceneTables(CDskTbl* table);

  // --- record blocks (scenetables_setup.cpp) ---
  void Refresh();
  void EnsureNodeTransforms();

  // --- references between records (scenetables_materials.cpp) ---
  void FixupIndices();
  void CheckObjectMaterials();
  // Inserts n materials with their defaults before position; the first new index, -1
  // when the table refuses.
  int InsertMaterials(int position, int n);
  // Inserts "<Default>" before the background; its index.
  int AddDefaultMaterial();

  CDskTbl* table;
  NodeTransform* transforms = nullptr;
  int transformCount = 0;
  node* nodes = nullptr;
  int nodeCount = 0;
  object* objects = nullptr;
  int objectCount = 0;
  camera* cameras = nullptr;
  int cameraCount = 0;
  light* lights = nullptr;
  int lightCount = 0;
  CMtl* materials = nullptr;
  int materialCount = 0;
};
