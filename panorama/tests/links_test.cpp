// The link model on the module object over a ring scene: names of new links, the scene
// object of a link, removing links, picking, placing, the Move HotSpot drag, the undo
// records of a modify and the links of a replayed file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "panorama/commands.h"
#include "panorama/tests/linkscene.h"
#include "scene/tablerows.h"

namespace {

using Links = lvtest::LinksOnScene;

constexpr float kDeg = static_cast<float>(kDegToRad);

std::vector<std::string> linkNames() {
  std::vector<std::string> names;
  for (const PanoLink& l : qxrMain().links) names.push_back(l.name);
  return names;
}

// The strings of a recorded payload.
std::vector<std::string> strings(const std::vector<uint8_t>& payload) {
  std::vector<std::string> out;
  for (size_t at = 0; at < payload.size(); at += 1 + payload[at])
    out.emplace_back(reinterpret_cast<const char*>(&payload[at + 1]), payload[at]);
  return out;
}

TEST_F(Links, ANewLinkTakesTheFirstFreeNumberAndCopiesTheSelectedOne) {
  for (const char* name : {"Hotspot 1", "Hotspot 3", "Hotspot 4"}) findLink(qxrMain(), name);
  qxrMain().links[1].url = "three.html";
  qxrMain().links[1].sceneRow = 9;
  qxrMain().selectedLink = -1;
  ASSERT_EQ(addLink(qxrMain()), 3);
  EXPECT_EQ(qxrMain().links[3].name, "Hotspot 2");
  EXPECT_NE(qxrMain().links[3].imagePath.find("Hotspot/Spot12.tga"), std::string::npos);
  EXPECT_EQ(qxrMain().selectedLink, 3);
  qxrMain().selectedLink = 1;
  ASSERT_EQ(addLink(qxrMain()), 4);
  EXPECT_EQ(qxrMain().links[4].name, "Hotspot 5");
  EXPECT_EQ(qxrMain().links[4].url, "three.html");
  EXPECT_EQ(qxrMain().links[4].sceneRow, 0) << "a copy has no scene object of its own";
  EXPECT_EQ(linkEditing().dragMoves, 0) << "a new link is sized by the drag that follows";
  pano().view = 0;
  EXPECT_EQ(findLink(qxrMain(), "Elsewhere"), -1) << "without a view no link is added";
  EXPECT_EQ(findLink(qxrMain(), ""), -1);
}

TEST_F(Links, AnUpdateGivesTheLinkOneNodeObjectAndMaterialPlacedByItsArea) {
  makeRing(2);
  const int32_t door = link("Door", 30.0f, 10.0f, 20.0f, 10.0f);
  qxrMain().links[0].type = kLinkSolid;
  ASSERT_EQ(updateLink(qxrMain(), door, 1), 0);
  const PanoLink& l = qxrMain().links[0];
  ASSERT_EQ(nodeCount(), 6u);
  EXPECT_EQ(l.sceneRow, 5);
  EXPECT_EQ(nodeAt(4).nextSibling(), 5) << "the node ends the top-level chain";
  EXPECT_EQ(nodeAt(5).name(), "$$$0");
  ASSERT_EQ(materialCount(), 4u);
  EXPECT_EQ(material(2).name(), "$$$0") << "inserted before the background";
  EXPECT_EQ(material(2).selfIllumination(), 255);
  EXPECT_TRUE(material(3).flags() & kMtlBackground);
  const object& mesh = scene_.SlotRecords<object>(kSlotObjects)[nodeAt(5).typeIndex()];
  EXPECT_EQ(mesh.name(), "$$$0");
  EXPECT_EQ(mesh.vertexCount(), 5);
  EXPECT_EQ(mesh.faceCount(), 4);
  const face* faces = scene_.Records<face>(mesh.faces());
  ASSERT_NE(faces, nullptr);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(faces[k].material(), 2);
    EXPECT_EQ(faces[k].vertex(0), 0) << "a fan around the centre";
    // In 65535ths of the texture, as the importer stores them: the picture's centre.
    EXPECT_FLOAT_EQ(faces[k].uv(0), 65535.0f / 2);
    EXPECT_FLOAT_EQ(faces[k].uv(1), 65535.0f / 2);
  }
  const float corner[2] = {faces[0].uv(2), faces[0].uv(3)};
  EXPECT_TRUE((corner[0] == 0 || corner[0] == 65535.0f) && (corner[1] == 0 || corner[1] == 65535.0f));

