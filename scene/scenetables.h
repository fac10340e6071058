#pragma once
// SceneTables: the evaluator attached to one scene table. It caches the record
// blocks, makes sure every node has its NodeTransform, and repairs the references
// between records (type indices of camera and light nodes, face materials). It owns
// nothing and lives for one operation.
#include "scene/dsktbl.h"

class SceneTables;
// Called for each node of a walk; non-zero enters the node's children.
using NodeVisitor = int (*)(SceneTables& tables, int node);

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

  // --- the node tree (scenetables_walk.cpp) ---
  // Visits the node and (unless onlyThis) its following siblings; where the visitor
  // returns non-zero, the node's first child's chain is walked the same way. Each node
  // is visited at most once, however its links run.
  void WalkNodes(NodeVisitor visitor, int index, bool onlyThis);

  // --- frame animation (scenetables_animate.cpp) ---
  bool Animate();
  static int NodeFrame(SceneTables& tables, int node);
  void ResetLocalMatrices();

  // --- user motion (scenetables_motion.cpp) ---
  void MotionStep(int node, uint32_t now);
  // Marks the current node as moved and stops its motion: where the frames have got to,
  // or with atEnd where its last input sends it.
  uint32_t TouchCurrentNode(bool atEnd = false);
  void MoveCurrent(const CVector& move, const CVector& turn, const CVector& scale, int mode, int keepMoving);

  // --- camera (scenetables_camera.cpp) ---
  void CameraMatrix(matrix& out, camera& cam);

  // --- per-frame evaluation (scenetables_evaluate*.cpp, scenetables_depth.cpp) ---
  void EvaluateNode(int start, const matrix& parent, uint16_t* count, CVector k);
  static bool SphereInView(int view, const matrix& m, const CVector& centre, float radius);
  void DepthRange(int node, float range[2]);
  void RemapDepth(int node, float a, float b, float min, float max);
  bool IsOverlayName(int node) const;
  // The ViewRecord array (null when absent) and its element count.
  ViewRecord* ViewRecords(int& count) const;

  // Helpers shared by the evaluation files.
  bool HasNode(int n) const { return n >= 0 && n < nodeCount && n < transformCount; }
  bool IsDrawable(int n) const;
  bool IsOverlayCapable(int n) const;
  bool IsShown(int n) const;
  // The current node of the view state (0xFFFF read as 0), -1 without a usable one.
  int CurrentNode();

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
