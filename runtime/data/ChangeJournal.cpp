/*
 * Keeps, in one SQLite database per directory, the record of a change that spans several data
 * files. begin stores each file's part (row ids inserted, row ids deleted, former values of
 * updated rows) as packed blobs under a new change id, decide marks that change decided, and end,
 * finished or forget remove it again. pending and partsOf read the parts back, joined with the
 * change's decided flag, through the same helpers that packed them. packRow and bindPacked carry
 * one row's typed column values into a blob and back into statement parameters.
 */
#include "runtime/data/ChangeJournal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/data/SqlCore.h"
#include "runtime/text/Paths.h"

namespace rt::journal {

namespace {

constexpr char kName[] = "CHANGES.db";
// Longer than a data file's: the other program may be writing its own change here.
constexpr int kBusyMs = 5000;

// Writes the 8 bytes in the machine's own byte order, so a blob reads back correctly only where
// that order is the same.
void putInt(std::string& out, std::int64_t v) {
  char b[8];
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

// Returns false without moving `at` when fewer than 8 bytes remain. For example, a 12-byte blob
// yields one value, and its last 4 bytes are left unread.
bool getInt(const std::string& in, std::size_t& at, std::int64_t& v) {
  if (at + 8 > in.size()) return false;
  std::memcpy(&v, in.data() + at, 8);
  at += 8;
  return true;
}

std::string packIds(const std::vector<std::int64_t>& ids) {
  std::string out;
  out.reserve(ids.size() * 8);
  for (std::int64_t id : ids) putInt(out, id);
  return out;
}

// Stops at the first short read, so a blob whose length is not a multiple of 8 keeps only its
// whole values.
std::vector<std::int64_t> unpackIds(const std::string& in) {
  std::vector<std::int64_t> ids;
  std::size_t at = 0;
  std::int64_t v;
  while (getInt(in, at, v)) ids.push_back(v);
  return ids;
}

// Each entry is the rowid, the byte length, and then that many bytes of packed values. A rowid 7
// with a 10-byte image takes 26 bytes.
std::string packImages(const std::vector<std::pair<std::int64_t, std::string>>& images) {
  std::string out;
  for (const auto& [rowid, values] : images) {
    putInt(out, rowid);
    putInt(out, static_cast<std::int64_t>(values.size()));
    out += values;
  }
  return out;
}

// Stops at the first entry whose length is negative or runs past the end, keeping the entries
// before it.
std::vector<std::pair<std::int64_t, std::string>> unpackImages(const std::string& in) {
  std::vector<std::pair<std::int64_t, std::string>> images;
  std::size_t at = 0;
  std::int64_t rowid, size;
  while (getInt(in, at, rowid) && getInt(in, at, size) && size >= 0 &&
         at + static_cast<std::size_t>(size) <= in.size()) {
    images.emplace_back(rowid, in.substr(at, static_cast<std::size_t>(size)));
    at += static_cast<std::size_t>(size);
  }
  return images;
}

// The pointer is null for a NULL or zero-length value, and both give an empty string. The length
// is asked for after the blob, the order SQLite requires.
std::string columnBlob(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  return p ? std::string(static_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
           : std::string();
}

void bindBlob(sqlite3_stmt* s, int i, const std::string& b) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes. Callers pass temporaries such as packIds(...)
  // that are gone before the statement is stepped.
  sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  // "d/f.db" gives "d", "f.db" gives ".", and "/f.db" gives "/".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Set entries past each size are erased before the vectors shrink, so each set keeps matching its
// vector. std::min keeps a size larger than the vector from growing it.
void FilePart::truncate(const std::array<std::size_t, 3>& sizes) {
  for (std::size_t i = sizes[0]; i < inserted.size(); ++i) insertedSet.erase(inserted[i]);
  for (std::size_t i = sizes[1]; i < deleted.size(); ++i) deletedSet.erase(deleted[i]);
  for (std::size_t i = sizes[2]; i < images.size(); ++i) imagedSet.erase(images[i].first);
  inserted.resize(std::min(sizes[0], inserted.size()));
  deleted.resize(std::min(sizes[1], deleted.size()));
  images.resize(std::min(sizes[2], images.size()));
}

// Each column becomes one type byte, then 8 bytes for an integer or for a float's bits, nothing
// for NULL, or an 8-byte length and the bytes for text and blob. A row (5, NULL) packs to 10
// bytes. When the statement fails or the rowid has no row, `ok` stays false and the result is
// empty.
std::string packRow(sqlite3* db, const std::string& table, const std::string& columns,
                    std::int64_t rowid, bool& ok) {
  sql::Stmt s(db, "SELECT " + columns + " FROM " + table + " WHERE rowid = ?1");
  ok = false;
  std::string out;
  if (!s) return out;
  sqlite3_bind_int64(s.get(), 1, rowid);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return out;
  for (int c = 0, n = sqlite3_column_count(s.get()); c < n; ++c) {
    const int type = sqlite3_column_type(s.get(), c);
    out += static_cast<char>(type);
    switch (type) {
      case SQLITE_INTEGER:
        putInt(out, sqlite3_column_int64(s.get(), c));
        break;
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s.get(), c);
        std::int64_t bits;
        std::memcpy(&bits, &d, 8);
        putInt(out, bits);
        break;
      }
      case SQLITE_NULL:
        break;
      // Text and blob are both read as raw bytes, so text keeps its exact length without a
      // terminator.
      default: {
        const std::string b = columnBlob(s.get(), c);
        putInt(out, static_cast<std::int64_t>(b.size()));
        out += b;
      }
    }
  }
  ok = true;
  return out;
}

// Binds one parameter per packed column, numbered from `first`, until the blob is used up. An
// empty blob binds nothing and returns true. A truncated entry returns false and leaves the
// earlier parameters bound.
bool bindPacked(sqlite3_stmt* s, int first, const std::string& packed) {
  std::size_t at = 0;
  for (int i = first; at < packed.size(); ++i) {
    const int type = static_cast<unsigned char>(packed[at++]);
    std::int64_t v = 0;
    if (type != SQLITE_NULL && !getInt(packed, at, v)) return false;
    switch (type) {
      case SQLITE_INTEGER:
        sqlite3_bind_int64(s, i, v);
        break;
      case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &v, 8);
        sqlite3_bind_double(s, i, d);
        break;
      }
      case SQLITE_NULL:
        sqlite3_bind_null(s, i);
        break;
      default: {
        // The length is checked before any bytes are read, so a damaged length cannot reach past
        // the blob.
        if (v < 0 || at + static_cast<std::size_t>(v) > packed.size()) return false;
        const char* p = packed.data() + at;
        if (type == SQLITE_TEXT)
          sqlite3_bind_text(s, i, p, static_cast<int>(v), SQLITE_TRANSIENT);
        else
          sqlite3_bind_blob(s, i, p, static_cast<int>(v), SQLITE_TRANSIENT);
        at += static_cast<std::size_t>(v);
      }
    }
  }
  return true;
}

