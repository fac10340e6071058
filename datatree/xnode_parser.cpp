#include "datatree/xnode_parser.h"

#include "datatree/xnode_path.h"

namespace xnode {

XNodeParser::XNodeParser(IXNode& root, const char* text) : lexer_(text), root_(&root), current_(&root) {}

// Keys are created and assigned by their exact names: with the substring rule of the
// program's lookups, "Save As = Y" after "Save = X" would overwrite "Save".
IXNode* XNodeParser::keyNode() { return lookupPath(current_, key_, ChildMatch::Exact); }

TokenKind XNodeParser::next(ScanContext context) {
  TokenKind kind = lexer_.scan(context);
  if (kind != TokenKind::Punctuation) return kind;
  if (lexer_.punctuation() == '{') {
    stack_.push_back(current_);
    current_ = keyNode();
  } else if (lexer_.punctuation() == '}' && !stack_.empty()) {
    current_ = stack_.back();
    stack_.pop_back();
  }
  return kind;
}

void XNodeParser::run() {
  lexer_.skipOpening();
  // A lone first word is the node's own value ("hello").
  if (lexer_.atBareFirstWord()) {
    next(ScanContext::Value);
    root_->value = lexer_.kind() == TokenKind::Text ? lexer_.text() : std::string();
  }
  for (;;) {
    TokenKind kind = next(ScanContext::Key);
    if (kind == TokenKind::End) break;
    if (kind == TokenKind::Text) statement();
  }
}

// One statement after its key: "key = value", "key {", or a bare key (or "key:"),
// which moves the statements that follow under it until the enclosing "}".
void XNodeParser::statement() {
  key_ = lexer_.text();
  if (!key_.empty() && key_[0] == ':') {
    current_ = root_;
    key_.erase(0, 1);
  }
  TokenKind kind = next(ScanContext::Value);
  if (kind == TokenKind::Punctuation && lexer_.punctuation() == '=') {
    kind = next(ScanContext::Value);
    if (kind == TokenKind::Punctuation && lexer_.punctuation() == '{') return;
    keyNode()->value = lexer_.valueText();
    return;
  }
  if (kind == TokenKind::Punctuation && lexer_.punctuation() == '{') return;
  current_ = keyNode();
  key_.clear();
}

}  // namespace xnode
