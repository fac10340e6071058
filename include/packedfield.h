#pragma once
// Accessors for fields of packed little-endian records. A packed member may sit at any
// byte offset, so taking a reference to it (or its address as a typed pointer) is
// undefined on strict-alignment targets and refused by -Werror=address-of-packed-member.
// Every field is therefore copied in and out with memcpy at its offset in the record.
//
// Inside a packed record type:
//   LV_FIELD(parent, SetParent, parent_)        -> uint16_t parent() const; void SetParent(uint16_t)
//   LV_ARRAY_FIELD(vertex, SetVertex, vertex_)   -> element i of a fixed array member
//   LV_TEXT(name, SetName, name_)                -> NUL-terminated text inside its width
//   LV_TEXT_FILL(mapName, SetMapName, mapName_)  -> strncpy-style text that may fill its width
//   LV_TYPED_FIELD(CVector, pivot, SetPivot, pivot_) -> a CVector kept in 12 raw bytes
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace lv::packed {

template <class T>
T load(const void* record, size_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(static_cast<void*>(&value), static_cast<const unsigned char*>(record) + offset, sizeof(T));
  return value;
}

template <class T>
void store(void* record, size_t offset, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(static_cast<unsigned char*>(record) + offset, static_cast<const void*>(&value), sizeof(T));
}

// Text of a fixed-width field: up to the first NUL or the whole width.
inline std::string loadText(const void* record, size_t offset, size_t width) {
  const char* text = static_cast<const char*>(record) + offset;
  return std::string(text, strnlen(text, width));
}

// Stores text so that it always stays terminated: at most width - 1 bytes are kept.
inline void storeText(void* record, size_t offset, size_t width, std::string_view text) {
  char* field = static_cast<char*>(record) + offset;
  size_t length = text.size() < width ? text.size() : width - 1;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), length);
}

// Stores text with strncpy semantics: it fills the whole width, unterminated, when it is
// that long (the map name and extension fields of a material are read this way).
inline void storeTextFill(void* record, size_t offset, size_t width, std::string_view text) {
  char* field = static_cast<char*>(record) + offset;
  size_t length = text.size() < width ? text.size() : width;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), length);
}

}  // namespace lv::packed

#define LV_SELF_OFFSET(member) offsetof(std::remove_cvref_t<decltype(*this)>, member)

#define LV_FIELD(Getter, Setter, member)                                                     \
  std::remove_cvref_t<decltype(member)> Getter() const {                                     \
    return ::lv::packed::load<std::remove_cvref_t<decltype(member)>>(this, LV_SELF_OFFSET(member)); \
  }                                                                                          \
  void Setter(const std::remove_cvref_t<decltype(member)>& value) {                          \
    ::lv::packed::store(this, LV_SELF_OFFSET(member), value);                                \
  }

#define LV_ARRAY_FIELD(Getter, Setter, member)                                               \
  std::remove_extent_t<decltype(member)> Getter(size_t i) const {                            \
    using Element = std::remove_extent_t<decltype(member)>;                                  \
    return ::lv::packed::load<Element>(this, LV_SELF_OFFSET(member) + i * sizeof(Element));  \
  }                                                                                          \
  void Setter(size_t i, const std::remove_extent_t<decltype(member)>& value) {               \
    using Element = std::remove_extent_t<decltype(member)>;                                  \
    ::lv::packed::store(this, LV_SELF_OFFSET(member) + i * sizeof(Element), value);          \
  }

#define LV_TEXT(Getter, Setter, member)                                                      \
  std::string Getter() const {                                                               \
    return ::lv::packed::loadText(this, LV_SELF_OFFSET(member), sizeof(member));             \
  }                                                                                          \
  void Setter(std::string_view text) {                                                       \
    ::lv::packed::storeText(this, LV_SELF_OFFSET(member), sizeof(member), text);             \
  }

#define LV_TEXT_FILL(Getter, Setter, member)                                                 \
  std::string Getter() const {                                                               \
    return ::lv::packed::loadText(this, LV_SELF_OFFSET(member), sizeof(member));             \
  }                                                                                          \
  void Setter(std::string_view text) {                                                       \
    ::lv::packed::storeTextFill(this, LV_SELF_OFFSET(member), sizeof(member), text);         \
  }

// A field of type Type stored as sizeof(Type) raw bytes (for types with alignment or
// constructors of their own, which must not be members of a packed record).
#define LV_TYPED_FIELD(Type, Getter, Setter, member)                                         \
  static_assert(sizeof(member) == sizeof(Type));                                             \
  Type Getter() const { return ::lv::packed::load<Type>(this, LV_SELF_OFFSET(member)); }     \
  void Setter(const Type& value) { ::lv::packed::store(this, LV_SELF_OFFSET(member), value); }
