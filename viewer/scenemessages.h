/*
 * Splits one message path into its components and routes it by the second one to the handler for
 * nodes, the current camera, materials or the environment. The handlers read their values from the
 * scene's bus in payload order and write them into the scene's table. An object keeps references
 * to the scene and the path, so it must not outlive either.
 */
#pragma once
// The handlers behind IScene::handleMessage, one group of the "DATA" vocabulary each.
#include <string>

#include "viewer/runningaverage.h"
#include "viewer/scene.h"

class MessagePath;
struct node;
struct NodeTransform;

// The gaps between VEL messages, shared by every scene stream (network smoothing).
RunningAverage<10>& velocityGaps();

class SceneMessages {
 public:
  SceneMessages(IScene& scene, MessagePath& path);

  int Dispatch();

 private:
  int Node();
  int NodeParameter(int index, const std::string& param);
  int Current();
  int Environment();
  int Material();
  int MaterialMap(int index);
  int MaterialText(int index);
  int MaterialSave(int index);

  void SetPose(NodeTransform& xf, const std::string& param, const std::string& label);
  void MovePose(NodeTransform& xf, int index);
  void StartMotion(NodeTransform& xf, const std::string& label);
  void Velocity(NodeTransform& xf, const std::string& label);
  bool NodeRecordParameter(node& nd, const std::string& param);
  void DumpPayload(const std::string& label, const CVector& scale);
  void ResetTransforms();
  bool EngineValid() const;
  void Redraw() const;

  // Unchecked; callers test the number of components first.
  const std::string& Component(int index) const { return components_[index]; }
  std::string Last() const { return components_.empty() ? std::string() : components_.back(); }

  IScene& s_;
  MessagePath& path_;
  std::vector<std::string> components_;
};