  const NodeTransform& t = transform(5);
  const float h = kRadius / 2;
  EXPECT_NEAR(t.baseScale().x, h * std::tan(10 * kDeg), 1e-3);
  EXPECT_NEAR(t.baseScale().z, h * std::tan(5 * kDeg), 1e-3);
  EXPECT_FLOAT_EQ(t.baseRotation().x, 10.0f);
  EXPECT_FLOAT_EQ(t.baseRotation().z, 30.0f);
  EXPECT_NEAR(t.basePosition().Length(), h, 1e-3);
  EXPECT_TRUE(t.flags() & kTransformMoved);

  ASSERT_EQ(updateLink(qxrMain(), door, 1), 0);
  EXPECT_EQ(nodeCount(), 6u) << "a second update reuses the object";
  EXPECT_EQ(updateLink(qxrMain(), 1, 1), static_cast<int>(BUS_MALFORMED));
}

TEST_F(Links, TheMaterialFollowsTypeAndTransparency) {
  struct Row {
    int32_t type, on, transparency;
    bool map;
    uint8_t fill, shownTransparency;
  } rows[] = {
      {kLinkImage, 1, 50, true, 3, 50},
      {kLinkSolid, 0, 50, false, 3, 0},  // transparency without its switch is opaque
      {kLinkWire, 1, 30, false, 2, 30},
  };
  makeRing(2);
  for (const Row& row : rows) {
    recorder_.deliveries.clear();
    const int32_t i = link("Spot " + std::to_string(row.type), 0, 0, 10, 10);
    PanoLink& l = qxrMain().links[static_cast<size_t>(i)];
    l.type = row.type, l.transparencyOn = row.on, l.transparency = row.transparency;
    l.colour = 0x00302010;  // blue 0x30, green 0x20, red 0x10
    l.imagePath = "spot.tga";
    ASSERT_EQ(updateLink(qxrMain(), i, 1), 0);
    deliver();
    const node& n = nodeAt(static_cast<uint32_t>(l.sceneRow));
    const object& mesh = scene_.SlotRecords<object>(kSlotObjects)[n.typeIndex()];
    const CMtl& m = material(static_cast<int>(materialCount()) - 2);
    EXPECT_EQ(m.name(), n.name());
    EXPECT_EQ((m.flags() & kMtlMap) != 0, row.map) << row.type;
    EXPECT_EQ((mesh.flags() & kObjectFillMask) >> kObjectFillShift, row.fill) << row.type;
    EXPECT_EQ(m.transparency(), row.shownTransparency) << row.type;
    EXPECT_EQ(m.diffuse(), (color{0x10, 0x20, 0x30}));
    bool mapSent = false;
    for (const RecordedDelivery& d : recorder_.deliveries)
      if (d.path == "DATA.MATERIAL." + m.name() + ".MAP") mapSent = strings(d.payload) == std::vector<std::string>{"spot.tga"};
    EXPECT_EQ(mapSent, row.map) << row.type;
  }
}

TEST_F(Links, ANewMaterialNeverTakesTheNameOfOneInTheScene) {
  makeRing(2);
  // A leftover of an earlier link: a number from the counts (4 - 2 - 1) would be 1.
  scene_.Insert(scene_.slotIndex(kSlotMaterials), sizeof(CMtl), 2, 1);
  material(2).Reset();
  material(2).SetName("$$$1");
  const int32_t a = link("A", 0, 0, 10, 10);
  updateLink(qxrMain(), a, 1);
  EXPECT_EQ(nodeAt(static_cast<uint32_t>(qxrMain().links[0].sceneRow)).name(), "$$$0");
  ASSERT_EQ(delLink(qxrMain(), a, 1), 0);
  const int32_t b = link("B", 0, 0, 10, 10);
  deliver();
  recorder_.deliveries.clear();
  updateLink(qxrMain(), b, 1);
  deliver();
  EXPECT_EQ(nodeAt(static_cast<uint32_t>(qxrMain().links[0].sceneRow)).name(), "$$$2")
      << "the deleted link's material stays and keeps its name";
  bool updatedOld = false;
  for (const RecordedDelivery& d : recorder_.deliveries) updatedOld |= d.path.rfind("DATA.MATERIAL.$$$0.", 0) == 0;
  EXPECT_FALSE(updatedOld);
}

