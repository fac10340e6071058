#pragma once
// IScene, the stream "DATA": the scene side of one 3D port. It hands the geometry,
// lights and materials of a scene table to the render engine for the port's render
// group, renders one frame of the port on request (a pass per port definition, each
// with its camera and hidden nodes), advances the frame and the scene's track, and
// answers the "DATA" messages that change the bound table in place.
#include <cstdint>
#include <string>
#include <vector>

#include "core/errorstatus.h"
#include "scene/vecmath.h"
#include "stream.h"

class CDskTbl;
class CTrack;
class IRender;
class IRender2;
class MaterialFrameCache;
class SceneTables;

// The last failure of a scene stream (every failing operation sets it).
extern ErrorStatus sceneError;
// The one track of the current scene, registered as "TRACK" (null before the first Init).
extern CTrack* sceneTrack;
// The main frame's play state: 0 stopped, 1 forward, -1 backward.
extern int playState;

class IScene : public QXRStream {
 public:
  // Registers the object on bus as "DATA" with an empty type, so the bus owns it; when
  // that fails the box "Invalid QXR!" is shown and the object stays unregistered.
  explicit IScene(QXRManager& bus);
  ~IScene() override;
  IScene(const IScene&) = delete;
  IScene& operator=(const IScene&) = delete;

  // The stream operations.
  int init(char*, int) override { return 0; }
  int close() override;
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override;
  int handleCycle() override { return 0; }

  // Binds the stream to a table (null keeps the bound one), a group and an engine.
  ErrorStatus Init(CDskTbl* table, int group, IRender* engine, IRender2* engine2);
  ErrorStatus Fini();
  // Releases geometry, lights and materials in the bound engine and drops the engine,
  // keeping the table, so that the next Init (with a null table) binds it again.
  void ReleaseEngine();
  ErrorStatus InitGeometry();
  ErrorStatus FiniGeometry();
  ErrorStatus InitRenderData();
  ErrorStatus FiniRenderData();
  // The engine is set, geometry and render data are initialised and the table is usable.
  int IsValid() const;
  // One frame of the port.
  ErrorStatus Render();

  // Three floats of the delivered payload; 0 (vector unchanged) when the first is missing.
  int ReadVector(CVector& vector);

  bool registered() const { return registered_; }
  int faceCount() const { return faceCount_; }
  int group() const { return group_; }
  const matrix& frameMatrix() const { return frameMatrix_; }
  CDskTbl* table() const { return table_; }
  IRender* engine() const { return engine_; }
  const std::string& name() const { return name_; }
  // The material caches (one per material once a MATERIAL message found its material).
  const std::vector<MaterialFrameCache>& materialCaches() const { return caches_; }

 private:
  friend class SceneRenderPass;
  friend class SceneMessages;

  ErrorStatus Fail(int32_t code, const std::string& text);
  ErrorStatus EngineFail(int32_t code, const char* step);

  int geometry_ = 0;
  int renderData_ = 0;
  int faceCount_ = 0;
  int group_ = -1;
  matrix frameMatrix_;
  CDskTbl* table_ = nullptr;
  IRender* engine_ = nullptr;
  IRender2* engine2_ = nullptr;
  std::vector<MaterialFrameCache> caches_;
  std::string name_ = "DATA";
  bool registered_ = false;
};

// A table is usable when it is set, has its descriptor array and a directory.
bool usableTable(const CDskTbl* table);
