// The engine contract as both sides compile it: every operation of IRender in its table
// slot, the pure ones pure, and what the default bodies answer for an engine that leaves
// them alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "irender.h"

namespace {

// The table slot of a virtual operation. A pointer to a virtual member holds one plus
// the operation's byte offset in the table (the C++ ABI of this platform); a virtual
// destructor takes two entries of the table (complete and deleting) where the contract
// counts one slot, so the classes with one are shifted back by one.
template <class F>
int slotOf(F operation, bool virtualDestructor) {
  static_assert(sizeof(F) == 2 * sizeof(uintptr_t));
  uintptr_t raw[2];
  std::memcpy(raw, &operation, sizeof raw);
  if (!(raw[0] & 1)) return -1;  // not virtual
  return int((raw[0] - 1) / sizeof(void*)) - (virtualDestructor ? 1 : 0);
}

template <class F>
int renderSlot(F operation) {
  return slotOf(operation, true);
}

TEST(RenderContract, OperationsTakeTheirSlots) {
  using R = IRender;
  const std::pair<int, int> slots[] = {
      {renderSlot(&R::init), 1},
      {renderSlot(&R::close), 2},
      {renderSlot(&R::systemMessage), 3},
      {renderSlot(&R::handleMessage), 4},
      {renderSlot(&R::handleCycle), 5},
      {renderSlot(&R::Create), 6},
      {renderSlot(&R::Destroy), 7},
      {renderSlot(&R::InitGroup), 8},
      {renderSlot(&R::FiniGroup), 9},
      {renderSlot(&R::InitTransforms), 10},
      {renderSlot(&R::SetViewTransform), 11},
      {renderSlot(&R::SetWorldTransform), 12},
      {renderSlot(static_cast<int32_t (R::*)(int, matrix*)>(&R::SetProjTransform)), 13},
      {renderSlot(static_cast<int32_t (R::*)(int, float, double, double)>(&R::SetProjTransform)), 14},
      {renderSlot(&R::InitLights), 15},
      {renderSlot(&R::UpdateLight), 16},
      {renderSlot(&R::FiniLights), 17},
      {renderSlot(&R::SetAmbientColor), 18},
      {renderSlot(&R::InitMaterials), 19},
      {renderSlot(&R::UpdateMaterial), 20},
      {renderSlot(&R::FiniMaterials), 21},
      {renderSlot(&R::SetCurrentMaterial), 22},
      {renderSlot(&R::SetMaterialFrame), 23},
      {renderSlot(&R::InitMeshes), 24},
      {renderSlot(&R::UpdateMesh), 25},
      {renderSlot(&R::FiniMeshes), 26},
      {renderSlot(&R::InitViewports), 27},
      {renderSlot(&R::UpdateViewport), 28},
      {renderSlot(&R::FiniViewports), 29},
      {renderSlot(&R::SetBackground), 30},
      {renderSlot(&R::ClearCurrentViewport), 31},
      {renderSlot(&R::SetCurrentViewport), 32},
      {renderSlot(&R::GetCurrentViewport), 33},
      {renderSlot(&R::IsBoxInView), 34},
      {renderSlot(&R::BeginRender), 35},
      {renderSlot(&R::EndRender), 36},
      {renderSlot(&R::RenderMesh), 37},
      {renderSlot(&R::SetRenderState), 38},
      {renderSlot(&R::Restore), 39},
      {renderSlot(&R::Blit), 40},
      {renderSlot(&R::ClearRender), 41},
      {renderSlot(&R::SetRenderDefaults), 42},
      {renderSlot(static_cast<int32_t (R::*)(color*)>(&R::SetPalette)), 43},
      {renderSlot(static_cast<int32_t (R::*)(PALETTEENTRY*)>(&R::SetPalette)), 44},
      {renderSlot(&R::RealizePalette), 45},
      {renderSlot(&R::GetZValue), 46},
      {renderSlot(&R::FlipToGDI), 47},
      {renderSlot(&R::FlipToFullscreen), 48},
      {renderSlot(&R::GetModeInfo), 49},
      {renderSlot(&R::GetFullModeInfo), 50},
      {renderSlot(&R::GetOrder), 51},
      {renderSlot(&R::IsValid), 52},
      {renderSlot(&R::IsFullscreen), 53},
      {renderSlot(&R::IsPalettized), 54},
      {renderSlot(&R::OnMove), 55},
      {renderSlot(&R::OnResize), 56},
      {renderSlot(&R::GetDC), 57},
      {renderSlot(&R::ReleaseDC), 58},
      {renderSlot(&R::CallProperties), 59},
      {renderSlot(&R::CallSetup), 60},
      {renderSlot(&R::GetDrawStripCallback), 61},
      {renderSlot(&R::GetBoxInViewCallback), 62},
      {renderSlot(&R::GetErrorText), 63},
  };
  for (const auto& [slot, expected] : slots) EXPECT_EQ(slot, expected);
}

TEST(RenderContract, DescriptorsAndTheSecondInterface) {
  EXPECT_EQ(slotOf(&IRenderDesc::name, false), 0);
  EXPECT_EQ(slotOf(&IRenderDesc::description, false), 1);
  EXPECT_EQ(slotOf(&IRenderDesc::version, false), 2);
  EXPECT_EQ(slotOf(&IRenderDesc::instance, false), 3);
  EXPECT_EQ(slotOf(&IRenderDesc2::name, false), 0);
  EXPECT_EQ(slotOf(&IRenderDesc2::instance, false), 3);
  EXPECT_EQ(slotOf(&IRender2::ShadowsOn, false), 0);
  EXPECT_EQ(slotOf(&IRender2::GetDeviceInfo, false), 3);
  EXPECT_EQ(slotOf(&IRender2::SelectFullscreenDevice, false), 4);
  EXPECT_EQ(slotOf(&IRender2::Operation6, false), 6);
  EXPECT_TRUE(std::is_abstract_v<IRender2>);
  EXPECT_TRUE(std::is_abstract_v<IRenderDesc2>);
  // A table pointer and seven slots: nothing else is declared.
  struct Seven final : IRender2 {
    int ShadowsOn() override { return 0; }
    int32_t CastShadow(int, unsigned short, double) override { return 0; }
    int32_t DrawShadows(int) override { return 0; }
    int32_t GetDeviceInfo(RenderDeviceInfo*) override { return 0; }
    int32_t SelectFullscreenDevice(const char*) override { return 0; }
    int32_t Operation5() override { return 0; }
    int32_t Operation6() override { return 0; }
  };
  EXPECT_EQ(sizeof(Seven), sizeof(void*));
  // The stream's table, then its bus pointer: IRender adds no data.
  EXPECT_EQ(sizeof(IRender), sizeof(QXRStream));
}

// An engine that supplies only the pure slots (1 to 6 and 63).
class BareEngine final : public IRender {
 public:
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return 0; }
  int handleCycle() override { return 0; }
  int32_t Create(HWND, HWND, int, uint32_t, uint32_t, uint32_t) override { return 0; }
  const std::string* GetErrorText() override { return &text; }
  std::string text;
};

