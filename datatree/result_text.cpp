#include "datatree/result_text.h"

namespace xnode {

const char* setResultText(std::string text) {
  static std::string shared;
  shared = std::move(text);
  return shared.c_str();
}

}  // namespace xnode
