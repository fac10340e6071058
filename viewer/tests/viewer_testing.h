#pragma once
// The scene stream on a bus with a recording engine, over the small test scene.
#include <gtest/gtest.h>

#include "bus.h"
#include "core/config_ports.h"
#include "platform/clock.h"
#include "recordingengine.h"
#include "scene/sceneglobals.h"
#include "viewer/scene.h"
#include "viewscenefixture.h"

class SceneStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now = 1000;
    engine = RecordingEngine();
    lv::setClockForTest(&clock);
    portDefinitions().clear();
    playState = 0;
    defaultNearClip = defaultFarClip = 0.0f;
    bus = std::make_unique<QXRManager>();
    scene = new IScene(*bus);
  }
  void TearDown() override {
    bus.reset();  // deletes the scene stream and its track
    scene = nullptr;
    portDefinitions().clear();
    playState = 0;
    lv::setClockForTest(nullptr);
  }

  ErrorStatus bind() { return scene->Init(&fixture.table, 0, &engine, nullptr); }

  static uint32_t clock() { return now; }
  static inline uint32_t now = 1000;

  ViewSceneFixture fixture;
  RecordingEngine engine;
  std::unique_ptr<QXRManager> bus;
  IScene* scene = nullptr;
};
