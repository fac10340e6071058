// The builder on the program's streams: the scene a set loads into, a project written
// through the FILE stream and loaded again, deleting and swapping images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bus.h"
#include "core/hostmain.h"
#include "core/tests/scratch.h"
#include "panorama/tests/sets_photos.h"
#include "panorama/commands.h"
#include "panorama/imageset.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/panosettings.h"
#include "panorama/scenebuilder.h"
#include "platform/notice.h"
#include "platform/profile.h"
#include "scene/batchscene.h"
#include "scene/dsktbl.h"
#include "scene/filestream.h"
#include "scene/importer.h"

namespace {

BatchSceneHolder* holder = nullptr;
std::string& refusal() {
  static std::string text;
  return text;
}
CDskTbl* heldScene() { return holder ? holder->current() : nullptr; }

// The nodes and materials of a table, as text to compare two tables by.
std::string summary(CDskTbl& table) {
  std::string text;
  char line[256];
  node* nodes = table.SlotRecords<node>(kSlotNodes);
  NodeTransform* transforms = table.SlotRecords<NodeTransform>(kSlotTransforms);
  for (uint32_t i = 0; nodes && transforms && i < table.SlotCount(kSlotNodes); ++i) {
    CVector p = transforms[i].basePosition(), r = transforms[i].baseRotation();
    std::snprintf(line, sizeof line, "node %s type %d next %d pos %.3f %.3f %.3f rot %.3f %.3f %.3f\n",
                  nodes[i].name().c_str(), nodes[i].type(), nodes[i].nextSibling(), p.x, p.y, p.z, r.x, r.y, r.z);
    text += line;
  }
  CMtl* materials = table.SlotRecords<CMtl>(kSlotMaterials);
  for (uint32_t i = 0; materials && i < table.SlotCount(kSlotMaterials); ++i) {
    std::snprintf(line, sizeof line, "material %s flags 0x%x %dx%d\n", materials[i].name().c_str(),
                  materials[i].flags(), materials[i].width(), materials[i].height());
    text += line;
  }
  return text;
}

class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    freeSinglePanorama();
    pano() = PanoModule();
    // The scenes are compared as the builder made them: no stitching moves them.
    panoSettings().autoStitch = 0;
    qxrMain().close();
    qxrMain().setName.clear();
    qxrMain().materialMap.clear();
    takeOwnSceneMark();
    holder = &scenes_;
    lv::setHostServices(&scenes_);
    CImpQXR::setCurrentTableSource(&heldScene);
    ASSERT_EQ(bus_.addStream("FILE", createFileStream(), ""), 0);
    ASSERT_EQ(bus_.addStream("ImpQXR", new CImpQXR(), ""), 0);
    ASSERT_EQ(bus_.addStream("MAIN", &qxrMain(), "DLF"), 0);
    ASSERT_EQ(bus_.addStream("MAIN", new HostMainClient(false), ""), 0);
    dir_ = scratchFolder("project").string() + "/";
    for (int i = 1; i <= 7; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "room_%02d.jpg", i);
      writePhoto(dir_ + name, 64, 48, static_cast<uint8_t>(30 * i));
    }
  }
  void TearDown() override {
    bus_.deleteAllStreams();
    qxrMain().close();
    freeSinglePanorama();
    lv::setHostServices(nullptr);
    CImpQXR::setCurrentTableSource(nullptr);
    holder = nullptr;
  }
  // Runs idle cycles until count tables were handed over.
  void runUntilAttached(int count) {
    for (int cycle = 0; cycle < 500 && scenes_.attachedCount() < count; ++cycle) {
      bus_.handleCycle();
      while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
      }
    }
    ASSERT_EQ(scenes_.attachedCount(), count);
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
  }
  void load(const std::string& set) {
    bus_.writePath(":MAIN.FILE.LOAD");
    bus_.writeString(set.c_str());
    runUntilAttached(scenes_.attachedCount() + 1);
  }

  QXRManager bus_;
  BatchSceneHolder scenes_;
  std::string dir_;
};

