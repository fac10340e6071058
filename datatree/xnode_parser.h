#pragma once
// Reading the text format into a node.
#include <string>
#include <vector>

#include "datatree/ixnode.h"
#include "datatree/xnode_lexer.h"

namespace xnode {

class XNodeParser {
 public:
  XNodeParser(IXNode& root, const char* text);
  void run();

 private:
  // Scans a token and does its brace work: "{" opens the current key's block,
  // "}" closes the innermost open block (an unmatched one is ignored).
  TokenKind next(ScanContext context);
  IXNode* keyNode();
  void statement();

  XNodeLexer lexer_;
  IXNode* root_;
  IXNode* current_;
  std::string key_;
  std::vector<IXNode*> stack_;
};

}  // namespace xnode