TEST(RenderContract, DefaultBodies) {
  EXPECT_TRUE(std::is_abstract_v<IRender>);
  BareEngine bare;
  IRender& e = bare;
  constexpr int32_t ns = static_cast<int32_t>(0x88762716);
  matrix m;
  CBox box{};
  int inView = 0;
  IRender::RECT rect{};
  IRender::POINT point{};
  uint32_t w = 0, h = 0, bpp = 0, value = 0;
  IRender::HDC dc = 0;
  const std::pair<int32_t, int32_t> results[] = {
      {e.InitGroup(0, nullptr), ns},         {e.InitTransforms(0), ns},
      {e.SetViewTransform(0, &m), ns},       {e.SetWorldTransform(0, &m), ns},
      {e.SetProjTransform(0, &m), ns},       {e.SetProjTransform(0, 1.0f, 1.0, 2.0), ns},
      {e.InitLights(0, nullptr, 0), ns},     {e.UpdateLight(0, nullptr, 0), ns},
      {e.SetAmbientColor(color{}), ns},      {e.InitMaterials(0, nullptr, 0), ns},
      {e.UpdateMaterial(0, nullptr, 0), ns}, {e.SetCurrentMaterial(0, 0), ns},
      {e.SetMaterialFrame(0, 0, 0), ns},     {e.InitMeshes(0, nullptr, 0), ns},
      {e.UpdateMesh(0, nullptr, 0), ns},     {e.InitViewports(0, nullptr, 0), ns},
      {e.UpdateViewport(0, nullptr, 0), ns}, {e.SetBackground(0, 0), ns},
      {e.ClearCurrentViewport(1, 1), ns},    {e.SetCurrentViewport(0, 0), ns},
      {e.GetCurrentViewport(&rect), ns},     {e.IsBoxInView(&box, &inView), ns},
      {e.BeginRender(), ns},                 {e.EndRender(), ns},
      {e.RenderMesh(0, 0), ns},              {e.SetRenderState(1, 1), ns},
      {e.Restore(), 0},                      {e.Blit(), ns},
      {e.ClearRender(), ns},                 {e.SetRenderDefaults(), ns},
      {e.SetPalette(static_cast<color*>(nullptr)), ns},
      {e.SetPalette(static_cast<PALETTEENTRY*>(nullptr)), ns},
      {e.RealizePalette(), ns},              {e.GetZValue(&point, &value), ns},
      {e.FlipToGDI(1), ns},                  {e.FlipToFullscreen(1), ns},
      {e.GetModeInfo(w, h, bpp), ns},        {e.GetFullModeInfo(w, h, bpp), ns},
      {e.GetOrder(), 0},                     {e.IsValid(), 0},
      {e.IsFullscreen(), 0},                 {e.IsPalettized(), 0},
      {e.OnMove(), 0},                       {e.OnResize(), 0},
      {e.GetDC(dc), ns},                     {e.CallProperties(), ns},
      {e.CallSetup(), ns},
  };
  int index = 0;
  for (const auto& [result, expected] : results) EXPECT_EQ(result, expected) << "case " << index++;
  EXPECT_EQ(e.GetDrawStripCallback(), nullptr);
  EXPECT_EQ(e.GetBoxInViewCallback(), nullptr);
  e.Destroy(), e.FiniGroup(0), e.FiniLights(0), e.FiniMaterials(0), e.FiniMeshes(0), e.FiniViewports(0), e.ReleaseDC();
  // The copy constructor and the assignment copy the bus pointer.
  QXRManager* marker = reinterpret_cast<QXRManager*>(uintptr_t{0x1000});
  bare.bus = marker;
  BareEngine copy(bare);
  EXPECT_EQ(copy.bus, marker);
  BareEngine assigned;
  assigned = bare;
  EXPECT_EQ(assigned.bus, marker);
}

}  // namespace
