// CDskTbl::SortFaces: the faces of every mesh grouped by material, so that the render
// engine switches materials once per group. Faces of one material keep their order.
#include <algorithm>
#include <vector>

#include "scene/slotrecords.h"

void CDskTbl::SortFaces() {
  CDskTbl& table = *this;
  int count = 0;
  object* objects = slotRecords<object>(table, kSlotObjects, count);
  for (int o = 0; o < count && objects; ++o) {
    int held = 0;
    face* faces = descriptorRecords<face>(table, objects[o].faces(), held);
    const size_t n = static_cast<size_t>(std::min<int>(held, objects[o].faceCount()));
    bool mixed = false;
    for (size_t i = 1; i < n && !mixed; ++i) mixed = faces[i].material() != faces[i - 1].material();
    if (!mixed) continue;
    std::vector<face> sorted(faces, faces + n);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const face& a, const face& b) { return a.material() < b.material(); });
    std::copy(sorted.begin(), sorted.end(), faces);
  }
}