TEST_F(ProjectFiles, AttachedSceneRebuildsTheListFromItsMaterials) {
  load(dir_ + "room_01#3.jpg");
  ASSERT_TRUE(sceneHasNodes());
  ASSERT_EQ(qxrMain().imageCount(), 3);
  EXPECT_EQ(qxrMain().setName, dir_ + "room_01#3.jpg");
  for (int j = 0; j < 3; ++j) {
    const PanoImage& image = qxrMain().images[static_cast<size_t>(j)];
    char label[16];
    std::snprintf(label, sizeof label, "Image %02d", j + 1);
    EXPECT_EQ(image.name, label);
    EXPECT_EQ(image.node, j + 3);
    EXPECT_EQ(image.file, dir_ + "room_0" + std::to_string(j + 1) + ".jpg");
    EXPECT_EQ(image.width, 64);
  }
  EXPECT_FLOAT_EQ(pano().maxWidth, 64.0f);
  EXPECT_NEAR(pano().focal, 128.0f, 0.001f);  // twice the larger side
  EXPECT_EQ(pano().band, 6);
}

TEST_F(ProjectFiles, AProjectLoadedAgainGivesTheSameScene) {
  load(dir_ + "room_01#4.jpg");
  const std::string before = summary(*scenes_.current());
  const std::string project = dir_ + "room.qxp";
  EXPECT_EQ(buildScene(qxrMain(), nullptr, 1), 0) << "a rebuild keeping the positions";
  runUntilAttached(2);
  EXPECT_EQ(summary(*scenes_.current()), before);
  ASSERT_EQ(buildScene(qxrMain(), project.c_str(), 1), 0);
  while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  std::string check = std::string("/usr/bin/python3 ") + LV_XQLCHECK + " '" + project + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
  bus_.writePath(":FILE.LOAD");
  bus_.writeString(project.c_str());
  runUntilAttached(3);
  EXPECT_EQ(summary(*scenes_.current()), before);
}

TEST_F(ProjectFiles, AReloadedProjectBringsItsLinksInOrderWithNewSceneObjects) {
  load(dir_ + "room_01#3.jpg");
  pano().view = 1;  // links need a view
  for (const char* name : {"Zeta", "Alpha", "Mid"}) {
    PanoLink& l = qxrMain().links[static_cast<size_t>(findLink(qxrMain(), name))];
    l.area[2] = l.area[3] = 10;
    l.url = std::string(name) + ".html";
  }
  const std::string project = dir_ + "hall.qxp";
  ASSERT_EQ(buildScene(qxrMain(), project.c_str(), 1), 0);
  while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  qxrMain().links.clear();
  bus_.writePath(":MAIN.FILE.LOAD");
  bus_.writeString(project.c_str());
  bus_.writePath(":FILE.LOAD");
  bus_.writeString(project.c_str());
  runUntilAttached(2);
  for (int cycle = 0; cycle < 20; ++cycle) {
    bus_.handleCycle();
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
  }
  std::vector<std::string> names;
  for (const PanoLink& l : qxrMain().links) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "Alpha", "Mid"})) << "the file's order";
  ASSERT_EQ(sceneTable(), scenes_.current());
  for (const PanoLink& l : qxrMain().links) {
    EXPECT_NE(linkTransform(qxrMain(), l), nullptr) << l.name << " has a node of the new scene";
    EXPECT_EQ(l.url, l.name + ".html");
  }
}

// A project names its images' places. One beyond any ring (a radius of 1000 sides of the
// largest image, or one that is no number) is not taken: the list stays empty and the
// status says so, where stitching it would crawl in steps near 1e-12 degrees.
TEST_F(ProjectFiles, AProjectWhoseImagesLieBeyondAnyRingLoadsNoImages) {
  const float nan = std::nanf("");
  const struct {
    CVector position;
    int images;
  } cases[] = {
      {CVector(0, 0, -1.7e14f), 0}, {CVector(nan, 0, 0), 0},   {CVector(0, 64001, 0), 0},
      {CVector(0, 63999, 0), 3},    {CVector(-120, 40, 9), 3},
  };
  int attached = 0;
  for (const auto& c : cases) {
    load(dir_ + "room_01#3.jpg");
    attached = scenes_.attachedCount();
    scenes_.current()->SlotRecords<NodeTransform>(kSlotTransforms)[4].SetBasePosition(c.position);
    const std::string project = dir_ + "far.qxp";
    ASSERT_EQ(buildScene(qxrMain(), project.c_str(), 1), 0);
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
    bus_.writePath(":FILE.LOAD");
    bus_.writeString(project.c_str());
    scenes_.showStatus("");
    runUntilAttached(attached + 1);
    EXPECT_EQ(qxrMain().imageCount(), c.images) << c.position.x << " " << c.position.y << " " << c.position.z;
    EXPECT_EQ(scenes_.lastStatus().rfind("Can't load images ", 0) == 0, c.images == 0) << scenes_.lastStatus();
  }
}