TEST_F(Links, DeletingALinkRemovesItsNodeAndMovesTheRowsAbove) {
  makeRing(2);
  for (const char* name : {"A", "B", "C"}) updateLink(qxrMain(), link(name, 0, 0, 10, 10), 1);
  ASSERT_EQ(qxrMain().links[2].sceneRow, 7);
  qxrMain().selectedLink = 2;
  ASSERT_EQ(delLink(qxrMain(), 1, 1), 0);
  EXPECT_EQ(linkNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(nodeCount(), 7u);
  EXPECT_EQ(qxrMain().links[0].sceneRow, 5);
  EXPECT_EQ(qxrMain().links[1].sceneRow, 6);
  EXPECT_EQ(nodeAt(6).name(), "$$$2");
  EXPECT_EQ(nodeAt(5).nextSibling(), 6);
  EXPECT_EQ(qxrMain().selectedLink, 1) << "the selection moves to the last entry";
  EXPECT_EQ(lastSibling(scene_, 0), 6);

  PanoLink stray;
  stray.name = "Stray";
  stray.sceneRow = 3;  // an image's node: never removed for a link
  qxrMain().links.push_back(stray);
  EXPECT_EQ(delLink(qxrMain(), 2, 1), static_cast<int>(BUS_MALFORMED));
  EXPECT_EQ(delLink(qxrMain(), 5, 1), static_cast<int>(BUS_MALFORMED));
  EXPECT_EQ(nodeCount(), 7u);
  qxrMain().links.pop_back();

  ASSERT_EQ(delLink(qxrMain(), 0, 1), 0);
  ASSERT_EQ(delLink(qxrMain(), 0, 1), 0);
  EXPECT_EQ(qxrMain().linkCount(), 0);
  EXPECT_EQ(qxrMain().selectedLink, -1) << "no selection once the last link is gone";
  EXPECT_EQ(nodeCount(), 5u);
  EXPECT_EQ(nodeAt(4).nextSibling(), kNone);
}

TEST_F(Links, PickingFindsTheNearestLinkInFrontOfTheCamera) {
  makeRing(2);  // a field of view of 60 over 640 pixels: 10.67 pixels a degree
  struct Row {
    const char* what;
    std::vector<CVector> centres;  // one link each, 20 x 10 degrees
    int mouseX, mouseY, viewWidth;
    int32_t hit;
  } rows[] = {
      {"on the centre", {{0, 100, 0}}, 321, 241, 640, 0},
      {"inside half the width", {{0, 100, 0}}, 321 + 100, 241 + 50, 640, 0},
      {"outside half the width", {{0, 100, 0}}, 321 + 110, 241, 640, -1},
      {"behind the camera", {{0, -100, 0}}, 321, 241, 640, -1},
      {"on the camera plane", {{5, 0, 0}}, 321, 241, 640, -1},
      {"nearly on the camera plane", {{0, 1e-6f, 0}}, 321, 241, 640, -1},
      {"no view width", {{0, 100, 0}}, 321, 241, 0, -1},
      {"the nearer of two", {{0, 100, 0}, {10, 100, 0}}, 321 + 60, 241, 640, 1},
      {"the earlier of two as near", {{-10, 100, 0}, {10, 100, 0}}, 321, 241, 640, 0},
  };
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    while (qxrMain().linkCount() > 0) delLink(qxrMain(), 0, 1);
    for (const CVector& c : row.centres) {
      const int32_t i = link("L" + std::to_string(k++), 0, 0, 20, 10);
      updateLink(qxrMain(), i, 1);
      seeLinkAt(i, c);
    }
    pano().viewWidth = row.viewWidth;
    qxrMain().mouseX = row.mouseX, qxrMain().mouseY = row.mouseY;
    EXPECT_EQ(selectLink(qxrMain(), -1), row.hit >= 0 ? 1 : 0);
    EXPECT_EQ(qxrMain().linkUnderCursor, row.hit);
    pano().viewWidth = 640;
  }
}

