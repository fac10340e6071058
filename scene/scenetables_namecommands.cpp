// The leading characters of a node's name as commands of the per-frame evaluation:
// billboards, axis-aligned nodes, sprites, facing tests, levels of detail and overlay
// groups. Reading stops at the first character that is not a command.
#include <cmath>
#include <cstring>

#include "scene/evaluate_internal.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// diag(k) W: the rows scaled by k.
void scaleRows(matrix& m, float x, float y, float z) {
  const float f[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] *= f[r];
}

void setBlockDiagonal(matrix& w, float x, float y, float z) {
  const CVector t = w.GetColumn(3);
  w.SetDiagonal(x, y, z);
  w.SetTranslation(t);
}

// "!": the node turns about its own third axis to face the viewer; its scale is kept.
// Where the facing is undefined (the viewer on that axis) the matrix stays as it is.
void billboard(matrix& w, const CVector& k) {
  if (k.x == 0 || k.y == 0 || k.z == 0) return;
  matrix m = w;
  scaleRows(m, k.x, k.y, k.z);
  const CVector s = m.GetScale();
  const CVector t = m.GetColumn(3);
  const CVector z = m.GetColumn(2);
  const CVector x = t.Cross(z);
  const CVector y = z.Cross(x);
  const float lx = x.Length(), ly = y.Length(), lz = z.Length();
  if (!(lx > 0) || !(ly > 0) || !(lz > 0)) return;
  m.SetColumn(0, x.Scale(s.x / lx));
  m.SetColumn(1, y.Scale(s.y / ly));
  m.SetColumn(2, z.Scale(s.z / lz));
  scaleRows(m, 1.0f / k.x, 1.0f / k.y, 1.0f / k.z);
  w = m;
}

// ":": rotation removed; beyond four radii the sprite grows with the root of the distance.
void sprite(SceneTables& t, int n, matrix& w) {
  const float d = w.GetColumn(3).y;
  t.nodes[n].SetDepthKey(d);
  const float reach = 4.0f * t.nodes[n].sphereRadius();
  const float f = reach > 0.0f && reach < d ? std::sqrt(d / reach) : 1.0f;
  const CVector s = w.GetScale();
  setBlockDiagonal(w, f * s.x, 1.0f, f * s.z);
}

// "+" and "-": whether the viewer is inside the node's rear cone (45 degrees about -y).
bool viewerInRearCone(const matrix& w) {
  matrix inverse = w;
  inverse.Invert();
  const CVector e = inverse.GetColumn(3);
  return -e.y >= std::fabs(e.x) && -e.y >= std::fabs(e.z);
}

// "_": the node's (or its parent's) apparent size against the band of its level. The
// node itself is measured by its matrix as the commands before this one left it (w).
bool levelOfDetailPasses(SceneTables& t, int n, const matrix& w, int level, int detail) {
  int measured = n;
  const int parent = t.nodes[n].parent();
  if (level >= 0 && detail <= 9 && t.HasNode(parent)) measured = parent;
  const matrix& world = measured == n ? w : t.transforms[measured].world();
  const CVector c = world.TransformPoint(t.nodes[measured].sphereCentre());
  const float distance = c.Length();
  const float radius = t.nodes[measured].sphereRadius();
  // At the viewer's own position the apparent size is unbounded.
  const float ratio = distance > 0.0f ? 200.0f * radius / distance : (radius > 0.0f ? INFINITY : 0.0f);
  const float lo = level >= 1 ? std::ldexp(1.0f, level) : 0.0f;
  const float hi = detail < 9 ? std::ldexp(1.0f, detail) : 1000000.0f;
  return !(ratio < lo || ratio > hi);
}

}  // namespace

bool applyNameCommands(SceneTables& t, int n, matrix& w, const CVector& k, OverlayCounters& counters) {
  const char* name = t.nodes[n].name_;
  const size_t length = strnlen(name, sizeof t.nodes[n].name_);
  int level = -1;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    const char next = i + 1 < length ? name[i + 1] : '\0';
    switch (c) {
      case '!': billboard(w, k); break;
      case '#': {
        const CVector s = w.GetScale();
        setBlockDiagonal(w, s.x, s.y, s.z);
        break;
      }
      case '*': break;
      case '+':
        if (viewerInRearCone(w)) return false;
        break;
      case '-':
        if (!viewerInRearCone(w)) return false;
        break;
      case ':': sprite(t, n, w); break;
      case '<':
      case '>':
        if (next == c) {
          ++i;
          ++counters.dbl;
        } else {
          ++counters.single;
        }
        break;
      case '_': {
        int detail = 10;
        if (isDigit(next)) {
          detail = next - '0';
          ++i;
        }
        const bool passes = levelOfDetailPasses(t, n, w, level, detail);
        level = -1;  // a level applies to one "_" only
        if (!passes) return false;
        break;
      }
      default:
        if (isDigit(c) && next == '_') {
          level = c - '0';
          break;
        }
        return true;
    }
  }
  return true;
}
