// The size a texture gets: the device's limits, a budget over every textured material of
// the scene so that all of them fit the video memory, powers of two, square-only devices.
#include <algorithm>

#include "Render/Direct3D/rendertexture.h"
#include "scene/dsktbl.h"

namespace lv::render {

namespace {

uint32_t powerOfTwoAtLeast(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

bool textured(const CMtl& m) { return (m.flags() & kMtlMap) && m.pixels() != kNone; }

}  // namespace

HRESULT deviceTextureLimits(IDirect3DDevice3* device, TextureLimits& limits) {
  limits = TextureLimits{};
  D3DDEVICEDESC hardware{}, emulation{};
  hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
  if (!device) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = device->GetCaps(&hardware, &emulation); FAILED(hr)) return hr;
  const D3DDEVICEDESC& d = hardware.dwFlags ? hardware : emulation;
  limits.maxWidth = d.dwMaxTextureWidth ? d.dwMaxTextureWidth : 256;
  limits.maxHeight = d.dwMaxTextureHeight ? d.dwMaxTextureHeight : 256;
  limits.squareOnly = (d.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  return D3D_OK;
}

uint32_t textureBudgetSide(const CDskTbl* table, uint32_t videoMemoryMB) {
  const CMtl* materials = table ? table->SlotRecords<CMtl>(kSlotMaterials) : nullptr;
  const uint32_t count = materials ? table->SlotCount(kSlotMaterials) : 0;
  uint32_t side = 2048;
  for (int halvings = 0; halvings < 10; ++halvings, side /= 2) {
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i)
      if (textured(materials[i]))
        bytes += uint64_t(std::min<uint32_t>(side, materials[i].width())) *
                 std::min<uint32_t>(side, materials[i].height()) * 6;
    if ((bytes >> 20) < videoMemoryMB) break;
  }
  return side;
}

void finalTextureSize(uint32_t w, uint32_t h, const TextureLimits& limits, uint32_t budgetSide, bool force256,
                      uint32_t& outWidth, uint32_t& outHeight) {
  if (force256) {
    outWidth = outHeight = 256;
    return;
  }
  uint32_t limitW = limits.maxWidth, limitH = limits.maxHeight;
  // A long strip keeps the device maxima: the budget would squash its short side.
  const bool elongated = std::max(w, h) >= 3 * std::min(w, h);
  if (!elongated) {
    limitW = std::min(budgetSide, limits.maxWidth);
    limitH = std::min(budgetSide, limits.maxHeight);
  }
  outWidth = powerOfTwoAtLeast(std::min(w, limitW));
  outHeight = powerOfTwoAtLeast(std::min(h, limitH));
  if (limits.squareOnly) {
    const uint64_t area = uint64_t(outWidth) * outHeight;
    uint64_t f = 1;
    while (f * f < area) f <<= 1;
    if (area * 8 < f * f * 5) f >>= 1;
    outWidth = outHeight = uint32_t(std::max<uint64_t>(f, 1));
  }
}

}  // namespace lv::render
