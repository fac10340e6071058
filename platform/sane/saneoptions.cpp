#include "platform/sane/saneoptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lv::sane {
namespace {

bool isActive(const SANE_Option_Descriptor* d) { return d && SANE_OPTION_IS_ACTIVE(d->cap); }

double toNumber(const SANE_Option_Descriptor* d, SANE_Word word) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

SANE_Word fromNumber(const SANE_Option_Descriptor* d, double value) {
  return d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
}

bool isNumeric(const SANE_Option_Descriptor* d) { return d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED; }

}  // namespace

const SANE_Option_Descriptor* SaneOptions::descriptor(int index) const {
  return api_.getOptionDescriptor(device_, index);
}

int SaneOptions::find(const std::string& name) const {
  SANE_Int count = 0;
  if (api_.controlOption(device_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  for (int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = descriptor(i);
    if (isActive(d) && d->name && name == d->name) return i;
  }
  return -1;
}

std::vector<std::string> SaneOptions::choices(const std::string& name) const {
  std::vector<std::string> out;
  int index = find(name);
  if (index < 0) return out;
  const SANE_Option_Descriptor* d = descriptor(index);
  if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return out;
  for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) out.emplace_back(*s);
  return out;
}

std::vector<double> SaneOptions::numbers(const std::string& name, bool* isRange) const {
  std::vector<double> out;
  if (isRange) *isRange = false;
  int index = find(name);
  if (index < 0) return out;
  const SANE_Option_Descriptor* d = descriptor(index);
  if (!isNumeric(d)) return out;
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) out.push_back(toNumber(d, d->constraint.word_list[i]));
  } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    out = {toNumber(d, d->constraint.range->min), toNumber(d, d->constraint.range->max),
           toNumber(d, d->constraint.range->quant)};
    if (isRange) *isRange = true;
  }
  return out;
}

std::string SaneOptions::text(const std::string& name) const {
  int index = find(name);
  if (index < 0) return "";
  const SANE_Option_Descriptor* d = descriptor(index);
  if (d->type != SANE_TYPE_STRING || d->size <= 0) return "";
  std::string value(static_cast<size_t>(d->size), '\0');
  if (api_.controlOption(device_, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD) return "";
  value.resize(strnlen(value.data(), value.size()));
  return value;
}

double SaneOptions::number(const std::string& name) const {
  int index = find(name);
  if (index < 0) return 0;
  const SANE_Option_Descriptor* d = descriptor(index);
  // Only single values: an array option would need more room than one word.
  if (!isNumeric(d) || d->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return 0;
  SANE_Word word = 0;
  if (api_.controlOption(device_, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD) return 0;
  return toNumber(d, word);
}

bool SaneOptions::setNumber(const std::string& name, double value) {
  int index = find(name);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = descriptor(index);
  if (!isNumeric(d) || d->size != static_cast<SANE_Int>(sizeof(SANE_Word)) || !SANE_OPTION_IS_SETTABLE(d->cap))
    return false;
  SANE_Word word = fromNumber(d, value);
  return api_.controlOption(device_, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

bool SaneOptions::set(const std::string& name, const std::string& value) {
  int index = find(name);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = descriptor(index);
  if (!SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  switch (d->type) {
    case SANE_TYPE_BOOL: {
      SANE_Word word = (value == "yes" || value == "1" || value == "true") ? SANE_TRUE : SANE_FALSE;
      return api_.controlOption(device_, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      char* end = nullptr;
      double number = std::strtod(value.c_str(), &end);
      return end != value.c_str() && setNumber(name, number);
    }
    case SANE_TYPE_STRING: {
      if (d->size <= 0 || value.size() >= static_cast<size_t>(d->size)) return false;
      std::string buffer(value);
      buffer.resize(static_cast<size_t>(d->size), '\0');
      return api_.controlOption(device_, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_BUTTON:
      return api_.controlOption(device_, index, SANE_ACTION_SET_VALUE, nullptr, nullptr) == SANE_STATUS_GOOD;
    default:
      return false;
  }
}

}  // namespace lv::sane