// Only one journal is cached. Asking for another directory destroys the previous Journal and
// closes its connection, so a returned pointer lasts only until `of` is called for a different
// directory.
Journal* Journal::of(const std::string& dir, bool create) {
  // The last directory's journal stays open: the data files of a run are in one directory,
  // and a connection per directory ever used would hold its files open for the whole run.
  static std::string lastDir;
  static std::unique_ptr<Journal> last;
  // Absolute: a program that changes its working directory has the other one's journal.
  std::error_code ec;
  const std::string key = std::filesystem::absolute(resolvePath(dir), ec).lexically_normal();
  if (last && key == lastDir) return last.get();
  const std::string path = key + "/" + kName;
  // With `create` false, a directory without the file gets nullptr, and nothing is created.
  if (!create && !FileExists(path)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // The handle is closed even when opening fails, as sqlite3_open_v2 may still have allocated
    // one.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMs);
  int persist = 1;
  // PERSIST_WAL keeps the -wal file when the last connection closes instead of deleting it.
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  // A part row is keyed by (change, file). The index on file serves pending's lookup by file name.
  if (sql::exec(db,
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                "CREATE TABLE IF NOT EXISTS change(id INTEGER PRIMARY KEY, decided INTEGER);"
                "CREATE TABLE IF NOT EXISTS part(change INTEGER, file TEXT, inserted BLOB,"
                " deleted BLOB, images BLOB, PRIMARY KEY(change, file));"
                "CREATE INDEX IF NOT EXISTS part_file ON part(file);") != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  last.reset(new Journal(db));
  lastDir = key;
  return last.get();
}

Journal::~Journal() {
  sqlite3_close_v2(db_);
}

bool Journal::run(const char* sqlText) {
  return sql::exec(db_, sqlText) == SQLITE_OK;
}

bool Journal::atomically(const std::function<bool()>& work) {
  // IMMEDIATE takes the write lock at the start, so the busy wait happens at BEGIN and not in the
  // middle of the work.
  if (!run("BEGIN IMMEDIATE")) return false;
  if (work() && run("COMMIT")) return true;
  run("ROLLBACK");
  return false;
}

std::string Journal::error() const {
  return std::string("the change journal: ") + sqlite3_errmsg(db_);
}

bool Journal::begin(const std::vector<std::pair<std::string, const FilePart*>>& parts,
                    std::int64_t& id) {
  // Both statements are prepared before the transaction, so a failure to prepare starts nothing.
  sql::Stmt c(db_, "INSERT INTO change(decided) VALUES(0)");
  sql::Stmt p(db_, "INSERT INTO part VALUES(?1, ?2, ?3, ?4, ?5)");
  if (!c || !p) return false;
  return atomically([&] {
    if (sqlite3_step(c.get()) != SQLITE_DONE) return false;
    // `id` is set even if a later step fails and everything is rolled back, so callers go by the
    // return value.
    id = sqlite3_last_insert_rowid(db_);
    for (const auto& [file, part] : parts) {
      // Resets the statement so it can be stepped again. Each bind below replaces the previous
      // row's value.
      p.reset();
      sqlite3_bind_int64(p.get(), 1, id);
      sqlite3_bind_text(p.get(), 2, file.c_str(), -1, SQLITE_TRANSIENT);
      bindBlob(p.get(), 3, packIds(part->inserted));
      bindBlob(p.get(), 4, packIds(part->deleted));
      bindBlob(p.get(), 5, packImages(part->images));
      if (sqlite3_step(p.get()) != SQLITE_DONE) return false;
    }
    return true;
  });
}

bool Journal::decide(std::int64_t id) {
  // A single UPDATE is atomic under autocommit, so no transaction is needed.
  sql::Stmt s(db_, "UPDATE change SET decided = 1 WHERE id = ?1");
  if (!s) return false;
  sqlite3_bind_int64(s.get(), 1, id);
  return sqlite3_step(s.get()) == SQLITE_DONE;
}

bool Journal::end(std::int64_t id) {
  sql::Stmt s(db_, "DELETE FROM part WHERE change = ?1");
  sql::Stmt c(db_, "DELETE FROM change WHERE id = ?1");
  if (!s || !c) return false;
  sqlite3_bind_int64(s.get(), 1, id);
  sqlite3_bind_int64(c.get(), 1, id);
  // Parts and change row go in one transaction, so no change row is left without its parts or the
  // reverse.
  return atomically(
      [&] { return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_step(c.get()) == SQLITE_DONE; });
}

namespace {

// Reads five consecutive columns from `first`: change, decided, inserted, deleted and images.
PendingPart partFrom(sqlite3_stmt* s, int first) {
  PendingPart p;
  p.change = sqlite3_column_int64(s, first);
  p.decided = sqlite3_column_int(s, first + 1) != 0;
  p.inserted = unpackIds(columnBlob(s, first + 2));
  p.deleted = unpackIds(columnBlob(s, first + 3));
  p.images = unpackImages(columnBlob(s, first + 4));
  return p;
}

}  // namespace

bool Journal::pending(const std::string& file, std::vector<PendingPart>& parts) {
  // LEFT JOIN with coalesce: a part whose change row is missing counts as undecided. Results are
  // appended to `parts` without clearing it.
  sql::Stmt s(db_,
              "SELECT p.change, coalesce(c.decided, 0), p.inserted, p.deleted, p.images "
              "FROM part p LEFT JOIN change c ON c.id = p.change WHERE p.file = ?1 "
              "ORDER BY p.change");
  if (!s) return false;
  sqlite3_bind_text(s.get(), 1, file.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) parts.push_back(partFrom(s.get(), 0));
  return rc == SQLITE_DONE;
}

bool Journal::partsOf(std::int64_t id, std::vector<std::pair<std::string, PendingPart>>& parts) {
  // ORDER BY p.rowid returns the parts in the order begin inserted them, which is the order of
  // begin's vector.
  sql::Stmt s(db_,
              "SELECT p.file, p.change, coalesce(c.decided, 0), p.inserted, p.deleted, p.images "
              "FROM part p LEFT JOIN change c ON c.id = p.change WHERE p.change = ?1 "
              "ORDER BY p.rowid");
  if (!s) return false;
  sqlite3_bind_int64(s.get(), 1, id);
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    const auto* file = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    // A NULL file name becomes an empty string.
    parts.emplace_back(file ? file : "", partFrom(s.get(), 1));
  }
  return rc == SQLITE_DONE;
}

bool Journal::finished(std::int64_t id, const std::string& file) {
  sql::Stmt s(db_, "DELETE FROM part WHERE change = ?1 AND file = ?2");
  // The change row goes only when no part of it remains. With parts a and b, finished(a) keeps the
  // change, and finished(b) removes it.
  sql::Stmt c(db_,
              "DELETE FROM change WHERE id = ?1 AND NOT EXISTS "
              "(SELECT 1 FROM part WHERE change = ?1)");
  if (!s || !c) return false;
  sqlite3_bind_int64(s.get(), 1, id);
  sqlite3_bind_text(s.get(), 2, file.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(c.get(), 1, id);
  return atomically(
      [&] { return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_step(c.get()) == SQLITE_DONE; });
}

// Settles nothing: each pending part for the file is simply removed. It stops at the first
// failure, and the removals already made stay.
bool Journal::forget(const std::string& file) {
  std::vector<PendingPart> parts;
  if (!pending(file, parts)) return false;
  for (const PendingPart& p : parts)
    if (!finished(p.change, file)) return false;
  return true;
}

}  // namespace rt::journal
