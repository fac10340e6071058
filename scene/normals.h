#pragma once
// Face and vertex normals of a mesh, as the render engine reads them from the table.
#include <cstdint>

class CDskTbl;

// Face normals, then vertex normals (one per smoothing group at each vertex, one per
// face without groups) of object index of the table. 0 when the object has no faces or
// vertices, a face names a vertex beyond the vertex count, there would be more than
// 0xFFFE normals, or memory fails.
int ComputeNormals(CDskTbl& table, uint16_t objectIndex);
