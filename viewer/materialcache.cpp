#include "viewer/materialcache.h"

void MaterialFrameCache::Clear() {
  paths_.clear();
  currentFrame = 0;
}

int MaterialFrameCache::Find(const std::string& path) {
  auto it = paths_.find(path);
  if (it == paths_.end()) return 0;
  currentFrame = it->second;
  return 1;
}

int MaterialFrameCache::Add(const std::string& path) {
  const int index = static_cast<int>(paths_.size());
  // A path already held takes the new index too, as a new one would.
  Assign(path, index);
  return index;
}

void MaterialFrameCache::Assign(const std::string& path, int frame) {
  paths_[path] = frame;
  currentFrame = frame;
}
