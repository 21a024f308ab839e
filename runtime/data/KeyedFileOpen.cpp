// OPEN, CLOSE, CREATE and REMOVE: the connection to the file and what an opening checks.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/data/ChangeJournal.h"
#include "runtime/data/KeyedFileImpl.h"
#include "runtime/data/LockKeeper.h"
#include "runtime/text/Paths.h"

namespace rt {

namespace {

using journal::directoryOf;

void unlinkDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

// A file whose name holds them would otherwise be read as another file with a query.
std::string fileUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  return uri;
}

}  // namespace

// Each step fails with why; until the schema is read nothing is written to the file.
bool KeyedFile::Impl::openDb(OpenMode m, bool checkKeys) {
  if (!layoutFits()) return false;
  path = self.path();
  damaged = false;
  damageSeen = 0;
  if (!mayOpen(m)) return false;
  std::string why;
  if (!lock.acquire(path, m, why)) return fail(ErrorCode::AccessDenied, why);
  mode = m;
  if (!connect(m)) {
    closeDb();
    return false;
  }
  const bool writing = m.access == Access::ReadWrite;
  // Nothing is written over what an earlier change will finish or take back.
  const bool ok = readSchema(m, checkKeys) && refuseDamagedWrites(m) &&
                  (!writing || setUpForWriting()) && prepareStatements() &&
                  (!writing || settleChanges());
  ++serial;
  if (!ok) {
    closeDb();
    return false;
  }
  noteOpen(true);
  return true;
}

bool KeyedFile::Impl::layoutFits() {
  const auto& desc = self.desc();
  for (const auto& f : desc.fields)
    if (f.offset + f.size > desc.recordSize)
      return setError(ErrorCode::InvalidRequest, label(), "record layout exceeds its size");
  return true;
}

bool KeyedFile::Impl::mayOpen(OpenMode m) {
  if (!FileExists(path)) return fail(ErrorCode::FileNotFound, "file not found");
  if (m.access == Access::ReadOnly) return true;
  // Writing needs room for the log beside the file; one left by an earlier CLOSE must not
  // make a read-only directory writable.
  if (::access(directoryOf(path).c_str(), W_OK) != 0)
    return fail(ErrorCode::ReadOnlyPlace,
                "cannot be opened for writing: its directory is read-only");
  if (::access(path.c_str(), W_OK) != 0)
    return fail(ErrorCode::ReadOnlyPlace, "cannot be opened for writing: the file is read-only");
  return true;
}

int KeyedFile::Impl::connectTo(const std::string& uri, OpenMode m) {
  const int flags = (m.access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  const int rc = sqlite3_open_v2(uri.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kFileBusyMs);
    sqlite3_extended_result_codes(db, 1);
    countTransactionEnds();
  }
  return rc;
}

bool KeyedFile::Impl::connect(OpenMode m) {
  if (const int rc = connectTo(fileUri(path), m); rc != SQLITE_OK)
    return failSql(rc, ErrorCode::AccessDenied, "cannot be opened");
  // The -wal and -shm files stay (the log emptied) when the last connection closes: creating
  // and deleting them at every OPEN and CLOSE was most of an opening's time, spent in the
  // filesystem's inode allocation. The data is checkpointed into the file at CLOSE as before.
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  // Holds the index pages a batch of appends touches; a larger cache made every read that
  // misses it slower, each page read landing in memory the processor no longer holds.
  sql::exec(db, "PRAGMA cache_size=-4096");
  return true;
}

// The file is read before anything is written to it: one that is not a data file of this
// layout (empty, foreign, damaged) stays exactly as it was found.
bool KeyedFile::Impl::readSchema(OpenMode m, bool checkKeys) {
  if (checkSchema(checkKeys)) return true;
  if (m.access != Access::ReadOnly || errorCode() == ErrorCode::KeyRebuildNeeded ||
      walHoldsFrames(path) || ::access(directoryOf(path).c_str(), W_OK) == 0)
    return false;
  // A read-only directory leaves no room for the shared-memory file; nobody can be writing
  // without a non-empty -wal file there, so the file is read as it stands.
  sqlite3_close_v2(db);
  db = nullptr;
  return connectTo(fileUri(path) + "?immutable=1", m) == SQLITE_OK && checkSchema(checkKeys);
}

