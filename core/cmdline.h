#pragma once
// The program's command line: flags begin with "-", or with "/" when a plain word
// follows (an absolute path is not a flag), and are compared in lower case; a flag that is not one of the switches waits for the next parameter as its
// value; the last plain parameter is the file. An output path together with a file
// means batch mode. A batch job takes one image set, so a command line that names more
// than one (a wildcard the shell expanded) is refused, not cut to its last file.
#include <cstdint>
#include <string>
#include <vector>

class CommandLineInfo {
 public:
  // Feeds one parameter as it stands on the command line (with its "/" or "-").
  void parseParam(const std::string& parameter);
  // Feeds every parameter in order (argv[0] is not a parameter).
  void parse(const std::vector<std::string>& parameters);

  bool isBatch() const { return !outputPath.empty() && !file.empty(); }
  // Batch mode with more than one plain parameter: the text that refuses it, else "".
  std::string severalInputsRefusal() const;

  int32_t paste = 0;
  int32_t play = 0;
  int32_t unregister = 0;
  int32_t html = 0;
  int32_t panel = 0;
  int32_t reverse = 0;
  int32_t rotation = 0;  // degrees, 0 to 359
  int32_t group = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::string pendingOption;  // the last flag word still waiting for its value
  std::string outputPath;
  std::string file;
  int32_t fileCount = 0;  // plain parameters seen; only the last one is the file

 private:
  // Returns true when the pending option consumed the parameter.
  bool fillPendingOption(const std::string& parameter);
  void takeParameter(const std::string& parameter);
};

// The leading decimal integer of text as the C library's atoi reads it (blanks and a
// sign first), clamped to the int32 range instead of overflowing; 0 without digits.
int32_t leadingInteger(const std::string& text);