TEST_F(Links, SelectingALinkShowsItAndPutsTheCursorOnIt) {
  makeRing(2);
  const int32_t door = link("Door", 0, 0, 20, 10);
  qxrMain().links[0].url = "next.html";
  updateLink(qxrMain(), door, 1);
  seeLinkAt(door, CVector(-50, 100, 25));
  deliver();
  recorder_.deliveries.clear();
  ASSERT_EQ(selectLink(qxrMain(), door), 1);
  deliver();
  std::vector<std::string> seen;
  for (const RecordedDelivery& d : recorder_.deliveries) {
    if (d.path == "CONTROL.CURSOR.POS") {
      int32_t xy[2];
      ASSERT_EQ(d.payload.size(), 8u);
      std::memcpy(xy, d.payload.data(), 8);
      EXPECT_EQ(xy[0], 161);  // (-0.5 + 1) x 320 + 1
      EXPECT_EQ(xy[1], 181);  // (1 - 0.25) x 240 + 1
    }
    if (d.path == "MAIN.SHOW.STATUS" || d.path == "CONTROL.CURSOR") seen.push_back(strings(d.payload)[0]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Door  next.html", "HAND"})) << "the URL stands in for a missing text";
  EXPECT_EQ(selectLink(qxrMain(), 4), 0);
}

TEST_F(Links, PlacingANewLinkTurnsTheMousePositionIntoAnArea) {
  struct Row {
    int x, y;
    float fov;
    int viewWidth;
    float pan, tilt;
  } rows[] = {
      {320, 240, 60, 640, 15.0f, 5.0f},
      {0, 240, 60, 640, 45.0f, 5.0f},  // the left edge: half the field of view
      {320, 0, 60, 640, 15.0f, 5.0f + 23.413f},
      // a corner: the tilt shrinks by a fifth at the edge of the field of view
      {0, 0, 60, 640, 45.0f, 5.0f + 23.413f * 0.8f},
      {100, 100, 0, 640, 15.0f, 5.0f},  // no field of view: nothing to divide by
      {100, 100, 60, 0, 15.0f, 5.0f},   // no view width
  };
  for (const Row& row : rows) {
    TearDown();
    SetUp();
    makeRing(2, row.fov);
    transform(2).SetBaseRotation(CVector(5, 0, 15));  // the camera's tilt and pan
    pano().viewWidth = row.viewWidth;
    const int32_t i = link("New", 0, 0, 0, 0);
    linkEditing().dragMoves = 0;
    qxrMain().mouseX = row.x, qxrMain().mouseY = row.y;
    ASSERT_EQ(setLink(qxrMain(), i), 0);
    const PanoLink& l = qxrMain().links[0];
    EXPECT_NEAR(l.area[0], row.pan, 0.01) << row.x << "," << row.y;
    EXPECT_NEAR(l.area[1], row.tilt, 0.01) << row.x << "," << row.y;
    EXPECT_FLOAT_EQ(l.area[2], 1.0f) << "no drag yet: the smallest size";
    EXPECT_NE(l.sceneRow, 0);
  }
  EXPECT_EQ(setLink(qxrMain(), 3), static_cast<int>(BUS_MALFORMED));
}

TEST_F(Links, TheDragKeepsTheLinkInsideItsLimits) {
  makeRing(2);  // the largest span: 2 atan(150 / 200) = 73.74 degrees
  const float span = 2 * std::atan(150.0f / 200.0f) / kDeg;
  struct Row {
    const char* what;
    int moves;
    float correctionTilt, correctionPan;
    bool spherical;
    float pan, tilt, width, height;
  } rows[] = {
      {"a move inside the limits", 1, 20, 40, false, 40, 20, 20, 10},
      {"a tilt past the limit stops there", 1, 80, 40, false, 40, (span + 10) / 2, 20, 10},
      {"and below it", 1, -80, 40, false, 40, -(span + 10) / 2, 20, 10},
      {"a sphere reaches the pole", 1, 80, 40, true, 40, 80, 20, 10},
      {"a sphere's pole is the limit", 1, 95, 40, true, 40, 90, 20, 10},
      {"a resize by the correction's turn", 0, -2, -4, false, 0, 0, 4 * 3.75f, 2 * 3.75f},
      {"widths under a degree become one", 0, 0.1f, 0.2f, false, 0, 0, 1, 1},
      {"sizes beyond the span stop at it", 0, 100, 100, false, 0, 0, span, span},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    pano().spherical = row.spherical;
    qxrMain().links.clear();
    const int32_t i = link("Door", 0, 0, 20, 10);
    qxrMain().selectedLink = i;
    qxrMain().editMode = kModeMoveHotspot;
    linkEditing().dragMoves = row.moves;
    transform(1).SetBaseRotation(CVector(row.correctionTilt, 0, row.correctionPan));
    transform(2).SetBaseRotation(CVector(0, 0, 0));
    dragBy(2.0f, 1.0f);
    const PanoLink& l = qxrMain().links[0];
    EXPECT_NEAR(l.area[0], row.pan, 1e-3);
    EXPECT_NEAR(l.area[1], row.tilt, 1e-3);
    EXPECT_NEAR(l.area[2], row.width, 1e-3);
    EXPECT_NEAR(l.area[3], row.height, 1e-3);
    if (row.moves) {
      const float limit = row.spherical ? 90.0f : (span + 10) / 2;
      EXPECT_NEAR(transform(1).baseRotation().x, std::max(-limit, std::min(row.correctionTilt, limit)), 1e-3)
          << "the correction stops at the limit too";
      EXPECT_NEAR(transform(2).baseRotation().z, 1.8f, 1e-4) << "the camera turns with the drag";
      EXPECT_NEAR(transform(2).baseRotation().x, std::min(limit * 0.02f, 1.0f), 1e-4);
    }
  }
  // A resize keeps the link's own tilt, but within the tilt limit too.
  pano().spherical = false;
  qxrMain().links.clear();
  qxrMain().selectedLink = link("High", 0, 80, 20, 10);
  linkEditing().dragMoves = 0;
  transform(1).SetBaseRotation(CVector(-2, 0, -4));
  dragBy(0.0f, 0.0f);
  EXPECT_NEAR(qxrMain().links[0].area[1], (span + 2 * 3.75f) / 2, 1e-3);
}

TEST_F(Links, AModifyRecordsTheValuesBeforeAndAfterTheDialog) {
  makeRing(2);
  const int32_t door = link("Door", 1, 2, 3, 4);
  qxrMain().links[0].url = "new.html";
  qxrMain().links[0].transparency = 40;
  qxrMain().links[0].transparencyOn = 1;
  linkEditing().before = qxrMain().links[0];
  linkEditing().before.url = "old.html";
  linkEditing().before.transparencyOn = 0;
  ASSERT_EQ(storeLink(qxrMain(), door, kStoreModify), 0);
  deliver();
  std::vector<std::string> urls;
  std::vector<std::vector<uint8_t>> transp;
  std::string last;
  for (const RecordedDelivery& d : recorder_.deliveries) {
    if (d.path.size() > 4 && d.path.compare(d.path.size() - 4, 4, ".URL") == 0)
      urls.push_back(d.path + " " + strings(d.payload)[0]);
    if (d.path.find(".TRANSP") != std::string::npos) transp.push_back(d.payload);
    last = d.path;
  }
  EXPECT_EQ(urls, (std::vector<std::string>{"TRACK.UNDO.SAVE.REDO.DATA.LINK.Door.URL new.html",
                                            "TRACK.UNDO.SAVE.UNDO.DATA.LINK.Door.URL old.html"}));
  EXPECT_EQ(transp, (std::vector<std::vector<uint8_t>>{{40, 1}, {40, 0}})) << "transparency, then its switch";
  EXPECT_EQ(last, "TRACK.UNDO.SAVE");
  EXPECT_EQ(storeLink(qxrMain(), 1, kStoreAdd), static_cast<int>(BUS_MALFORMED));
}

TEST_F(Links, TheLinksOfAFileJoinInTheFileOrderEachWithASceneObject) {
  makeRing(2);
  bus_.writePath(":MAIN.FILE.LOAD");
  bus_.writeString("/p/tour.qxp");
  for (const char* name : {"Zeta", "Alpha", "Mid", "Alpha"}) {
    bus_.writePath((std::string(":DATA.LINK.") + name + ".AREA").c_str());
    for (float a : {10.0f, 0.0f, 20.0f, 10.0f}) bus_.writeFloat(a);
  }
  deliver();
  EXPECT_EQ(qxrMain().linkCount(), 0);
  bus_.writePath(":MAIN.FILE.CLOSE");
  bus_.writeString("/p/tour.qxp");
  bus_.writeString("");
  deliver();
  EXPECT_EQ(linkNames(), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(qxrMain().links[static_cast<size_t>(i)].sceneRow, 5 + i);
  EXPECT_TRUE(pano().pendingLinks.empty());
}

}  // namespace
