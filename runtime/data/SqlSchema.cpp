// A record layout as a table: its columns, indexes and rows, and the values keys compare.
#include <strings.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/data/SqlCore.h"
#include "runtime/text/FixedString.h"
#include "runtime/text/Unaligned.h"

namespace rt::sql {

// Only String fields count as text. Memos are stored as text columns, but they are not fields and
// never reach this test.
bool isText(FieldType t) {
  return t == FieldType::String;
}

namespace {

// Drops everything up to and including the first colon. "P:Name" gives "Name", "P:Q:R" gives
// "Q:R", and a name without a colon is kept whole.
std::string bareName(std::string_view name) {
  auto colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// Every column is NOT NULL with a blank or zero default. Byte, Short and every other non-text,
// non-Real type share the one INTEGER column type.
const char* sqlType(FieldType t) {
  switch (t) {
    case FieldType::String:
      return "TEXT NOT NULL DEFAULT ''";
    case FieldType::Real:
      return "REAL NOT NULL DEFAULT 0";
    default:
      return "INTEGER NOT NULL DEFAULT 0";
  }
}

// Folds only the ASCII letters a-z, as SQLite's built-in upper() does, so values computed here
// match the upper(...) index terms. Other bytes, including those of multibyte UTF-8 characters,
// pass through unchanged.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Saturates instead of wrapping: 300 into uint8_t gives 255, -5 gives 0, and 40000 into int16_t
// gives 32767.
template <typename T>
T clampTo(std::int64_t v) {
  return static_cast<T>(
      std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Widens a stored integer to 64 bits. A Byte reads as unsigned 0..255 and a Short as signed.
std::int64_t intField(const FieldDesc& f, const char* record) {
  const char* p = record + f.offset;
  switch (f.type) {
    case FieldType::Byte:
      return loadUnaligned<std::uint8_t>(p);
    case FieldType::Short:
      return loadUnaligned<std::int16_t>(p);
    default:  // Date, Time, Long, Decimal: four bytes
      return loadUnaligned<std::int32_t>(p);
  }
}

// A column value too large for the field is saturated by clampTo, so reading a row back never
// wraps a number.
void setIntField(const FieldDesc& f, char* record, std::int64_t v) {
  char* p = record + f.offset;
  switch (f.type) {
    case FieldType::Byte:
      storeUnaligned(p, clampTo<std::uint8_t>(v));
      break;
    case FieldType::Short:
      storeUnaligned(p, clampTo<std::int16_t>(v));
      break;
    default:
      storeUnaligned(p, clampTo<std::int32_t>(v));
      break;
  }
}

}  // namespace

// The table is named by the label, else the disk name, else "records".
Schema::Schema(const FileDesc& desc) {
  table = quote(!desc.label.empty()      ? desc.label
                : !desc.diskName.empty() ? desc.diskName
                                         : "records");
  std::vector<std::string> bare;
  // Column names clash without regard to case, as SQLite identifiers do, so a clash gets a
  // numbered suffix. Bare names "Name" and "NAME" become "Name" and "NAME_2", and a third "name"
  // tries "name_2", which clashes, and becomes "name_3".
  auto unique = [&](std::string name) {
    std::string candidate = name;
    for (int n = 2; std::any_of(
             bare.begin(), bare.end(),
             [&](const std::string& b) { return strcasecmp(b.c_str(), candidate.c_str()) == 0; });
         ++n)
      candidate = name + "_" + std::to_string(n);
    bare.push_back(candidate);
    return quote(candidate);
  };
  // Fields come first and memos after, so column i is field i and memo m is column fields.size() +
  // m. term, readRow and bindRow all rely on that.
  for (const auto& f : desc.fields) columns.push_back(unique(bareName(f.name)));
  for (const auto& m : desc.memos) columns.push_back(unique(bareName(m.name)));

  createTable = "CREATE TABLE " + table + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) createTable += ", ";
    // Memo columns take the text column type.
    const bool memo = i >= desc.fields.size();
    createTable +=
        columns[i] + " " + (memo ? sqlType(FieldType::String) : sqlType(desc.fields[i].type));
  }
  createTable += ")";

  // Index names are prefixed by the unquoted label or disk name, without the "records" default.
  const std::string tableBare = !desc.label.empty() ? desc.label : desc.diskName;
  // Each key's index holds only rows where at least one component is non-blank or non-zero. For a
  // key on Name and Id the condition is ("Name" <> '' OR "Id" <> 0). Rows whose key components are
  // all blank stay out of the index, so a UNIQUE key never rejects them.
  for (const auto& key : desc.keys) {
    std::string cond = "(";
    std::string terms;
    for (std::size_t c = 0; c < key.components.size(); ++c) {
      const int field = key.components[c];
      const auto& col = columns[field];
      if (c) {
        cond += " OR ";
        terms += ", ";
      }
      cond += col + (isText(desc.fields[field].type) ? " <> ''" : " <> 0");
      // Text components are indexed by upper(column), so a key orders, and checks uniqueness,
      // without regard to ASCII case.
      terms += term(desc, field);
    }
    cond += ")";
    indexNames.push_back(tableBare + "_" + bareName(key.name));
    // A key that allows duplicates gets a plain index; any other key gets a UNIQUE one.
    createIndex.push_back(std::string("CREATE ") + (key.duplicates ? "" : "UNIQUE ") + "INDEX " +
                          quote(indexNames.back()) + " ON " + table + " (" + terms + ") WHERE " +
                          cond);
    // The condition is kept word for word because SQLite uses a partial index only for a query
    // whose WHERE clause implies the index's condition.
    optCondition.push_back(cond);
  }
}

// Must yield the same text as the index expression, since SQLite matches an indexed expression
// against the query's own.
std::string Schema::term(const FileDesc& desc, int field) const {
  return isText(desc.fields[field].type) ? "upper(" + columns[field] + ")" : columns[field];
}

// The rowid comes first, so a row's fields start at column 1, which is where collect reads them
// from.
std::string Schema::selectList() const {
  std::string out = "rowid";
  for (const auto& c : columns) out += ", " + c;
  return out;
}

void readRow(sqlite3_stmt* s, int first, const FileDesc& desc, char* record,
             const std::vector<char*>& memos) {
  int col = first;
  for (const auto& f : desc.fields) {
    switch (f.type) {
      case FieldType::String: {
        // The text pointer is fetched before the byte count, because the count describes the text
        // form only after sqlite3_column_text has produced it. A NULL column reads as empty text.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        assignPadded(record + f.offset, f.size,
                     std::string_view(text ? text : "",
                                      static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
        break;
      }
      case FieldType::Real:
        storeUnaligned(record + f.offset, sqlite3_column_double(s, col));
        break;
      default:
        // Integers pass through setIntField and are saturated to the field's width.
        setIntField(f, record, sqlite3_column_int64(s, col));
        break;
    }
    ++col;
  }
  for (std::size_t m = 0; m < desc.memos.size(); ++m, ++col) {
    // A missing or null memo buffer skips its column while col still advances, so later memos stay
    // aligned with their columns.
    if (m >= memos.size() || !memos[m]) continue;
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    assignPadded(
        memos[m], desc.memos[m].size,
        std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
  }
}

// Texts are bound clipped and with SQLITE_STATIC, so the record and memo buffers must stay
// unchanged until the statement has been stepped.
void bindRow(sqlite3_stmt* s, const FileDesc& desc, const char* record,
             const std::vector<char*>& memos) {
  int param = 1;
  for (const auto& f : desc.fields) {
    switch (f.type) {
      case FieldType::String: {
        auto text = clipView(record + f.offset, f.size);
        sqlite3_bind_text(s, param, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        break;
      }
      case FieldType::Real:
        sqlite3_bind_double(s, param, loadUnaligned<double>(record + f.offset));
        break;
      default:
        sqlite3_bind_int64(s, param, intField(f, record));
        break;
    }
    ++param;
  }
  for (std::size_t m = 0; m < desc.memos.size(); ++m, ++param) {
    // A missing memo binds an empty text rather than nothing: an unbound parameter is NULL, and
    // the column is NOT NULL.
    if (m >= memos.size() || !memos[m]) {
      sqlite3_bind_text(s, param, "", 0, SQLITE_STATIC);
      continue;
    }
    auto text = clipView(memos[m], desc.memos[m].size);
    sqlite3_bind_text(s, param, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
}

// Only fields are compared, never memos, and texts are compared clipped but with case. A Real
// holding NaN never equals itself, so such records always differ.
bool sameStored(const FileDesc& desc, const char* a, const char* b) {
  for (const auto& f : desc.fields) {
    switch (f.type) {
      case FieldType::String:
        if (clipView(a + f.offset, f.size) != clipView(b + f.offset, f.size)) return false;
        break;
      case FieldType::Real:
        // By value: a zero is stored without its sign.
        if (loadUnaligned<double>(a + f.offset) != loadUnaligned<double>(b + f.offset))
          return false;
        break;
      default:
        if (intField(f, a) != intField(f, b)) return false;
        break;
    }
  }
  return true;
}

// Gives what the index holds for the field: "smith   " becomes "SMITH", and a Short of -3 becomes
// the integer -3.
SqlValue termValue(const FileDesc& desc, int field, const char* record) {
  const auto& f = desc.fields[field];
  switch (f.type) {
    case FieldType::String:
      return upperAscii(clipView(record + f.offset, f.size));
    case FieldType::Real:
      return loadUnaligned<double>(record + f.offset);
    default:
      return intField(f, record);
  }
}

// Text in a text field is upper-cased, as its index term is. A number, or text found in a numeric
// column, is returned as it stands.
SqlValue storedTerm(const FileDesc& desc, int field, const SqlValue& column) {
  const auto* text = std::get_if<std::string>(&column);
  if (text && isText(desc.fields[field].type)) return upperAscii(*text);
  return column;
}

// Uses the same blank-or-zero test as the partial-index condition. A record whose key components
// all pass this test is not in that key's index.
bool fieldBlank(const FileDesc& desc, int field, const char* record) {
  const auto& f = desc.fields[field];
  switch (f.type) {
    case FieldType::String:
      return clipView(record + f.offset, f.size).empty();
    case FieldType::Real:
      return loadUnaligned<double>(record + f.offset) == 0.0;
    default:
      return intField(f, record) == 0;
  }
}

// Unlike bindRow, text is bound with SQLITE_TRANSIENT, so SQLite takes its own copy and the value
// may go away before the step.
void bindValue(sqlite3_stmt* s, int index, const SqlValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    sqlite3_bind_int64(s, index, *i);
  } else if (auto* d = std::get_if<double>(&v)) {
    sqlite3_bind_double(s, index, *d);
  } else {
    const auto& t = std::get<std::string>(v);
    sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
}

SqlValue columnValue(sqlite3_stmt* s, int col) {
  SqlValue v;
  assignColumnValue(v, s, col);
  return v;
}

// NULL and blob columns fall into the text branch, and a NULL becomes empty text.
void assignColumnValue(SqlValue& v, sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
      v = static_cast<std::int64_t>(sqlite3_column_int64(s, col));
      break;
    case SQLITE_FLOAT:
      v = sqlite3_column_double(s, col);
      break;
    default: {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      const std::string_view t(text ? text : "",
                               static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
      // Into the string already held: its buffer is reused.
      if (auto* held = std::get_if<std::string>(&v))
        held->assign(t);
      else
        v = std::string(t);
      break;
    }
  }
}

}  // namespace rt::sql
