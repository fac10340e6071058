/*
 * Describes a scene's current node as one line of text, or a port's face count as another. The
 * node and its transform come from two table slots under the same index; their values are worked
 * out in local or world terms and then formatted, leaving out parts that are close to rest.
 * Nothing is kept between calls.
 */
#include "viewer/portinfo.h"

#include <cmath>
#include <cstdio>

#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/scene.h"

namespace {

std::string format(const char* pattern, float a, float b, float c) {
  char line[160];
  std::snprintf(line, sizeof line, pattern, a, b, c);
  return line;
}

struct NodeValues {
  CVector position, rotation, scale{1.0f, 1.0f, 1.0f};
};

// World values: the frame matrix times the node's matrix; angles of the matrix with its
// columns normalised, column lengths as scale.
NodeValues worldValues(const IScene& scene, const NodeTransform& xf) {
  matrix m;
  matrix::Multiply(scene.frameMatrix(), xf.world(), m);
  NodeValues v;
  v.position = m.GetColumn(3);
  v.scale = m.GetScale();
  matrix unit = m;
  // A zero in any axis would divide by zero, so the angles are then taken from the matrix as it
  // is.
  if (v.scale.x != 0.0f && v.scale.y != 0.0f && v.scale.z != 0.0f)
    unit.Scale(1.0f / v.scale.x, 1.0f / v.scale.y, 1.0f / v.scale.z);
  v.rotation = unit.GetRotation();
  return v;
}

NodeValues localValues(const NodeTransform& xf) {
  NodeValues v;
  v.position = xf.position();
  v.rotation = xf.rotation().Wrap(180.0f);
  v.scale = xf.scale();
  return v;
}

}  // namespace

bool portNodeInfo(const IScene& scene, std::string& text) {
  const CDskTbl* table = scene.table();
  if (!table || text.empty()) return false;
  int nodeCount = 0, transformCount = 0;
  const node* nodes = slotRecords<node>(*table, kSlotNodes, nodeCount);
  const NodeTransform* xfs = slotRecords<NodeTransform>(*table, kSlotTransforms, transformCount);
  const int current = table->viewState().currentNode();
  // A current node that this table does not hold (left from another scene) is not described.
  if (!nodes || current == kNone || current >= nodeCount || !xfs || current >= transformCount) return false;
  // The match is exact, so "global" in small letters gives local values.
  const bool global = text == "GLOBAL";
  const NodeValues v = global ? worldValues(scene, xfs[current]) : localValues(xfs[current]);
  std::string line = nodes[current].name() + " " + (global ? "world" : "local") + " ";
  if (v.position.AbsSum() >= 0.01f) line += format("  mov %3.1f %3.1f %3.1f", v.position.x, v.position.y, v.position.z);
  if (v.rotation.AbsSum() >= 0.01f) line += format("  rot %3.1f %3.1f %3.1f", v.rotation.x, v.rotation.y, v.rotation.z);
  // The three deviations from 1 are summed: 1, 1, 1.005 prints nothing, while 2, 1, 1 adds " scale
  // 2.00 1.00 1.00".
  if (std::fabs(v.scale.x - 1.0f) + std::fabs(v.scale.y - 1.0f) + std::fabs(v.scale.z - 1.0f) >= 0.01f)
    line += format(" scale %4.2f %4.2f %4.2f", v.scale.x, v.scale.y, v.scale.z);
  // Written last, since text held the mode until here and must stay unchanged on the false
  // returns.
  text = line;
  return true;
}

std::string portFaceInfo(const std::string& name, int faces) {
  return "3D-port '" + name + "', Faces: " + std::to_string(faces);
}
