#include "bus.h"

MessagePath::MessagePath(int capacity)
    : components_(new std::string[capacity > 0 ? capacity : 1]), capacity_(capacity > 0 ? capacity : 1) {}

MessagePath::~MessagePath() { delete[] components_; }

int MessagePath::resolveIndex(int index, int mode) { return absoluteIndex(index, mode); }

int MessagePath::absoluteIndex(int index, int mode) const {
  int absolute;
  switch (mode) {
    case 0: absolute = index + position_; break;
    case 1: absolute = index; break;
    case 2: absolute = count_ - index - 1; break;
    case 3: absolute = index < 0 ? 0 : index; break;
    default: return -1;
  }
  return absolute >= 0 && absolute < count_ ? absolute : -1;
}

const char* MessagePath::getComponent(int index, int mode) {
  // Every stream asks for its name on every message: no second virtual call here.
  int absolute = absoluteIndex(index, mode);
  if (absolute < 0) return "";
  if (mode != 3) return components_[absolute].c_str();
  joined_.clear();
  for (int i = absolute; i < count_; ++i) {
    if (i > absolute) joined_ += '.';
    joined_ += components_[i];
  }
  return joined_.c_str();
}

// Leading ':' and '.' act in the order they stand; the rest is appended piece by
// piece, so pieces before an error stay (a malformed path is delivered with them).
int MessagePath::parse(const char* path) {
  const char* p = path ? path : "";
  for (; *p == ':' || *p == '.'; ++p) {
    if (*p == ':')
      count_ = 0;
    else if (count_ > 0)
      --count_;
  }
  position_ = count_;
  if (*p == '\0') return 0;
  for (;;) {
    const char* dot = p;
    while (*dot != '\0' && *dot != '.') ++dot;
    if (count_ >= capacity_) return static_cast<int>(BUS_NO_ROOM);
    if (dot == p) return static_cast<int>(BUS_EMPTY_COMPONENT);
    components_[count_++].assign(p, static_cast<size_t>(dot - p));
    if (*dot == '\0') return 0;
    p = dot + 1;
  }
}

void MessagePath::pop(int n) {
  if (n < 1 || n > count_)
    count_ = 0;
  else
    count_ -= n;
  if (position_ > count_) position_ = count_;
}
