#pragma once
// Token scanning of the text format: statements "key = value", keys with a block in
// braces, "//" and "/*" comments, quoted strings, and numbers that are stored back as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xnode {

enum class CharClass : uint8_t { End, Blank, Separator, Punctuation, Sign, Digit, Name };
CharClass classOf(char c);

// Numbers exist only in value context; a ":" ending a key only in key context.
enum class ScanContext { Key, Value };

enum class TokenKind { End, Separator, Punctuation, Colon, Text, Integer, Decimal };

class XNodeLexer {
 public:
  explicit XNodeLexer(std::string text);

  TokenKind scan(ScanContext context);

  TokenKind kind() const { return kind_; }
  char punctuation() const { return punct_; }  // for Punctuation and Separator (";")
  const std::string& text() const { return text_; }  // for Text
  int32_t integer() const { return integer_; }
  double decimal() const { return decimal_; }

  // The token as a value: the text, an integer with "%d", a decimal with "%g", else "".
  std::string valueText() const;

  // The parse's opening: skips the leading blanks and one comment.
  void skipOpening();
  // True when the text at the read position is a lone first word (not followed by
  // "=", "(" or "{"), which a parse takes as its node's own value.
  bool atBareFirstWord() const;
  // True when the read position, after blanks, is the end of the text.
  bool atEnd() const;

  std::size_t position() const { return pos_; }
  std::size_t positionAfterBlanks() const;

 private:
  char at(std::size_t i) const { return i < source_.size() ? source_[i] : '\0'; }
  bool startsComment(std::size_t i) const;
  void skipComment();
  void skipBlanksAndComments(bool lineFeedIsBlank);
  void skipBlanks();
  TokenKind punctuationToken(char c);
  bool scanNumber();
  TokenKind scanString(ScanContext context, char quote);
  TokenKind scanName(ScanContext context);
  TokenKind setText(std::string text);

  std::string source_;
  std::size_t pos_ = 0;
  char pending_ = 0;
  TokenKind kind_ = TokenKind::End;
  char punct_ = 0;
  std::string text_;
  int32_t integer_ = 0;
  double decimal_ = 0;
};

}  // namespace xnode
