#pragma once
// Test helpers: reading back the records of a tagged scene stream, building small
// scene tables, and a bus with the FILE stream and a recorder for the receiver.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "scene/dsktbl.h"
#include "filelib/vfile.h"
#include "platform/tests/testutil.h"
#include "scene/filestream.h"
#include "scene/xqlwriter.h"

namespace xqltest {

struct Record {
  std::string tag;
  std::vector<uint8_t> payload;
  bool operator==(const Record&) const = default;
};

using lvtest::readFile;
using lvtest::writeFile;

// The records of a stream; a framing error fails the test.
inline std::vector<Record> parse(const std::string& bytes) {
  std::vector<Record> out;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t n = static_cast<uint8_t>(bytes[at]);
    if (at + 1 + n + 4 > bytes.size()) {
      ADD_FAILURE() << "record header cut at " << at;
      break;
    }
    Record r;
    r.tag = bytes.substr(at + 1, n);
    int32_t size;
    std::memcpy(&size, bytes.data() + at + 1 + n, 4);
    at += 5 + n;
    if (size < 0 || at + static_cast<size_t>(size) > bytes.size()) {
      ADD_FAILURE() << "payload of " << r.tag << " cut";
      break;
    }
    r.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += static_cast<size_t>(size);
    out.push_back(r);
  }
  return out;
}

inline std::string encode(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    out += static_cast<char>(r.tag.size());
    out += r.tag;
    const auto size = static_cast<int32_t>(r.payload.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    out.append(r.payload.begin(), r.payload.end());
  }
  return out;
}

inline std::vector<std::string> tags(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& r : records) out.push_back(r.tag);
  return out;
}

inline const Record* find(const std::vector<Record>& records, const std::string& tag, int nth = 0) {
  for (const Record& r : records)
    if (r.tag == tag && nth-- == 0) return &r;
  return nullptr;
}

template <class T>
T value(const Record& r, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= r.payload.size()) std::memcpy(&v, r.payload.data() + offset, sizeof(T));
  return v;
}

inline std::vector<uint8_t> stringPayload(const std::string& s) {
  std::vector<uint8_t> out(s.size() + 1);
  out[0] = static_cast<uint8_t>(s.size());
  std::memcpy(out.data() + 1, s.data(), s.size());
  return out;
}

// A fresh folder for one test.
inline std::string tempFolder(const std::string& name) {
  const char* root = std::getenv("LV_TEST_TMP");
  std::filesystem::path p = std::filesystem::path(root ? root : "/tmp") / "filestream" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

// Adds an array of count records to a table and puts it into slot; every record Reset().
template <class R>
R* addArray(CDskTbl& table, int slot, uint32_t count, uint16_t type) {
  const uint16_t d = table.Add(count, sizeof(R), type);
  table.SetSlotIndex(slot, d);
  R* records = table.Records<R>(d);
  if constexpr (requires(R r) { r.Reset(); })
    for (uint32_t i = 0; i < count; ++i) records[i].Reset();
  return records;
}

// A table of n materials (the last is the background), built for one test.
struct SceneBuilder {
  CDskTbl table;
  SceneBuilder() { table.Create(kDskDefaultCapacity, kDskDefaultCapacity); }
  CMtl* materials(uint32_t n) { return addArray<CMtl>(table, kSlotMaterials, n, kDskMaterial); }
  node* nodes(uint32_t n) { return addArray<node>(table, kSlotNodes, n, kDskNode); }
  object* objects(uint32_t n) { return addArray<object>(table, kSlotObjects, n, kDskObject); }
  camera* cameras(uint32_t n) { return addArray<camera>(table, kSlotCameras, n, kDskCamera); }
  // A mesh of faces triangles over vertices points, all of material m.
  void mesh(object& o, uint32_t faces, uint32_t vertices, int material, auto cornerOf) {
    o.SetVertexCount(static_cast<uint16_t>(vertices));
    o.SetFaceCount(static_cast<uint16_t>(faces));
    o.SetVertices(table.Add(vertices, sizeof(CVector), kDskVertices));
    o.SetFaces(table.Add(faces, sizeof(face), kDskFaces));
    unsigned char* v = table.Block(o.vertices());
    for (uint32_t i = 0; i < vertices; ++i)
      lv::packed::store(v, i * sizeof(CVector), CVector(static_cast<float>(i), 0, 0));
    face* f = table.Records<face>(o.faces());
    for (uint32_t i = 0; i < faces; ++i) {
      for (size_t c = 0; c < 3; ++c) f[i].SetVertex(c, static_cast<uint16_t>(cornerOf(i, c)));
      f[i].SetMaterial(static_cast<uint8_t>(material));
    }
  }
  // Writes the table with WriteTaggedScene into memory, or into path, and reads it back.
  // A table of one object node whose mesh has faces triangles over vertices points.
  object& meshNode(const char* name, uint32_t faces, uint32_t vertices, auto cornerOf) {
    node* n = nodes(1);
    n[0].SetName(name);
    n[0].SetType(kNodeObject);
    n[0].SetTypeIndex(0);
    object* o = objects(1);
    mesh(o[0], faces, vertices, 0, cornerOf);
    return o[0];
  }
  std::vector<Record> write(const std::string& path = "") {
    CVFile file;
    EXPECT_TRUE(path.empty() ? file.Open(CVFile::modeWriter) : file.Open(path, CVFile::modeWriter));
    EXPECT_EQ(WriteTaggedScene(file, table), 1);
    if (!path.empty()) {
      file.Close();
      return parse(readFile(path));
    }
    return parse(std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength())));
  }
};

// The bus with "FILE" and a recorder named "DATA" that sees every message.
class FileStreamBus : public ::testing::Test {
 protected:
  void SetUp() override {
    file = new CFileInp();
    ASSERT_EQ(bus.addStream("FILE", file, ""), 0);
    data = new RecordingStream();
    ASSERT_EQ(bus.addStream("DATA", data, ""), 0);
  }
  void deliver() {
    for (int i = 0; i < 100 && bus.handleMessage() != BUS_NOTHING; ++i) {
    }
  }
  // One idle cycle and its delivery; the number of records the receiver got in it.
  int cycle() {
    const size_t before = receivedCount();
    bus.handleCycle();
    deliver();
    return static_cast<int>(receivedCount() - before);
  }
  size_t receivedCount() const {
    size_t n = 0;
    for (const RecordedDelivery& d : data->deliveries) n += d.path.rfind("DATA.", 0) == 0 && d.path != "DATA.CFG" ? 1 : 0;
    return n;
  }
  std::vector<std::string> receivedPaths() const {
    std::vector<std::string> out;
    for (const RecordedDelivery& d : data->deliveries)
      if (d.path.rfind("DATA.", 0) == 0) out.push_back(d.path);
    return out;
  }
  // The payload of the first delivery of path after skipping nth others.
  std::vector<uint8_t> payloadOf(const std::string& path, int nth = 0) const {
    for (const RecordedDelivery& d : data->deliveries)
      if (d.path == path && nth-- == 0) return d.payload;
    return {};
  }
  void load(const std::string& path, const char* command = "LOAD") {
    bus.writePath(":FILE");
    bus.writePath(command);
    bus.writeString(path.c_str());
    deliver();
  }
  void startSave(const std::string& path) {
    bus.writePath(":FILE");
    bus.writePath("SAVE");
    bus.writeString(path.c_str());
  }
  void closeSave() {
    bus.writePath(":FILE.CLOSE");
    bus.writeInt(1);
    deliver();
  }

  QXRManager bus;
  CFileInp* file = nullptr;
  RecordingStream* data = nullptr;
};

}  // namespace xqltest
