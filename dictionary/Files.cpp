/*
 * Builds each data file's description from its layout, once, on first call, and defines the file
 * objects and the buffer list from the same DataFiles.h list. KindOf maps a member's C++ type to a
 * field type, field, dateField and lines40 turn members into FieldDescs placed by offsetof, and
 * key resolves a key's comma-separated component names to field indexes, so fields must be added
 * before keys. BufferOf ties a description to its program buffer by address, and both the
 * KeyedFile globals and RecordBuffers rely on it.
 */
#include "dictionary/Files.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "dictionary/Records.h"

namespace {

using rt::FieldType;

// Left undefined, so a record member whose type has no specialization below stops compilation in
// field<T>.
template <class T>
struct KindOf;
template <std::size_t N>
struct KindOf<rt::Str<N>> {
  static constexpr FieldType type = FieldType::String;
};
template <>
struct KindOf<std::int16_t> {
  static constexpr FieldType type = FieldType::Short;
};
template <>
struct KindOf<std::int32_t> {
  static constexpr FieldType type = FieldType::Long;
};
template <>
struct KindOf<std::uint8_t> {
  static constexpr FieldType type = FieldType::Byte;
};
template <>
struct KindOf<double> {
  static constexpr FieldType type = FieldType::Real;
};
template <>
struct KindOf<rt::Decimal> {
  static constexpr FieldType type = FieldType::Decimal;
};

// Example: a 4-byte LONG at offset 8 in a file with prefix DOM gives the name DOM:member, type
// Long, offset 8 and size 4; only Decimal fields get 2 in the last member, every other type 0.
template <class T>
rt::FieldDesc field(const std::string& prefix, const char* name, std::size_t offset) {
  const FieldType t = KindOf<T>::type;
  return rt::FieldDesc{prefix + ":" + name, t, static_cast<std::uint32_t>(offset),
                       static_cast<std::uint32_t>(sizeof(T)),
                       static_cast<std::uint8_t>(t == FieldType::Decimal ? 2 : 0)};
}

// A DATE is a LONG on disk; only the description tells them apart.
template <class T>
rt::FieldDesc dateField(const std::string& prefix, const char* name, std::size_t offset) {
  static_assert(std::is_same_v<T, std::int32_t>, "a DATE is a 4-byte day number");
  rt::FieldDesc f = field<T>(prefix, name, offset);
  f.type = FieldType::Date;
  return f;
}

// R is the record type in scope where the layout is expanded; offsetof into the packed record
// gives the on-disk position.
#define F(M) d.fields.push_back(field<decltype(R::M)>(d.prefix, #M, offsetof(R, M)));
#define D(M) d.fields.push_back(dateField<decltype(R::M)>(d.prefix, #M, offsetof(R, M)));
#define TW_FIELD(kind, name, size) TW_FIELD_##kind(name)
#define TW_FIELD_STRING(name) F(name)
#define TW_FIELD_DATE(name) D(name)
#define TW_FIELD_LONG(name) F(name)
#define TW_FIELD_SHORT(name) F(name)
#define TW_FIELD_BYTE(name) F(name)
#define TW_FIELD_REAL(name) F(name)
#define TW_FIELD_DECIMAL(name) F(name)
// The block is described from the offset of its first member, name1; the other thirty-nine follow
// with no gap because the records are packed.
#define TW_FIELD_LINES40(name) lines40(d, #name, offsetof(R, name##1));
#define TW_KEY(name, description, unique, autoNumber, ...) \
  key(d, name, description, #__VA_ARGS__, unique, autoNumber);

// Forty STRING(200) lines numbered 1 to 40, back to back from the first.
void lines40(rt::FileDesc& d, const char* stem, std::size_t first) {
  for (int n = 1; n <= 40; ++n)
    d.fields.push_back(rt::FieldDesc{d.prefix + ":" + stem + std::to_string(n), FieldType::String,
                                     static_cast<std::uint32_t>(first + 200 * (n - 1)), 200});
}

// Values for the unique argument of the layout's key rows; DUPS makes the key allow duplicates
// (duplicates = !unique).
constexpr bool UNIQUE = true, DUPS = false;

// components: the fields' names as the layout lists them, separated by commas.
void key(rt::FileDesc& d, const char* name, const char* description, std::string_view components,
         bool unique, int autoNumber) {
  rt::KeyDesc k;
  k.name = name;
  k.description = description;
  // Splits on commas: the last piece has no comma, so find gives npos, min clamps it to the size,
  // and remove_prefix empties the view to end the loop; leading spaces left by the stringized
  // arguments are trimmed.
  while (!components.empty()) {
    const std::size_t comma = std::min(components.find(','), components.size());
    std::string_view c = components.substr(0, comma);
    components.remove_prefix(std::min(comma + 1, components.size()));
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
    const std::string field = d.prefix + ":" + std::string(c);
    const int i = d.fieldIndex(field);
    // A component must name a field that is already pushed; a misspelling throws on the first call
    // of that description, not at compile time.
    if (i < 0) throw std::logic_error("key component not in layout: " + field);
    k.components.push_back(i);
  }
  k.duplicates = !unique;
  k.autoNumber = autoNumber;
  d.keys.push_back(std::move(k));
}

rt::FileDesc start(const char* label, const char* prefix, const char* diskName,
                   std::size_t recordSize) {
  rt::FileDesc d;
  d.label = label;
  d.prefix = prefix;
  d.diskName = diskName;
  d.recordSize = static_cast<std::uint32_t>(recordSize);
  return d;
}

}  // namespace

// Each description made once, from its layout.
#define TW_MEMO_DESC(name) \
  d.memos.push_back(rt::MemoDesc{d.prefix + ":" #name, static_cast<std::uint32_t>(sizeof(Memo))});
// Each description lives in a function-local static built on first call, so the KeyedFile globals
// can call NameDesc during their own construction whatever the order of static initialization;
// inside, fields come first, then keys, then the memo.
#define TW_KEYED_DESC(Name, file, BUF, LAYOUT, diskName, made)  \
  const rt::FileDesc& Name##Desc() {                            \
    static const rt::FileDesc d = [] {                          \
      using R = Name##Record;                                   \
      rt::FileDesc d = start(#file, #BUF, diskName, sizeof(R)); \
      TW_##LAYOUT##_FIELDS(TW_FIELD) TW_##LAYOUT##_KEYS(TW_KEY) \
          TW_##LAYOUT##_MEMO(TW_MEMO_DESC) return d;            \
    }();                                                        \
    return d;                                                   \
  }
// Line files have no disk name and use their own name as both label and prefix.
#define TW_LINE_DESC(Name, made)                           \
  const rt::FileDesc& Name##Desc() {                       \
    static const rt::FileDesc d = [] {                     \
      using R = Name##Record;                              \
      rt::FileDesc d = start(#Name, #Name, "", sizeof(R)); \
      TW_LINEFILE_FIELDS(TW_FIELD) return d;               \
    }();                                                   \
    return d;                                              \
  }
TW_DATA_FILES(TW_KEYED_DESC, TW_LINE_DESC)
#undef TW_KEYED_DESC
#undef TW_LINE_DESC
#undef TW_MEMO_DESC
#undef TW_FIELD
#undef TW_KEY
#undef F
#undef D

const std::vector<const rt::FileDesc*>& AllFileDescs() {
#define TW_DESC_OF(Name, ...) &Name##Desc(),
  static const std::vector<const rt::FileDesc*> all = {TW_DATA_FILES(TW_DESC_OF, TW_DESC_OF)};
#undef TW_DESC_OF
  return all;
}

namespace {
// The memo buffer of a program buffer, or nullptr for a file without a memo.
#define TW_MEMO_DATA(name) memo = buffer.name.data;
// Only a layout with a memo assigns memo; for the others the memo macro expands to nothing, the
// function returns nullptr and the parameter goes unused.
#define TW_MEMO_OF(Name, file, BUF, LAYOUT, ...)        \
  char* memoOf([[maybe_unused]] Name##Buffer& buffer) { \
    char* memo = nullptr;                               \
    TW_##LAYOUT##_MEMO(TW_MEMO_DATA) return memo;       \
  }
TW_DATA_FILES(TW_MEMO_OF, TW_NONE)
#undef TW_MEMO_OF
#undef TW_MEMO_DATA
}  // namespace

// Matches by address against the objects NameDesc returns, so any other description, even an equal
// copy, gets {nullptr, nullptr}.
BufferRef BufferOf(const rt::FileDesc& desc) {
#define TW_KEYED_BUFFER(Name, file, BUF, ...) \
  if (&desc == &Name##Desc()) return {static_cast<Name##Record*>(&BUF), memoOf(BUF)};
#define TW_LINE_BUFFER(Name, made) \
  if (&desc == &Name##Desc()) return {static_cast<Name##Record*>(&Name), nullptr};
  TW_DATA_FILES(TW_KEYED_BUFFER, TW_LINE_BUFFER)
#undef TW_KEYED_BUFFER
#undef TW_LINE_BUFFER
  return {nullptr, nullptr};
}

namespace {
std::vector<char*> memosOf(const rt::FileDesc& d) {
  char* m = BufferOf(d).memo;
  return m ? std::vector<char*>{m} : std::vector<char*>{};
}
}  // namespace

// Each keyed file is a global built from its description, its buffer's record part and zero or one
// memo buffer.
#define TW_KEYED_FILE(Name, file, ...) \
  rt::KeyedFile file(Name##Desc(), BufferOf(Name##Desc()).record, memosOf(Name##Desc()));
// A line file is its own record, so LineFile reads into the LINE member of that same object.
#define TW_LINE_FILE(Name, made)                                             \
  Name##File::Name##File() : rt::LineFile(#Name, LINE.data, sizeof(LINE)) {} \
  Name##File Name;
TW_DATA_FILES(TW_KEYED_FILE, TW_LINE_FILE)
#undef TW_KEYED_FILE
#undef TW_LINE_FILE

namespace {
// The file's per-thread state as a plain span, so it can be copied alongside the buffers.
BufferSpan held(const rt::KeyedFile& file) {
  const std::span<char> s = file.perThreadState();
  return {s.data(), s.size()};
}
}  // namespace

// Order: each keyed buffer (record plus memo) and each line record in DataFiles.h order, then each
// keyed file's per-thread state in that same order.
std::vector<BufferSpan> RecordBuffers() {
#define TW_KEYED_SPAN(Name, file, BUF, ...) {&BUF, sizeof BUF},
#define TW_LINE_SPAN(Name, made) {static_cast<Name##Record*>(&Name), sizeof(Name##Record)},
#define TW_HELD(Name, file, ...) held(file),
  return {TW_DATA_FILES(TW_KEYED_SPAN, TW_LINE_SPAN) TW_DATA_FILES(TW_HELD, TW_NONE)};
#undef TW_KEYED_SPAN
#undef TW_LINE_SPAN
#undef TW_HELD
}
