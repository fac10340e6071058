// An allocation that fails inside the engine is reported, not thrown across the
// contract: the code "Out of Memory" with the source place as the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "scene/dsktbl.h"

namespace {
// While set, every allocation of this program fails.
bool g_refuseAllocations = false;
}  // namespace

void* operator new(std::size_t size) {
  if (g_refuseAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace lv::render;
using lvtest::EngineTest;

// The status texts are given their room first: reporting the failure needs no allocation
// of its own, whichever test runs first.
void reserveStatusTexts() {
  groupStatus().text.reserve(2048);
  lastStatus().text.reserve(2048);
}

TEST_F(EngineTest, GroupThatCannotBeAllocated) {
  reserveStatusTexts();
  g_refuseAllocations = true;
  const int32_t result = engine().InitGroup(2, nullptr);
  g_refuseAllocations = false;
  EXPECT_EQ(result, static_cast<int32_t>(0x88762714));
  const std::string text = *engine().GetErrorText();
  EXPECT_EQ(text.rfind("File = ", 0), 0u) << text;
  EXPECT_NE(text.find("frame.cpp, Line = #"), std::string::npos) << text;
  EXPECT_FALSE(engine().hasGroup(2));
  EXPECT_EQ(engine().InitGroup(2, nullptr), 0) << "and the next one succeeds";
}

// The group's own steps report a failed allocation the same way, each with its source
// file: lights, materials, viewports and meshes.
TEST_F(EngineTest, GroupStepsThatCannotBeAllocated) {
  CDskTbl table;
  table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  ASSERT_EQ(engine().InitGroup(0, &table), 0);
  std::vector<light> lights(2);
  for (light& l : lights) l.Reset();
  std::vector<CMtl> materials(2);
  for (CMtl& m : materials) m.Reset();
  std::vector<object> meshes(2);
  for (object& o : meshes) o.Reset();
  CFRect rects[1] = {{0.0f, 0.0f, 1.0f, 1.0f}};
  const struct {
    const char* file;
    std::function<int32_t()> step;
  } steps[] = {
      {"scene_lights.cpp", [&] { return engine().InitLights(0, lights.data(), 2); }},
      {"scene_materials.cpp", [&] { return engine().InitMaterials(0, materials.data(), 2); }},
      {"scene_viewports.cpp", [&] { return engine().InitViewports(0, rects, 1); }},
      {"scene_meshes.cpp", [&] { return engine().InitMeshes(0, meshes.data(), 2); }},
  };
  for (const auto& s : steps) {
    reserveStatusTexts();
    g_refuseAllocations = true;
    const int32_t result = s.step();
    g_refuseAllocations = false;
    EXPECT_EQ(result, static_cast<int32_t>(0x88762714)) << s.file;
    const std::string text = errorText();
    EXPECT_EQ(text.rfind("File = ", 0), 0u) << text;
    EXPECT_NE(text.find(std::string(s.file) + ", Line = #"), std::string::npos) << text;
    EXPECT_EQ(s.step(), 0) << s.file << " succeeds once memory is there: " << errorText();
  }
  engine().FiniGroup(0);
}

}  // namespace
