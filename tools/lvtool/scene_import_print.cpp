// Print-out of a scene table: counts, view state, the node tree (with each node's
// transform, keys and mesh), materials, cameras, lights; and the port definitions.
// Floats with three decimals in the C locale; "-0.000" never appears.
#include "scene_import_print.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/config_ports.h"
#include "scene/importer_table.h"

namespace {

std::string num(float value) {
  double v = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  if (v == 0.0 || std::isnan(v)) v = std::isnan(v) ? v : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

std::string vec(const uint8_t* r, int offset) {
  return "(" + num(getField<float>(r, offset)) + ", " + num(getField<float>(r, offset + 4)) + ", " +
         num(getField<float>(r, offset + 8)) + ")";
}

std::string rgb(const uint8_t* r, int offset) {
  return std::to_string(r[offset]) + "," + std::to_string(r[offset + 1]) + "," + std::to_string(r[offset + 2]);
}

std::string name(const uint8_t* r, int offset, int size) { return "\"" + std::string(getName(r, offset, size)) + "\""; }

std::string index(uint16_t value) { return value == kNone ? "-" : std::to_string(value); }

class Printer {
 public:
  Printer(std::FILE* out, CDskTbl& table) : out_(out), table_(table) {
    nodes_ = tbl::records(table, Slot::Node, rec::kNodeSize, nodeCount_);
    transforms_ = tbl::records(table, Slot::Transform, rec::kTransformSize, transformCount_);
    objects_ = tbl::records(table, Slot::Object, rec::kObjectSize, objectCount_);
    cameras_ = tbl::records(table, Slot::Camera, rec::kCameraSize, cameraCount_);
    lights_ = tbl::records(table, Slot::Light, rec::kLightSize, lightCount_);
    materials_ = tbl::records(table, Slot::Material, rec::kMaterialSize, materialCount_);
  }

  void print() {
    int n = 0;
    const uint8_t* range = tbl::records(table_, Slot::FrameRange, rec::kFrameRangeSize, n);
    std::fprintf(out_, "counts: nodes %d transforms %d cameras %d objects %d lights %d materials %d\n", nodeCount_,
                 transformCount_, cameraCount_, objectCount_, lightCount_, materialCount_);
    if (range)
      std::fprintf(out_, "frames: count %u first %u last %u current %s\n", getU16(range, rec::kFrameCount),
                   getU16(range, rec::kFrameFirst), getU16(range, rec::kFrameLast),
                   num(getField<float>(range, rec::kFrameCurrent)).c_str());
    std::fprintf(out_, "current camera %s, current node %s\n", index(tbl::currentCamera(table_)).c_str(),
                 index(tbl::currentNode(table_)).c_str());
    const uint8_t* view = tbl::records(table_, Slot::ViewRecord, rec::kViewRecordSize, n);
    if (view)
      std::fprintf(out_, "view records %d: mode %d camera %s\n", n, getField<int16_t>(view, rec::kViewMode),
                   index(getU16(view, rec::kViewCamera)).c_str());
    const uint8_t* env = tbl::records(table_, Slot::Environment, rec::kEnvironmentSize, n);
    if (env) std::fprintf(out_, "environment: ambient %s\n", rgb(env, rec::kEnvAmbient).c_str());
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
    for (int i = first; i != kNone && i < nodeCount_ && !shown[static_cast<size_t>(i)];
         i = getU16(nodes_ + i * rec::kNodeSize, rec::kNodeNext)) {
      shown[static_cast<size_t>(i)] = true;
      printNode(i, depth);
      const uint16_t child = getU16(nodes_ + i * rec::kNodeSize, rec::kNodeChild);
      if (child != kNone && depth < 64) printChain(child, depth + 1, shown);
    }
  }

  void printNode(int i, int depth) {
    const uint8_t* n = nodes_ + i * rec::kNodeSize;
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    std::fprintf(out_, "%s[%d] %s type %d index %s parent %s flags 0x%x pivot %s\n", pad.c_str(), i,
                 name(n, rec::kNodeName, rec::kNodeNameSize).c_str(), n[rec::kNodeType],
                 index(getU16(n, rec::kNodeIndex)).c_str(), index(getU16(n, rec::kNodeParent)).c_str(),
                 getField<uint32_t>(n, rec::kNodeFlags), vec(n, rec::kNodePivot).c_str());
    if (getField<float>(n, rec::kNodeRadius) != 0.0f)
      std::fprintf(out_, "%s  sphere %s radius %s\n", pad.c_str(), vec(n, rec::kNodeCentre).c_str(),
                   num(getField<float>(n, rec::kNodeRadius)).c_str());
    if (transforms_ && i < transformCount_) {
      const uint8_t* xf = transforms_ + i * rec::kTransformSize;
      std::fprintf(out_, "%s  base position %s rotation %s scale %s%s\n", pad.c_str(),
                   vec(xf, rec::kXfBasePosition).c_str(), vec(xf, rec::kXfBaseRotation).c_str(),
                   vec(xf, rec::kXfBaseScale).c_str(), (xf[rec::kXfFlags] & 1) ? " moved" : "");
      std::fprintf(out_, "%s  local %s\n%s  extra %s\n", pad.c_str(), matrixText(xf + rec::kXfLocal).c_str(),
                   pad.c_str(), matrixText(xf + rec::kXfExtra).c_str());
    }
    printKeys(n, pad);
    const uint16_t object = getU16(n, rec::kNodeIndex);
    if ((n[rec::kNodeType] == 1 || n[rec::kNodeType] == 8) && object < objectCount_) printObject(object, pad);
  }

  std::string matrixText(const uint8_t* m) {
    std::string text;
    for (int r = 0; r < 3; ++r) {
      text += r ? " | " : "";
      for (int c = 0; c < 4; ++c) text += (c ? " " : "") + num(getField<float>(m, (r * 4 + c) * 4));
    }
    return text;
  }

  void printKeys(const uint8_t* n, const std::string& pad) {
    const uint16_t keys = getU16(n, rec::kNodeMatrixKeys);
    if (keys != kNone) {
      const uint32_t count = tbl::elements(table_, keys);
      std::fprintf(out_, "%s  matrix keys %u\n", pad.c_str(), count);
      const uint8_t* block = tbl::block(table_, keys);
      for (uint32_t k = 0; count > 1 && block && k < count && k < 16; ++k)
        std::fprintf(out_, "%s    %u: %s\n", pad.c_str(), k, matrixText(block + k * rec::kMatrixSize).c_str());
    }
    const uint16_t hide = getU16(n, rec::kNodeHideKeys);
    if (hide != kNone) {
      const uint8_t* block = tbl::block(table_, hide);
      std::string values;
      for (uint32_t k = 0; block && k < tbl::elements(table_, hide); ++k)
        values += (k ? " " : "") + std::to_string(block[k]);
      std::fprintf(out_, "%s  hide keys %s\n", pad.c_str(), values.c_str());
    }
  }

  void printObject(int index, const std::string& pad) {
    const uint8_t* o = objects_ + index * rec::kObjectSize;
    const int vertices = getU16(o, rec::kObjectVertexCount), faces = getU16(o, rec::kObjectFaceCount);
    std::fprintf(out_, "%s  object %d %s flags 0x%x vertices %d faces %d face normals %u vertex normals %u\n",
                 pad.c_str(), index, name(o, rec::kObjectName, rec::kObjectNameSize).c_str(), o[rec::kObjectFlags],
                 vertices, faces, getU16(o, 16), getU16(o, rec::kObjectVertexNormalCount));
    const uint8_t* v = vertices ? tbl::block(table_, getU16(o, rec::kObjectVertices)) : nullptr;
    for (int k = 0; v && k < vertices && k < 64; ++k)
      std::fprintf(out_, "%s    v%d %s\n", pad.c_str(), k, vec(v, k * rec::kVertexSize).c_str());
    const uint8_t* f = faces ? tbl::block(table_, getU16(o, rec::kObjectFaces)) : nullptr;
    for (int k = 0; f && k < faces && k < 64; ++k) {
      const uint8_t* face = f + k * rec::kFaceSize;
      std::string uv;
      for (int c = 0; c < 3; ++c)
        uv += (c ? " " : "") + num(getField<float>(face, rec::kFaceUV + 8 * c)) + "," +
              num(getField<float>(face, rec::kFaceUV + 8 * c + 4));
      std::fprintf(out_, "%s    f%d (%u %u %u) material %u edges %u smoothing 0x%x uv %s\n", pad.c_str(), k,
                   getU16(face, 0), getU16(face, 2), getU16(face, 4), face[rec::kFaceMaterial], face[rec::kFaceEdges],
                   getField<uint32_t>(face, rec::kFaceSmoothing), uv.c_str());
    }
  }

  void printMaterials() {
    std::fprintf(out_, "materials:\n");
    for (int i = 0; i < materialCount_; ++i) {
      const uint8_t* m = materials_ + i * rec::kMaterialSize;
      std::fprintf(out_,
                   "  [%d] %s flags 0x%x ambient %s diffuse %s specular %s self %u transparency %u power %u frames %u "
                   "map %s%s texture %ux%u bits %u\n",
                   i, name(m, rec::kMtlName, rec::kMtlNameSize).c_str(), getField<uint32_t>(m, rec::kMtlFlags),
                   rgb(m, rec::kMtlAmbient).c_str(), rgb(m, rec::kMtlDiffuse).c_str(), rgb(m, rec::kMtlSpecular).c_str(),
                   m[rec::kMtlSelf], m[rec::kMtlTransparency], m[rec::kMtlPower], getU16(m, rec::kMtlFrames),
                   name(m, rec::kMtlMapName, rec::kMtlMapNameSize).c_str(),
                   std::string(getName(m, rec::kMtlExtension, rec::kMtlExtensionSize)).c_str(),
                   getU16(m, rec::kMtlWidth), getU16(m, rec::kMtlHeight), m[rec::kMtlBits]);
    }
  }

  void printCameras() {
    std::fprintf(out_, "cameras:\n");
    for (int i = 0; i < cameraCount_; ++i) {
      const uint8_t* c = cameras_ + i * rec::kCameraSize;
      std::fprintf(out_, "  [%d] %s node %s target %s fov %s near %s far %s fog %s..%s flags 0x%x\n", i,
                   name(c, rec::kCameraName, rec::kCameraNameSize).c_str(), index(getU16(c, rec::kCameraNode)).c_str(),
                   index(getU16(c, rec::kCameraTarget)).c_str(), num(getField<float>(c, rec::kCameraFov)).c_str(),
                   num(getField<float>(c, rec::kCameraNear)).c_str(), num(getField<float>(c, rec::kCameraFar)).c_str(),
                   num(getField<float>(c, rec::kCameraFogNear)).c_str(),
                   num(getField<float>(c, rec::kCameraFogFar)).c_str(), getU16(c, rec::kCameraFlags));
    }
  }

  void printLights() {
    std::fprintf(out_, "lights:\n");
    for (int i = 0; i < lightCount_; ++i) {
      const uint8_t* l = lights_ + i * rec::kLightSize;
      std::fprintf(out_, "  [%d] %s flags 0x%x node %s target %s multiplier %s colour %s range %s..%s\n", i,
                   name(l, rec::kLightName, rec::kLightNameSize).c_str(), getU16(l, rec::kLightFlags),
                   index(getU16(l, rec::kLightNode)).c_str(), index(getU16(l, rec::kLightTarget)).c_str(),
                   num(getField<float>(l, rec::kLightMultiplier)).c_str(), rgb(l, rec::kLightColour).c_str(),
                   num(getField<float>(l, rec::kLightRangeStart)).c_str(),
                   num(getField<float>(l, rec::kLightRangeEnd)).c_str());
    }
  }

  std::FILE* out_;
  CDskTbl& table_;
  uint8_t *nodes_, *transforms_, *objects_, *cameras_, *lights_, *materials_;
  int nodeCount_ = 0, transformCount_ = 0, objectCount_ = 0, cameraCount_ = 0, lightCount_ = 0, materialCount_ = 0;
};

}  // namespace

void printSceneTable(std::FILE* out, CDskTbl& table) { Printer(out, table).print(); }

void printPortDefinitions(std::FILE* out, const std::vector<CPortDef>& definitions) {
  std::fprintf(out, "ports:\n");
  for (const CPortDef& def : definitions) {
    std::string hides;
    for (const CPortHide& hide : def.hides) hides += " \"" + std::string(hide.name, strnlen(hide.name, 44)) + "\"";
    std::fprintf(out, "  \"%.32s\" rect %d,%d,%d,%d camera \"%.12s\" index %d mirror %d hides%s\n", def.name, def.left,
                 def.top, def.right, def.bottom, def.camera, def.cameraIndex, def.mirror, hides.c_str());
  }
}
