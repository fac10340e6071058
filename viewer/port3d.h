#pragma once
// C3DPort: a port that shows a scene through its scene stream (IScene) and feeds its
// navigation controller (IFlyController) the mouse and the keys. Init binds the port's
// render group to the scene table: one viewport per port definition, the whole port
// first.
#include "viewer/port.h"

class IScene;
class IFlyController;

class C3DPort : public CPort {
 public:
  C3DPort() = default;
  ~C3DPort() override;

  ErrorStatus Init(CDskTbl* table) override;
  // The scene's frame; after a lost surface the engine is restored and the scene drawn
  // once more. A failure reads "Render Scene failed" and its text.
  ErrorStatus Render() override;
  void Fini() override;
  // A change of engine first releases the scene's geometry, lights and materials and the
  // port's viewports in the engine it leaves: the scene stream keeps its own engine
  // pointer, and the engine is destroyed once every port has dropped it.
  void SetRender(IRender* engine, IRender2* engine2) override;
  int IsValid() override;
  void Info(std::string& text) override;
  int NeedsRedraw() override;

  void OnLButtonDown() override;
  void OnLButtonUp() override;
  void OnRButtonDown() override;
  void OnRButtonUp() override;
  void OnMouseMove() override;
  void OnMouseWheel(int delta) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnLButtonDblClk() override;

  // The scene stream (a bus stream the bus owns; Fini removes it from the bus).
  void SetScene(IScene* scene) { scene_ = scene; }
  IScene* scene() const { return scene_; }
  // The navigation controller (a bus stream the bus owns; Fini removes it from the bus).
  void SetController(IFlyController* controller) { controller_ = controller; }
  IFlyController* controller() const { return controller_; }

  // The order the next double click gives (100, then one more at each double click).
  static int NextRaiseOrder();

 private:
  // Releases what the scene and the port's viewports hold in the bound engine.
  void ReleaseEngineData();

  IScene* scene_ = nullptr;
  IFlyController* controller_ = nullptr;
};
