// SceneTables: the camera's matrix in scene space, from its node (or a look-at from its
// node to its target node), the user's offsets and the node's ancestors.
#include "scene/scenetables.h"
#include "scene/visitmarks.h"

namespace {
VisitMarks ancestorMarks;
}  // namespace

void SceneTables::CameraMatrix(matrix& out, camera& cam) {
  const int n = cam.node();
  int g = cam.targetNode();
  if (!HasNode(n)) {
    out = matrix::Identity();
    return;
  }
  if (g != kNone && !HasNode(g)) g = kNone;
  matrix c = transforms[n].local();
  if (g != n && g != kNone)
    c.LookAt(transforms[n].local().GetColumn(3), transforms[g].local().GetColumn(3), cam.roll());
  if (transforms[n].flags() & kTransformMoved) c.MultiplyBy(transforms[n].extra());
  // Up the parent chain; a chain that loops back ends where it does.
  ancestorMarks.Begin(nodeCount);
  ancestorMarks.First(n);
  for (int a = nodes[n].parent(); HasNode(a) && ancestorMarks.First(a); a = nodes[a].parent()) {
    if (transforms[a].flags() & kTransformMoved) matrix::Multiply(transforms[a].extra(), c, c);
    matrix::Multiply(transforms[a].local(), c, c);
  }
  const CVector position = c.GetColumn(3);
  cam.SetPosition(position);
  cam.SetTarget(position + CVector(0, 1, 0));
  out = c;
  // The target's offset follows, also for a camera aimed at its own node: that node's
  // offset then applies twice to the matrix (not to the position taken above).
  if (g != kNone && (transforms[g].flags() & kTransformMoved)) out.MultiplyBy(transforms[g].extra());
}
