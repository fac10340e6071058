#pragma once
// Material textures of a scene table: texture pixels loaded from image files and stored in
// the table's own formats, and the shading ramps of materials without a texture map.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDskTbl;

// Loads the texture of each material of the range whose map flag is set and whose map
// file name (mapNames[material]) is not empty; a material without map flag gets a shading
// ramp; the last material of the table becomes the background "BGND". The range is
// first..last inclusive; a negative bound stands for material 0 and, when both are
// negative, the range is every material (the importer passes its material end index and
// -1). Returns the number of textures loaded.
int LoadMaterialTextures(CDskTbl& table, const std::vector<std::string>& mapNames, int first, int last);

// Gives material index a 1 x 256 8-bit shading ramp: an index block 0..255 and a palette
// from its ambient (times the scene's ambient), diffuse and specular colours.
int MakeShadingRamp(CDskTbl& table, uint16_t material);

// A material name made into one safe file-name component: separators, control characters
// and ".." are replaced, so a name from a scene file cannot reach outside its folder.
std::string safeTextureName(std::string_view name);
