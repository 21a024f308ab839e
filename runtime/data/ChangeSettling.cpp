// Settling what a change over several files left unfinished: undone or finished in every file
// of it, through connections of its own, before anything else is written to them.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/ChangeJournal.h"
#include "runtime/data/KeyedFileImpl.h"
#include "runtime/text/Paths.h"

namespace rt {

namespace {

using journal::directoryOf;
using journal::nameOf;

// The files this program has open: a change settled through connections of its own leaves
// what they read ahead stale.
std::vector<KeyedFile::Impl*>& openFiles() {
  static std::vector<KeyedFile::Impl*> files;
  return files;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

bool settleFailed(sqlite3* db, int rc, const std::string& path, const std::string& what) {
  return setError(sql::failureCode(db, rc, ErrorCode::WriteError), path,
                  path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// One file's part of a change, undone (not decided) or finished (decided) through a
// connection of its own, as the file may be closed or only read here. False with the error.
bool settlePart(const std::string& path, const journal::PendingPart& p) {
  if (!FileExists(path)) return true;  // removed since: nothing of it is left to settle
  FileLock lock;
  std::string why;
  if (!lock.acquire(path, {Access::ReadWrite, Share::DenyWrite}, why))
    return setError(ErrorCode::AccessDenied, path, path + ": " + why);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, &sqlite3_close_v2);
  if (rc != SQLITE_OK) return settleFailed(db, rc, path, "cannot be opened");
  sqlite3_busy_timeout(db, kFileBusyMs);
  sqlite3_extended_result_codes(db, 1);
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  sql::exec(db, "PRAGMA synchronous=NORMAL");
  // A data file holds one table; the journal keeps a row's values in its column order.
  sql::Stmt t(db,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
  if (!t || sqlite3_step(t.get()) != SQLITE_ROW)
    return settleFailed(db, sqlite3_errcode(db), path, "its records cannot be read");
  const std::string table =
      sql::quote(reinterpret_cast<const char*>(sqlite3_column_text(t.get(), 0)));
  std::string sets;
  int columns = 0;
  sql::Stmt c(db, "SELECT name FROM pragma_table_info(" + table + ") ORDER BY cid");
  while (c && sqlite3_step(c.get()) == SQLITE_ROW) {
    if (columns++) sets += ", ";
    sets += sql::quote(reinterpret_cast<const char*>(sqlite3_column_text(c.get(), 0))) + " = ?" +
            std::to_string(columns);
  }
  sql::Stmt erase(db, "DELETE FROM " + table + " WHERE rowid = ?1");
  sql::Stmt restore(
      db, "UPDATE " + table + " SET " + sets + " WHERE rowid = ?" + std::to_string(columns + 1));
  if (!erase || !restore)
    return settleFailed(db, sqlite3_errcode(db), path, "its records cannot be read");
  if (rc = sql::exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
    return settleFailed(db, rc, path, "cannot be written");
  auto step = [&](sql::Stmt& s) {
    rc = sqlite3_step(s.get());
    sqlite3_reset(s.get());
    return rc == SQLITE_DONE;
  };
  bool ok = true;
  for (std::int64_t rowid : p.decided ? p.deleted : p.inserted) {
    sqlite3_bind_int64(erase.get(), 1, rowid);
    if (!(ok = step(erase))) break;
  }
  for (std::size_t i = 0; ok && !p.decided && i < p.images.size(); ++i) {
    sqlite3_clear_bindings(restore.get());
    if (!journal::bindPacked(restore.get(), 1, p.images[i].second)) {
      sql::exec(db, "ROLLBACK");
      return setError(ErrorCode::InvalidFile, path,
                      path + ": a journalled record cannot be read back");
    }
    sqlite3_bind_int64(restore.get(), columns + 1, p.images[i].first);
    ok = step(restore);
  }
  if (ok) rc = sql::exec(db, "COMMIT");
  if (ok && rc == SQLITE_OK) return true;
  settleFailed(db, rc, path, "changes not written");
  if (!sqlite3_get_autocommit(db)) sql::exec(db, "ROLLBACK");
  return false;
}

// A change undone or finished in every file it has left, children first, so that one that
// stops midway (the disk still full) leaves no record without its parent.
bool settleChange(journal::Journal& j, const std::string& dir, std::int64_t id) {
  std::vector<std::pair<std::string, journal::PendingPart>> parts;
  if (!j.partsOf(id, parts)) return setError(ErrorCode::FileSystemError, dir, j.error());
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    const std::string path = dir + "/" + part->first;
    if (!settlePart(path, part->second)) return false;
    for (KeyedFile::Impl* open : openFiles()) {
      if (!open->db || !sameFile(open->path, path)) continue;
      open->invalidate();
      ++open->gen;
    }
    if (!j.finished(id, part->first)) return setError(ErrorCode::FileSystemError, dir, j.error());
  }
  return true;
}

}  // namespace

bool KeyedFile::Impl::settleChanges() {
  const std::string dir = directoryOf(path);
  journal::Journal* j = journal::Journal::of(dir, false);
  std::vector<journal::PendingPart> mine;
  if (j && !j->pending(nameOf(path), mine)) return fail(ErrorCode::Unsettled, j->error());
  for (const journal::PendingPart& p : mine) {
    if (settleChange(*j, dir, p.change)) continue;
    return fail(ErrorCode::Unsettled,
                "an earlier change to it and the files changed with it could not be finished "
                "or taken back yet, so nothing is written to it: " +
                    errors().text);
  }
  unsettled = false;
  return true;
}

void KeyedFile::Impl::noteOpen(bool open) {
  std::erase(openFiles(), this);
  if (open) openFiles().push_back(this);
}

}  // namespace rt