bool KeyedFile::Impl::setUpForWriting() {
  sql::Stmt wal;
  int rc = wal.prepare(db, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = sqlite3_step(wal.get());
  if (rc != SQLITE_ROW) return failSql(rc, ErrorCode::InvalidFile, "not a data file");
  sql::exec(db, "PRAGMA synchronous=NORMAL");
  sql::exec(db, "PRAGMA journal_size_limit=67108864");
  // A savepoint's journal of the pages it changed stays in memory: past a few pages it
  // went to a temporary file, written at nearly every insert of a long run of savepoints.
  sql::exec(db, "PRAGMA temp_store=MEMORY");
  return true;
}

void KeyedFile::Impl::closeDb() {
  insert = {};
  update = {};
  erase = {};
  byRowid = {};
  getByKey.clear();
  statements.clear();
  noteOpen(false);
  if (db) {
    const std::string file = sqlite3_db_filename(db, "main");
    // The log of a file that another took the place of describes the old one: checkpointed,
    // it would write this program's old view over the new file's pages.
    const bool replaced = mode.access == Access::ReadWrite &&
                          locks::examine(file).change == locks::Change::FileReplaced;
    std::vector<locks::HeldFile> log;
    if (replaced) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      log = locks::heldLog(file);
    }
    closeKeepingDamage(file);
    if (replaced) locks::removeLeftLog(log);
  }
  db = nullptr;
  ++transactionEnds;  // a mark of this connection fits no other
  appending = false;
  lock.release();
  invalidate();
}

bool KeyedFile::open(OpenMode mode) {
  if (impl_->db) return impl_->fail(ErrorCode::AlreadyOpen, "file already open");
  if (!impl_->openDb(mode, true)) return false;
  impl_->cur = {};
  impl_->forgetCurrent();
  impl_->invalidate();
  clearError();
  return true;
}

bool KeyedFile::finishInterruptedChanges() {
  Impl& d = *impl_;
  if (d.db) return false;
  const std::string file = path();
  journal::Journal* j = journal::Journal::of(directoryOf(file), false);
  std::vector<journal::PendingPart> parts;
  if (!j || !j->pending(journal::nameOf(file), parts) || parts.empty()) return false;
  // The opening for writing settles what it can.
  if (d.openDb({Access::ReadWrite, Share::DenyWrite}, true)) d.closeDb();
  clearError();
  std::vector<journal::PendingPart> left;
  return j->pending(journal::nameOf(file), left) && left.size() < parts.size();
}

bool KeyedFile::close() {
  if (!impl_->db) return impl_->fail(ErrorCode::NotOpen, "file not open");
  const bool ok = impl_->commitAppends();
  impl_->closeDb();
  impl_->cur = {};
  impl_->forgetCurrent();
  impl_->unlisted.clear();
  if (ok) clearError();
  return ok;
}

bool KeyedFile::create() {
  Impl& d = *impl_;
  if (d.db) return d.fail(ErrorCode::AlreadyOpen, "file is open");
  d.path = path();
  if (FileExists(d.path)) {
    if (!FileLock::unused(d.path)) return d.fail(ErrorCode::AccessDenied, "the file is in use");
    if (::unlink(d.path.c_str()) != 0)
      return d.fail(ErrorCode::CreateError,
                    std::string("the file cannot be replaced: ") + std::strerror(errno));
    unlinkDatabase(d.path);
  }
  if (!d.forgetChanges()) return false;
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(d.path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string sqlText = "PRAGMA journal_mode=WAL; BEGIN; " + d.schema.createTable + ";";
  for (const auto& idx : d.schema.createIndex) sqlText += " " + idx + ";";
  sqlText += " COMMIT;";
  if (rc == SQLITE_OK) rc = sql::exec(db, sqlText.c_str());
  if (rc != SQLITE_OK) {
    std::string msg = std::string("the file cannot be created: ") +
                      (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (int e = db ? sqlite3_system_errno(db) : 0)
      msg += std::string(" (") + std::strerror(e) + ")";
    sqlite3_close_v2(db);
    unlinkDatabase(d.path);
    return d.fail(ErrorCode::CreateError, msg);
  }
  sqlite3_close_v2(db);
  clearError();
  return true;
}

bool KeyedFile::remove() {
  Impl& d = *impl_;
  if (d.db) return d.fail(ErrorCode::AlreadyOpen, "file is open");
  d.path = path();
  if (!FileExists(d.path)) return d.fail(ErrorCode::FileNotFound, "file not found");
  if (!FileLock::unused(d.path)) return d.fail(ErrorCode::AccessDenied, "the file is in use");
  if (::unlink(d.path.c_str()) != 0)
    return d.fail(ErrorCode::AccessDenied,
                  std::string("the file cannot be removed: ") + std::strerror(errno));
  unlinkDatabase(d.path);
  if (!d.forgetChanges()) return false;
  clearError();
  return true;
}

bool KeyedFile::Impl::forgetChanges() {
  journal::Journal* j = journal::Journal::of(directoryOf(path), false);
  if (!j || j->forget(journal::nameOf(path))) return true;
  return fail(ErrorCode::FileSystemError, j->error());
}

bool KeyedFile::inUse() const {
  return !FileLock::unused(path());
}

}  // namespace rt
