// Shading ramps for materials without texture map, and the safe texture names.
#include <cmath>

#include "scene/dsktbl.h"
#include "scene/materialtextures.h"

namespace {
color sceneAmbient(const CDskTbl& table) {
  const environment* env = table.SlotRecords<environment>(kSlotEnvironment);
  return env ? env->ambient() : color{};
}

uint8_t rampValue(int t, int ambient, int diffuse, int specular) {
  const double u = 0.1 + 0.9 * t / 255.0;
  const int64_t light = static_cast<int64_t>(65536.0 * (ambient * (1 - u) + specular * std::pow(u, 16)));
  const int64_t value = (int64_t(t) * 255 * diffuse + light) / 65536;
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}
}  // namespace

int MakeShadingRamp(CDskTbl& table, uint16_t material) {
  CMtl* materials = table.SlotRecords<CMtl>(kSlotMaterials);
  if (!materials || material >= table.SlotCount(kSlotMaterials)) return 0;
  const uint16_t indices = table.Add(1, 256, kDskTable256);
  const uint16_t palette = indices == kNone ? kNone : table.Add(1, kDskPaletteBytes, kDskPalette);
  if (palette == kNone) return 0;
  uint8_t* ramp = table.Block(indices);
  uint8_t* colours = table.Block(palette);
  CMtl& m = materials[material];
  const color scene = sceneAmbient(table), own = m.ambient(), d = m.diffuse(), s = m.specular();
  const int ambient[3] = {own.r * scene.r / 255, own.g * scene.g / 255, own.b * scene.b / 255};
  const int diffuse[3] = {d.r, d.g, d.b}, specular[3] = {s.r, s.g, s.b};
  for (int t = 0; t < 256; ++t) {
    ramp[t] = static_cast<uint8_t>(t);
    for (int c = 0; c < 3; ++c) colours[3 * t + c] = rampValue(t, ambient[c], diffuse[c], specular[c]);
  }
  m.SetWidth(1);
  m.SetHeight(256);
  m.SetBitsPerPixel(8);
  m.SetPixels(indices);
  m.SetPalette(palette);
  return 1;
}

std::string safeTextureName(std::string_view name) {
  std::string safe;
  for (char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    safe += (ch == '/' || ch == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : ch;
  }
  for (size_t at; (at = safe.find("..")) != std::string::npos;) safe.replace(at, 2, "_.");
  return safe.empty() ? "_" : safe;
}
