#pragma once
// The module object on a bus over a small ring scene of its own: fixed nodes "NONE",
// "Correction" and "Camera", one node per image at a known distance, node transforms,
// the image materials and the background, and one camera. Links are made, placed and
// picked on it as on a loaded set.
#include <cmath>
#include <string>

#include "panorama/links.h"
#include "panorama/tests/modulebus.h"
#include "scene/vecmath.h"

namespace lvtest {

class LinksOnScene : public ModuleOnBus {
 protected:
  static constexpr float kRadius = 400.0f;  // the first image node's distance

  void SetUp() override {
    ModuleOnBus::SetUp();
    linkEditing() = LinkEditing();
    pano().view = 1;
    pano().viewWidth = 640;
    pano().viewHeight = 480;
    pano().referenceSide = 300.0f;
  }

  void makeRing(int images, float fov = 60.0f) {
    scene_.Create(kDskDefaultCapacity, 16);
    const uint32_t nodes = static_cast<uint32_t>(images + 3);
    defineSlotArray(scene_, kSlotNodes, nodes, sizeof(node), kDskNode);
    defineSlotArray(scene_, kSlotTransforms, nodes, sizeof(NodeTransform), kDskNodeTransform);
    for (uint32_t i = 0; i < nodes; ++i) {
      nodeAt(i).Reset();
      nodeAt(i).SetName(i < 3 ? std::string(i == 0 ? "NONE" : i == 1 ? "Correction" : "Camera")
                              : "Image 0" + std::to_string(i - 2));
      if (i + 1 < nodes) nodeAt(i).SetNextSibling(static_cast<uint16_t>(i + 1));
      transform(i).Reset();
    }
    defineSlotArray(scene_, kSlotMaterials, static_cast<uint32_t>(images + 1), sizeof(CMtl), kDskMaterial);
    for (int i = 0; i <= images; ++i) {
      material(i).Reset();
      material(i).SetName(i < images ? "Image 0" + std::to_string(i + 1) : "BGND");
    }
    material(images).SetFlags(material(images).flags() | kMtlBackground);
    defineSlotArray(scene_, kSlotCameras, 1, sizeof(camera), kDskCamera);
    cameraRecord().Reset();
    cameraRecord().SetFov(fov);
    cameraRecord().SetNode(2);
    sceneHandle_ = lvHandleCreate(&scene_, LV_HANDLE_SCENE_TABLE);
    pano().tableHandle = sceneHandle_;
    for (int i = 0; i < images; ++i) {
      PanoImage image;
      image.label = "Image 0" + std::to_string(i + 1);
      image.node = i + 3;
      transform(static_cast<uint32_t>(i + 3)).SetBasePosition(CVector(0, kRadius, 0));
      qxrMain().images.push_back(std::move(image));
    }
  }

  node& nodeAt(uint32_t i) { return scene_.SlotRecords<node>(kSlotNodes)[i]; }
  NodeTransform& transform(uint32_t i) { return scene_.SlotRecords<NodeTransform>(kSlotTransforms)[i]; }
  CMtl& material(int i) { return scene_.SlotRecords<CMtl>(kSlotMaterials)[i]; }
  camera& cameraRecord() { return scene_.SlotRecords<camera>(kSlotCameras)[0]; }
  uint32_t nodeCount() const { return scene_.SlotCount(kSlotNodes); }
  uint32_t materialCount() const { return scene_.SlotCount(kSlotMaterials); }

  // A link with an area, added by name as a "DATA.LINK" message would.
  int32_t link(const std::string& name, float pan, float tilt, float width, float height) {
    const int32_t index = findLink(qxrMain(), name);
    PanoLink& l = qxrMain().links[static_cast<size_t>(index)];
    l.area[0] = pan, l.area[1] = tilt, l.area[2] = width, l.area[3] = height;
    return index;
  }

  // ":MAIN.CONTROL.DMOV" with the rotation (dx, dy), as the navigation controller sends it.
  void dragBy(float dx, float dy) {
    bus_.writePath(":MAIN.CONTROL.DMOV");
    const float vectors[6] = {0, 0, 0, dx, dy, 0};
    bus_.writeBytes(vectors, sizeof vectors);
    deliver();
  }

  // Puts the link's centre at view-space point p, as the frame's evaluation leaves it.
  void seeLinkAt(int32_t index, const CVector& p) {
    matrix world = matrix::Identity();
    world.SetTranslation(p);
    transform(static_cast<uint32_t>(qxrMain().links[static_cast<size_t>(index)].sceneRow)).SetWorld(world);
  }
};

}  // namespace lvtest