TEST_F(ProjectFiles, AProjectNeedsAScene) {
  EXPECT_EQ(buildScene(qxrMain(), (dir_ + "none.qxp").c_str(), 1), static_cast<int>(BUS_NOTHING));
  std::FILE* file = std::fopen((dir_ + "none.qxp").c_str(), "rb");
  EXPECT_EQ(file, nullptr);
  if (file) std::fclose(file);
}

TEST_F(ProjectFiles, DeletingAnImageKeepsTheOthersWhereTheyWere) {
  load(dir_ + "room_01#4.jpg");
  CDskTbl* table = scenes_.current();
  NodeTransform* transforms = table->SlotRecords<NodeTransform>(kSlotTransforms);
  const CVector third = transforms[5].basePosition();
  PanoLink spot;
  spot.name = "Hotspot 1";
  spot.url = "https://example.org/";
  qxrMain().links = {spot};
  qxrMain().imageUnderCursor = 1;
  ASSERT_EQ(OnDelete(qxrMain()), 0);
  runUntilAttached(2);
  ASSERT_EQ(qxrMain().imageCount(), 3);
  // The hotspots of the set outlive the rebuild of its scene.
  ASSERT_EQ(qxrMain().linkCount(), 1);
  EXPECT_EQ(qxrMain().links[0].url, "https://example.org/");
  EXPECT_EQ(qxrMain().setName, dir_ + "Image 01#3.jpg");
  transforms = scenes_.current()->SlotRecords<NodeTransform>(kSlotTransforms);
  EXPECT_FLOAT_EQ(transforms[4].basePosition().x, third.x);
  EXPECT_FLOAT_EQ(transforms[4].basePosition().y, third.y);
  EXPECT_EQ(qxrMain().images[1].file, dir_ + "room_03.jpg");
}

TEST_F(ProjectFiles, MovingTheFirstImageLeftSwapsItWithTheLast) {
  load(dir_ + "room_01#3.jpg");
  qxrMain().imageUnderCursor = 0;
  ASSERT_EQ(OnMoveL(qxrMain()), 0);
  EXPECT_EQ(qxrMain().images[0].file, dir_ + "room_03.jpg");
  EXPECT_EQ(qxrMain().images[2].file, dir_ + "room_01.jpg");
  CMtl* materials = scenes_.current()->SlotRecords<CMtl>(kSlotMaterials);
  EXPECT_EQ(materials[0].name(), "Image 01");
  EXPECT_EQ(materials[0].mapName(), "room_03");
  // The undo store replays MAIN.SWAP with the two names: the swap by name undoes it.
  EXPECT_EQ(swapByName(qxrMain(), "Image 01", "Image 03"), 0);
  EXPECT_EQ(qxrMain().images[0].file, dir_ + "room_01.jpg");
  EXPECT_EQ(swapByName(qxrMain(), "Image 01", "nobody"), static_cast<int>(BUS_MALFORMED));
}

TEST_F(ProjectFiles, SevenImagesCloseTheRingThreeDoNot) {
  load(dir_ + "room_01#3.jpg");
  // Three 64-pixel images 53.13 degrees apart on a ring of radius 64 x 1.1 / tan(33.2):
  // half an image, two steps, half an image.
  const double radius = 64 * 1.1 / std::tan(53.13 / 0.8 / 2 * M_PI / 180);
  const double half = std::atan(64 / radius) * 180 / M_PI;
  EXPECT_NEAR(panRange(qxrMain()), 2 * half + 2 * 53.13, 0.01);
  EXPECT_EQ(ringClosed(qxrMain()), 0);
  load(dir_ + "room_01#7.jpg");
  EXPECT_FLOAT_EQ(panRange(qxrMain()), 360.0f);
  EXPECT_EQ(ringClosed(qxrMain()), 1);
}

