#pragma once
// MaterialFrameCache: the images a material holds as frames of one texture, by path
// (upper-cased), so that a map message of an image already held only switches frames.
#include <map>
#include <string>

class MaterialFrameCache {
 public:
  void Clear();
  // 1 when path is held; the current frame becomes its index.
  int Find(const std::string& path);
  // The path's index: a new one is the number of paths before it. It becomes current.
  int Add(const std::string& path);
  // The path's frame is the given one (an image appended behind frames the cache does not
  // name); it becomes current.
  void Assign(const std::string& path, int frame);

  int enabled = 0;
  int currentFrame = 0;
  size_t size() const { return paths_.size(); }

 private:
  std::map<std::string, int> paths_;
};
