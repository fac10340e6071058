// ComputeNormals: face normals, per-vertex face lists, and smoothing-group vertex normals.
#include "scene/normals.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/trace.h"
#include "scene/dsktbl.h"

namespace {
CVector normalised(const CVector& v) {
  const float length = v.Length();
  return length == 0 ? v : v.Divide(length);  // a degenerate face keeps a zero normal
}

// The array a field of the object names, redefined when it exists, else added.
uint16_t defineArray(CDskTbl& table, uint16_t current, uint32_t count, uint32_t size, uint16_t type) {
  if (current != kNone && current < table.descriptorCount() && table.Descriptor(current)->type() == type)
    return table.Set(current, count, size, type) ? current : kNone;
  return table.Add(count, size, type);
}

// The smoothing group of a face: the lowest set bit of its mask, 0 for none.
uint32_t groupOf(const face& f) {
  const uint32_t mask = f.smoothing();
  return mask & (~mask + 1);
}

bool makeFaceNormals(CDskTbl& table, object& mesh, face* faces, const CVector* vertices) {
  const uint16_t faceCount = mesh.faceCount();
  const uint16_t index = defineArray(table, mesh.faceNormals(), faceCount, sizeof(FaceNormal), kDskFaceNormals);
  FaceNormal* normals = index == kNone ? nullptr : table.Records<FaceNormal>(index);
  if (!normals) return false;
  for (uint16_t i = 0; i < faceCount; ++i) {
    const uint16_t a = faces[i].vertex(0), b = faces[i].vertex(1), c = faces[i].vertex(2);
    if (a >= mesh.vertexCount() || b >= mesh.vertexCount() || c >= mesh.vertexCount()) return false;
    const CVector n = normalised((vertices[a] - vertices[c]).Cross(vertices[b] - vertices[c]));
    normals[i].SetNormal(n);
    normals[i].SetDistance(n.Dot(vertices[c]));
    normals[i].SetMarker(kNone);
    faces[i].SetFaceNormal(i);
  }
  mesh.SetFaceNormalCount(faceCount);
  mesh.SetFaceNormals(index);
  return true;
}
}  // namespace

int ComputeNormals(CDskTbl& table, uint16_t objectIndex) {
  object* objects = table.SlotRecords<object>(kSlotObjects);
  if (!objects || objectIndex >= table.SlotCount(kSlotObjects)) return 0;
  object& mesh = objects[objectIndex];
  const uint16_t faceCount = mesh.faceCount(), vertexCount = mesh.vertexCount();
  face* faces = table.Records<face>(mesh.faces());
  const CVector* vertices = table.Records<CVector>(mesh.vertices());
  if (!faces || !vertices || faceCount == 0 || vertexCount == 0) return 0;
  if (table.Count(mesh.faces()) < faceCount || table.Count(mesh.vertices()) < vertexCount) return 0;
  if (!makeFaceNormals(table, mesh, faces, vertices)) return 0;
  const FaceNormal* faceNormals = table.Records<FaceNormal>(mesh.faceNormals());

  // Faces of every vertex (a face appears once per vertex it uses).
  std::vector<std::vector<uint16_t>> facesOf(vertexCount);
  for (uint16_t i = 0; i < faceCount; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      faces[i].SetNormal(corner, kNone);
      std::vector<uint16_t>& list = facesOf[faces[i].vertex(corner)];
      if (list.empty() || list.back() != i) list.push_back(i);
    }
  }

  uint32_t total = 0;
  for (const std::vector<uint16_t>& list : facesOf) {
    std::vector<uint32_t> groups;
    for (uint16_t f : list) {
      const uint32_t group = groupOf(faces[f]);
      if (group == 0) {
        ++total;
      } else if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
        groups.push_back(group);
        ++total;
      }
    }
  }
  if (total > 0xFFFE) {
    traceLog("Too many Vertex Normals in object %s\n", mesh.name().c_str());
    return 0;
  }
  const uint16_t index = defineArray(table, mesh.vertexNormals(), total, sizeof(CVector), kDskVertexNormals);
  CVector* normals = index == kNone ? nullptr : table.Records<CVector>(index);
  if (!normals) return 0;
  mesh.SetVertexNormals(index);
  mesh.SetVertexNormalCount(static_cast<uint16_t>(total));

  uint16_t next = 0;
  for (uint16_t v = 0; v < vertexCount; ++v) {
    std::map<uint32_t, uint16_t> groupNormal;  // smoothing group -> its normal at this vertex
    for (uint16_t f : facesOf[v]) {
      face& fc = faces[f];
      const uint32_t group = groupOf(fc);
      for (int corner = 0; corner < 3; ++corner) {
        if (fc.vertex(corner) != v || fc.normal(corner) != kNone) continue;
        uint16_t chosen;
        if (group == 0) {
          chosen = next++;
          for (int k = 0; k < 3; ++k) fc.SetNormal(k, chosen);  // flat: one normal for the face
        } else {
          auto found = groupNormal.find(group);
          chosen = found != groupNormal.end() ? found->second : (groupNormal[group] = next++);
          fc.SetNormal(corner, chosen);
        }
        normals[chosen] = normals[chosen] + faceNormals[f].normal();
      }
    }
  }
  for (uint32_t i = 0; i < total; ++i) normals[i] = normalised(normals[i]);
  return 1;
}