TEST_F(ProjectFiles, SetsTheStreamCannotHoldAreRefusedBeforeAnyMessage) {
  PanoImageList many(256);
  for (PanoImage& image : many) {
    image.file = dir_ + "room_01.jpg";
    image.width = 64;
    image.height = 48;
  }
  qxrMain().images = std::move(many);
  EXPECT_EQ(buildScene(qxrMain(), nullptr, 0), static_cast<int>(BUS_MALFORMED));
  EXPECT_EQ(bus_.handleMessage(), static_cast<int>(BUS_NOTHING));
  // A single panorama wider than a short can say.
  writePhoto(dir_ + "wide.jpg", 33000, 60);
  bus_.writePath(":MAIN.FILE.LOAD");
  bus_.writeString((dir_ + "wide.jpg").c_str());
  while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
  }
  EXPECT_EQ(scenes_.attachedCount(), 0);
}

// The whole scene goes into the bus ring within one handler call. Two fisheye grids of
// 640 columns each (about 0.9 MB) fit, and the scene is attached; 704 columns each do not, and
// such a scene is refused with a message before any of it is written, so the importer
// is never left waiting for the end of a scene.
TEST_F(ProjectFiles, AScenePastTheRingIsRefusedWholeAndOneThatFitsIsAttached) {
  lv::setNoticeHandler([](const std::string& text, const std::string&, uint32_t) {
    refusal() = text;
    return 0;
  });
  struct Row {
    int width;  // pixels over a height of 10: width x 64 / 10 grid columns
    bool fits;
  } rows[] = {{110, false}, {100, true}};
  for (const Row& row : rows) {
    refusal().clear();
    pano().fisheye = 1;
    PanoImageList set(2);
    for (PanoImage& image : set) {
      image.file = dir_ + "room_01.jpg";
      image.width = row.width;
      image.height = 10;
      image.fisheyeRadius = 5;
    }
    qxrMain().images = std::move(set);
    const int result = buildScene(qxrMain(), nullptr, 0);
    if (!row.fits) {
      EXPECT_EQ(result, static_cast<int>(BUS_NO_ROOM));
      EXPECT_NE(refusal().find("do not fit the message ring"), std::string::npos) << refusal();
      EXPECT_EQ(bus_.handleMessage(), static_cast<int>(BUS_NOTHING)) << "a refused scene wrote messages";
      continue;
    }
    ASSERT_EQ(result, 0) << refusal();
    runUntilAttached(1);
    EXPECT_EQ(scenes_.current()->SlotCount(kSlotObjects), 2u);
  }
  lv::setNoticeHandler(nullptr);
}

TEST_F(ProjectFiles, FisheyeGridsTakeByteIndicesBelow256FacesAndShortsFrom256) {
  struct Row {
    int width;
    uint32_t faces;
  } rows[] = {{6, 192}, {8, 256}};  // 3 and 4 grid columns over 32 rows
  for (const Row& row : rows) {
    const std::string name = dir_ + "fish" + std::to_string(row.width) + "_1.jpg";
    writePhoto(name, row.width, 128);
    writePhoto(dir_ + "fish" + std::to_string(row.width) + "_2.jpg", row.width, 128);
    const std::string set = dir_ + "fish" + std::to_string(row.width) + "_1#2.jpg";
    const std::string w = std::to_string(row.width);
    lv::appProfile().setString(kRecentFileData, set, "fish" + w + "_1.jpg,fish" + w + "_2.jpg,fisheye=1");
    load(set);
    CDskTbl* table = scenes_.current();
    object* objects = table->SlotRecords<object>(kSlotObjects);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects[0].faceCount(), row.faces) << row.width;
    const uint32_t vertices = objects[0].vertexCount();
    EXPECT_EQ(vertices, static_cast<uint32_t>((row.faces / 64 + 1) * 33));
    face* faces = table->Records<face>(objects[0].faces());
    ASSERT_NE(faces, nullptr);
    uint16_t highest = 0;
    for (uint32_t f = 0; f < row.faces; ++f)
      for (int k = 0; k < 3; ++k) highest = std::max(highest, faces[f].vertex(static_cast<size_t>(k)));
    EXPECT_EQ(highest, vertices - 1) << row.width;
  }
}

