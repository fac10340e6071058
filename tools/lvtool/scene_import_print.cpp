// Print-out of a scene table: counts, view state, the node tree (with each node's
// transform, keys and mesh), materials, cameras, lights; and the port definitions.
// Floats with three decimals in the C locale; "-0.000" never appears.
#include "scene_import_print.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/config_ports.h"
#include "scene/dskmemory.h"
#include "scene/slotrecords.h"

namespace {

std::string num(float value) {
  double v = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  if (v == 0.0) v = 0.0;  // no negative zero
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

std::string vec(const CVector& v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }
std::string rgb(const color& c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string index(uint16_t value) { return value == kNone ? "-" : std::to_string(value); }

std::string matrixText(const matrix& m) {
  std::string text;
  for (int r = 0; r < 3; ++r) {
    text += r ? " | " : "";
    for (int c = 0; c < 4; ++c) text += (c ? " " : "") + num(m.m[r][c]);
  }
  return text;
}

// The block of descriptor d and how many elements of elementSize it holds: a loaded
// file's count is not trusted beyond its block.
const unsigned char* heldElements(const CDskTbl& table, uint16_t d, size_t elementSize, uint32_t& held) {
  held = 0;
  const unsigned char* block = d == kNone ? nullptr : table.Block(d);
  const DskDescriptor* descriptor = block ? table.Descriptor(d) : nullptr;
  if (!descriptor) return nullptr;
  held = static_cast<uint32_t>(std::min<uint64_t>(descriptor->count(), dskSize(descriptor->block()) / elementSize));
  return block;
}

class Printer {
 public:
  Printer(std::FILE* out, CDskTbl& table) : out_(out), table_(table) {
    nodes_ = slotRecords<node>(table, kSlotNodes, nodeCount_);
    transforms_ = slotRecords<NodeTransform>(table, kSlotTransforms, transformCount_);
    objects_ = slotRecords<object>(table, kSlotObjects, objectCount_);
    cameras_ = slotRecords<camera>(table, kSlotCameras, cameraCount_);
    lights_ = slotRecords<light>(table, kSlotLights, lightCount_);
    materials_ = slotRecords<CMtl>(table, kSlotMaterials, materialCount_);
  }

  void print() {
    std::fprintf(out_, "counts: nodes %d transforms %d cameras %d objects %d lights %d materials %d\n", nodeCount_,
                 transformCount_, cameraCount_, objectCount_, lightCount_, materialCount_);
    if (const FrameRange* range = slotRecord<FrameRange>(table_, kSlotFrameRange, 0))
      std::fprintf(out_, "frames: count %u first %u last %u current %s\n", range->frameCount(), range->first(),
                   range->last(), num(range->current()).c_str());
    const ViewState view = table_.viewState();
    std::fprintf(out_, "current camera %s, current node %s\n", index(view.currentCamera()).c_str(),
                 index(view.currentNode()).c_str());
    int views = 0;
    if (const ViewRecord* record = slotRecords<ViewRecord>(table_, kSlotViewRecords, views))
      std::fprintf(out_, "view records %d: mode %d camera %s\n", views, record->mode(), index(record->camera()).c_str());
    if (const environment* env = slotRecord<environment>(table_, kSlotEnvironment, 0))
      std::fprintf(out_, "environment: ambient %s\n", rgb(env->ambient()).c_str());
    printTree();
    printMaterials();
    printCameras();
    printLights();
  }

 private:
  void printTree() {
    std::fprintf(out_, "tree:\n");
    std::vector<bool> shown(static_cast<size_t>(nodeCount_), false);
    if (nodeCount_ > 0) printChain(0, 1, shown);
    for (int i = 0; i < nodeCount_; ++i)
      if (!shown[static_cast<size_t>(i)]) {
        std::fprintf(out_, "unreached:\n");
        printChain(i, 1, shown);
      }
  }

  // Sibling chains iteratively, children recursively; a node is never shown twice.
  void printChain(int first, int depth, std::vector<bool>& shown) {
    for (int i = first; i != kNone && i < nodeCount_ && !shown[static_cast<size_t>(i)]; i = nodes_[i].nextSibling()) {
      shown[static_cast<size_t>(i)] = true;
      printNode(i, depth);
      if (nodes_[i].firstChild() != kNone && depth < 64) printChain(nodes_[i].firstChild(), depth + 1, shown);
    }
  }

  void printNode(int i, int depth) {
    const node& n = nodes_[i];
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    std::fprintf(out_, "%s[%d] %s type %d index %s parent %s flags 0x%x pivot %s\n", pad.c_str(), i,
                 quoted(n.name()).c_str(), n.type(), index(n.typeIndex()).c_str(), index(n.parent()).c_str(),
                 n.flags(), vec(n.pivot()).c_str());
    if (n.sphereRadius() != 0.0f)
      std::fprintf(out_, "%s  sphere %s radius %s\n", pad.c_str(), vec(n.sphereCentre()).c_str(),
                   num(n.sphereRadius()).c_str());
    if (transforms_ && i < transformCount_) {
      const NodeTransform& xf = transforms_[i];
      std::fprintf(out_, "%s  base position %s rotation %s scale %s%s\n", pad.c_str(), vec(xf.basePosition()).c_str(),
                   vec(xf.baseRotation()).c_str(), vec(xf.baseScale()).c_str(),
                   (xf.flags() & kTransformMoved) ? " moved" : "");
      std::fprintf(out_, "%s  local %s\n%s  extra %s\n", pad.c_str(), matrixText(xf.local()).c_str(), pad.c_str(),
                   matrixText(xf.extra()).c_str());
    }
    printKeys(n, pad);
    if ((n.type() == kNodeObject || n.type() == kNodeObject2) && n.typeIndex() < objectCount_)
      printObject(n.typeIndex(), pad);
  }

  void printKeys(const node& n, const std::string& pad) {
    if (n.matrixKeys() != kNone) {
      const uint32_t count = table_.Count(n.matrixKeys());
      std::fprintf(out_, "%s  matrix keys %u\n", pad.c_str(), count);
      uint32_t held = 0;
      const unsigned char* keys = heldElements(table_, n.matrixKeys(), kMatrixKeyBytes, held);
      for (uint32_t k = 0; count > 1 && keys && k < held && k < 16; ++k)
        std::fprintf(out_, "%s    %u: %s\n", pad.c_str(), k,
                     matrixText(lv::packed::load<matrix>(keys, k * kMatrixKeyBytes)).c_str());
    }
    if (n.hideKeys() != kNone) {
      uint32_t held = 0;
      const unsigned char* keys = heldElements(table_, n.hideKeys(), 1, held);
      std::string values;
      for (uint32_t k = 0; keys && k < held; ++k) values += (k ? " " : "") + std::to_string(keys[k]);
      std::fprintf(out_, "%s  hide keys %s\n", pad.c_str(), values.c_str());
    }
  }

  void printObject(int i, const std::string& pad) {
    const object& o = objects_[i];
    std::fprintf(out_, "%s  object %d %s flags 0x%x vertices %u faces %u face normals %u vertex normals %u\n",
                 pad.c_str(), i, quoted(o.name()).c_str(), o.flags(), o.vertexCount(), o.faceCount(),
                 o.faceNormalCount(), o.vertexNormalCount());
    uint32_t held = 0;
    const unsigned char* v = o.vertexCount() ? heldElements(table_, o.vertices(), sizeof(CVector), held) : nullptr;
    for (uint32_t k = 0; v && k < o.vertexCount() && k < held && k < 64; ++k)
      std::fprintf(out_, "%s    v%u %s\n", pad.c_str(), k,
                   vec(lv::packed::load<CVector>(v, static_cast<size_t>(k) * sizeof(CVector))).c_str());
    int faceCount = 0;
    const face* faces = descriptorRecords<face>(table_, o.faces(), faceCount);
    for (int k = 0; faces && k < faceCount && k < o.faceCount() && k < 64; ++k) {
      const face& f = faces[k];
      std::string uv;
      for (size_t c = 0; c < 3; ++c) uv += (c ? " " : "") + num(f.uv(2 * c)) + "," + num(f.uv(2 * c + 1));
      std::fprintf(out_, "%s    f%d (%u %u %u) material %u edges %u smoothing 0x%x uv %s\n", pad.c_str(), k,
                   f.vertex(0), f.vertex(1), f.vertex(2), f.material(), f.edgeFlags(), f.smoothing(), uv.c_str());
    }
  }

  void printMaterials() {
    std::fprintf(out_, "materials:\n");
    for (int i = 0; i < materialCount_; ++i) {
      const CMtl& m = materials_[i];
      std::fprintf(out_,
                   "  [%d] %s flags 0x%x ambient %s diffuse %s specular %s self %u transparency %u power %u frames %u "
                   "map %s%s texture %ux%u bits %u\n",
                   i, quoted(m.name()).c_str(), m.flags(), rgb(m.ambient()).c_str(), rgb(m.diffuse()).c_str(),
                   rgb(m.specular()).c_str(), m.selfIllumination(), m.transparency(), m.power(), m.frameCount(),
                   quoted(m.mapName()).c_str(), m.mapExtension().c_str(), m.width(), m.height(), m.bitsPerPixel());
    }
  }

  void printCameras() {
    std::fprintf(out_, "cameras:\n");
    for (int i = 0; i < cameraCount_; ++i) {
      const camera& c = cameras_[i];
      std::fprintf(out_, "  [%d] %s node %s target %s fov %s near %s far %s fog %s..%s flags 0x%x\n", i,
                   quoted(c.name()).c_str(), index(c.node()).c_str(), index(c.targetNode()).c_str(),
                   num(c.fov()).c_str(), num(c.nearClip()).c_str(), num(c.farClip()).c_str(), num(c.fogNear()).c_str(),
                   num(c.fogFar()).c_str(), c.flags());
    }
  }

  void printLights() {
    std::fprintf(out_, "lights:\n");
    for (int i = 0; i < lightCount_; ++i) {
      const light& l = lights_[i];
      std::fprintf(out_, "  [%d] %s flags 0x%x node %s target %s multiplier %s colour %s range %s..%s\n", i,
                   quoted(l.name()).c_str(), l.flags(), index(l.node()).c_str(), index(l.targetNode()).c_str(),
                   num(l.multiplier()).c_str(), rgb(l.colour()).c_str(), num(l.rangeStart()).c_str(),
                   num(l.rangeEnd()).c_str());
    }
  }

  std::FILE* out_;
  CDskTbl& table_;
  node* nodes_;
  NodeTransform* transforms_;
  object* objects_;
  camera* cameras_;
  light* lights_;
  CMtl* materials_;
  int nodeCount_ = 0, transformCount_ = 0, objectCount_ = 0, cameraCount_ = 0, lightCount_ = 0, materialCount_ = 0;
};

}  // namespace

void printSceneTable(std::FILE* out, CDskTbl& table) { Printer(out, table).print(); }

void printPortDefinitions(std::FILE* out, const std::vector<CPortDef>& definitions) {
  std::fprintf(out, "ports:\n");
  for (const CPortDef& def : definitions) {
    std::string hides;
    for (const CPortHide& hide : def.hides) hides += " \"" + std::string(hide.name, strnlen(hide.name, sizeof hide.name)) + "\"";
    std::fprintf(out, "  \"%.32s\" rect %d,%d,%d,%d camera \"%.12s\" index %d mirror %d hides%s\n", def.name, def.left,
                 def.top, def.right, def.bottom, def.camera, def.cameraIndex, def.mirror, hides.c_str());
  }
}
