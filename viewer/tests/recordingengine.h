/*
 * Stands in for a real renderer: drawing and resource calls append a line of text to a list, and
 * some also copy their arguments into public fields. A test first sets what the engine answers
 * (validity, order, viewport, box visibility, failures), then drives the scene stream and compares
 * the recorded lines. Every recorded call takes its result from one private function, which is
 * where an injected failure comes in. Emptying the record between two steps separates the calls of
 * a setup from those under test.
 */
#pragma once
// A render engine that records what the scene stream asks of it, for the viewer's unit
// tests: every call as a line of text, the matrices and projections it was handed, and
// failures injected by call name.
#include <map>
#include <string>
#include <vector>

#include "irender.h"

// The client calls, Create and the plain queries leave no line, so a test may compare the whole
// list of calls without meeting them.
class RecordingEngine : public IRender {
 public:
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return 0; }
  int handleCycle() override { return 0; }
  int32_t Create(HWND, HWND, int, uint32_t, uint32_t, uint32_t) override { return 0; }
  const std::string* GetErrorText() override { return &text; }

  int32_t InitGroup(int g, CDskTbl*) override { return log("InitGroup " + std::to_string(g)); }
  int32_t InitTransforms(int) override { return log("InitTransforms"); }
  int32_t InitMeshes(int, object*, unsigned short n) override { return log("InitMeshes " + std::to_string(n)); }
  void FiniMeshes(int) override { log("FiniMeshes"); }
  int32_t InitLights(int, light*, unsigned short n) override { return log("InitLights " + std::to_string(n)); }
  void FiniLights(int) override { log("FiniLights"); }
  int32_t InitMaterials(int, CMtl*, unsigned short n) override { return log("InitMaterials " + std::to_string(n)); }
  void FiniMaterials(int) override { log("FiniMaterials"); }
  int32_t UpdateMaterial(int, CMtl*, unsigned short i) override { return log("UpdateMaterial " + std::to_string(i)); }
  int32_t SetBackground(int, unsigned short m) override { return log("SetBackground " + std::to_string(m)); }
  // The colour is stored before the result is looked up, so it is kept even when a failure is
  // injected for this call.
  int32_t SetAmbientColor(color c) override {
    ambient = c;
    return log("SetAmbientColor");
  }
  // The line names the frame first and the material second: "SetMaterialFrame 2 0" is frame 2 of
  // material 0.
  int32_t SetMaterialFrame(int, int f, unsigned short m) override {
    return log("SetMaterialFrame " + std::to_string(f) + " " + std::to_string(m));
  }
  int32_t SetCurrentMaterial(int, unsigned short m) override { return log("SetCurrentMaterial " + std::to_string(m)); }
  // Replaces the earlier rectangles, while the transforms below pile up. r must point to at least
  // n of them.
  int32_t InitViewports(int, CFRect* r, unsigned short n) override {
    viewports.assign(r, r + n);
    return log("InitViewports " + std::to_string(n));
  }
  void FiniViewports(int) override { log("FiniViewports"); }
  int32_t SetCurrentViewport(int, unsigned short v) override { return log("SetCurrentViewport " + std::to_string(v)); }
  int32_t ClearCurrentViewport(int t, int d) override {
    return log("Clear " + std::to_string(t) + " " + std::to_string(d));
  }
  int32_t GetCurrentViewport(RECT* r) override {
    *r = viewport;
    return log("GetCurrentViewport");
  }
  int32_t SetViewTransform(int, matrix* m) override {
    views.push_back(*m);
    return log("SetViewTransform");
  }
  int32_t SetWorldTransform(int, matrix* m) override {
    worlds.push_back(*m);
    return log("SetWorldTransform");
  }
  int32_t SetProjTransform(int, float fov, double n, double f) override {
    projections.push_back({fov, n, f});
    return log("SetProjTransform");
  }
  // Keeps the flags of the latest update for each light index, not a history.
  int32_t UpdateLight(int, light* l, unsigned short i) override {
    lightFlags[i] = l->flags();
    return log("UpdateLight " + std::to_string(i));
  }
  int32_t IsBoxInView(CBox*, int* inside) override {
    *inside = boxInside;
    return log("IsBoxInView");
  }
  int32_t BeginRender() override { return log("BeginRender"); }
  int32_t EndRender() override { return log("EndRender"); }
  int32_t RenderMesh(int, unsigned short m) override { return log("RenderMesh " + std::to_string(m)); }
  int32_t Restore() override { return log("Restore"); }
  int GetOrder() override { return order; }
  int IsValid() override { return valid; }

  struct Projection {
    float fov;
    double nearZ, farZ;
  };

  // Calls whose line starts with a name fail with the code (once each when onceOnly).
  std::map<std::string, int32_t> failures;
  bool onceOnly = false;
  std::vector<std::string> calls;
  std::vector<matrix> views, worlds;
  std::vector<Projection> projections;
  std::vector<CFRect> viewports;
  std::map<int, uint16_t> lightFlags;
  color ambient{};
  RECT viewport{0, 0, 640, 480};
  int boxInside = 1;
  int order = 1;
  int valid = 1;
  std::string text = "engine text";

  // Matches a prefix of the whole line, so "InitM" counts InitMeshes and InitMaterials alike, and
  // "RenderMesh 1" also counts "RenderMesh 10".
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  // Leaves the viewports, light flags, ambient colour and pending failures as they are; only the
  // growing lists are emptied.
  void clear() {
    calls.clear(), views.clear(), worlds.clear(), projections.clear();
  }

 private:
  // A failure is looked up by the line's first word, which must equal the key: "InitGroup" fits
  // every group, "InitGroup 2" none. ClearCurrentViewport is logged as "Clear". The Fini calls
  // drop the code, yet with onceOnly they still use up their entry.
  int32_t log(const std::string& call) {
    calls.push_back(call);
    const std::string name = call.substr(0, call.find(' '));
    auto it = failures.find(name);
    if (it == failures.end()) return 0;
    // Copied before the erase, which makes the iterator invalid.
    const int32_t code = it->second;
    if (onceOnly) failures.erase(it);
    return code;
  }
};
