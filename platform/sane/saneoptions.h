#pragma once
// The options of an open SANE device, by name: what the scan dialog offers (mode,
// resolution, source) and what tests set (depth, test picture, simulated statuses).
#include <string>
#include <vector>

#include "platform/sane/saneapi.h"

namespace lv::sane {

class SaneOptions {
 public:
  SaneOptions(const SaneApi& api, SANE_Handle device) : api_(api), device_(device) {}

  // Index of the active option with that name, -1 when there is none.
  int find(const std::string& name) const;
  // The values a string option allows (empty for another kind of constraint).
  std::vector<std::string> choices(const std::string& name) const;
  // The values a numeric option allows: a word list, or the range's minimum, maximum
  // and step as three values (marked by isRange).
  std::vector<double> numbers(const std::string& name, bool* isRange) const;
  std::string text(const std::string& name) const;
  double number(const std::string& name) const;  // int or fixed; 0 when unknown
  // Sets an option from text: a string option takes it as it is, a numeric one reads
  // a number, a boolean one "yes"/"no" (or 1/0). False when refused.
  bool set(const std::string& name, const std::string& value);
  bool setNumber(const std::string& name, double value);

 private:
  const SANE_Option_Descriptor* descriptor(int index) const;

  const SaneApi& api_;
  SANE_Handle device_;
};

}  // namespace lv::sane