// A fisheye shot on its own (no whole panorama) is laid on the grid's second variant:
// the texture's v runs with the rows, 0 at the horizon row and 1 at the pole, and the
// middle column's u starts at 0.5 minus half the lens's reach.
TEST_F(ProjectFiles, AFisheyeShotOnItsOwnTakesTheSecondGrid) {
  writePhoto(dir_ + "dome.jpg", 64, 64);
  lv::appProfile().setString(kRecentFileData, dir_ + "dome.jpg", "dome.jpg,fisheye=1");
  load(dir_ + "dome.jpg");
  CDskTbl* table = scenes_.current();
  object* objects = table->SlotRecords<object>(kSlotObjects);
  ASSERT_NE(objects, nullptr);
  const int columns = 64;  // 64 x 64 / 64
  ASSERT_EQ(objects[0].faceCount(), static_cast<uint32_t>(columns * 64));
  face* faces = table->Records<face>(objects[0].faces());
  ASSERT_NE(faces, nullptr);
  // The table keeps texture coordinates in 1/65535 of the texture.
  auto uv = [&](size_t f, size_t k) { return faces[f].uv(k) / 65535.0; };
  for (int row = 0; row < 32; ++row)  // corner 0 of the row's first face is the row's first vertex
    EXPECT_NEAR(uv(static_cast<size_t>(2 * row * columns), 1), std::trunc(row / 32.0 * 10000) * 0.0001, 1e-4) << row;
  EXPECT_NEAR(uv(2 * 31 * columns + 1, 1), 1.0, 1e-4) << "the last row reaches the pole";
  // The lens reaches 45 / 64 of the picture (half its diagonal over its side).
  const double reach = 45.0 / 64.0;
  EXPECT_NEAR(uv(2 * (columns / 2), 0), std::trunc((0.5 - reach / 2) * 10000) * 0.0001, 1e-4);
}

TEST(SortByPan, TheFirstStaysFirstAndTheOthersRiseAroundTheRing) {
  PanoImageList list(5);
  const float pans[] = {0, -50, 30, -100, 30};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (size_t i = 0; i < 5; ++i) {
    list[i].pan = pans[i];
    list[i].name = names[i];
  }
  sortByPan(list);
  std::string order;
  for (const PanoImage& image : list) order += image.name;
  EXPECT_EQ(order, "acedb");
}

TEST(RingLayout, SixImagesLeaveAGapSevenCloseTheRing) {
  RingLayout six = ringLayout(6, 320, 240);
  EXPECT_FLOAT_EQ(six.step, 53.13f);
  EXPECT_NEAR(six.focal, 320 * 1.1 / std::tan(53.13 / 0.8 / 2 * M_PI / 180), 0.01);
  RingLayout seven = ringLayout(7, 320, 240);
  EXPECT_NEAR(seven.step, 360.0 / 7, 1e-4);
  EXPECT_NEAR(seven.focal, 320 / std::tan(360.0 / 7 / 0.8 / 2 * M_PI / 180), 0.01);
  // Portrait images cover less: 240 / 320 of the lens angle.
  EXPECT_NEAR(ringLayout(2, 240, 320).step, 53.13 * 0.75, 1e-4);
}

TEST(StripLayout, AWidePanoramaIsCutBelowTheStreamLimits) {
  StripLayout strips;
  ASSERT_TRUE(stripLayout(4000, 500, strips));
  EXPECT_EQ(strips.count, 129);
  EXPECT_EQ(strips.width, 31);
  EXPECT_EQ(strips.lastWidth, 32);
  EXPECT_FLOAT_EQ(strips.panorama, 360.0f);
  // The strips cover the panorama's half angle on each side of the centre.
  const double covered = std::atan(32 / strips.focal) + 128 * std::atan(31 / strips.focal);
  EXPECT_NEAR(covered, M_PI, 1e-3);
  // Tiny panoramas give no strips rather than a division by zero.
  StripLayout tiny;
  EXPECT_FALSE(stripLayout(0, 0, tiny));
  ASSERT_TRUE(stripLayout(10, 5, tiny));
  EXPECT_GE(tiny.count, 1);
  EXPECT_GE(tiny.width, 1);
}

}  // namespace
