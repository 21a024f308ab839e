// ADD, APPEND, PUT, DELETE and FLUSH, and what a file must be to take them.
#include "runtime/data/ChangeJournal.h"
#include "runtime/data/KeyedFileImpl.h"
#include "runtime/data/LockKeeper.h"

namespace rt {

// Every write starts here. The refusals come in a fixed order: not open, known damaged, read-only,
// then an unsettled earlier change that settleChanges cannot finish. Each refusal except the last
// goes through fail with its own ErrorCode.
bool KeyedFile::Impl::writable() {
  if (!db) return fail(ErrorCode::NotOpen, "file not open");
  if (knownDamaged())
    return fail(ErrorCode::Damaged, "is damaged; nothing is written to it until it is repaired");
  if (mode.access == Access::ReadOnly) return fail(ErrorCode::ReadOnly, "opened for reading only");
  if (unsettled && !settleChanges()) return false;
  // A change begins: inside a transaction the file was looked at when it began.
  return !sqlite3_get_autocommit(db) || stillInPlace();
}

// Asks locks::examine about the connection's main database file. Any finding other than
// Change::None refuses the write with FileChanged, with the finding's own reason first in the
// text.
bool KeyedFile::Impl::stillInPlace() {
  const locks::Finding found = locks::examine(sqlite3_db_filename(db, "main"));
  if (found.change == locks::Change::None) return true;
  return fail(ErrorCode::FileChanged,
              found.why + "; nothing was written to it. Close the windows that use " + label() +
                  " and open them again.");
}

// Keeps the current row's stored values, packed by journal::packRow, in part->images before the
// part changes the row. Only a row's first change in a part is imaged: a row the part added has no
// earlier values, and imagedSet refuses a second insert of the same rowid. A row the part deleted
// is refused as gone.
bool KeyedFile::Impl::keepFormerValues() {
  const std::int64_t rowid = current();
  if (part->deletedSet.count(rowid)) return fail(ErrorCode::NoRecord, "the record is gone");
  if (part->insertedSet.count(rowid) || !part->imagedSet.insert(rowid).second) return true;
  std::string columns;
  // Joins the already quoted column names with commas; two columns A and B give A, B.
  for (const std::string& c : schema.columns) columns += (columns.empty() ? "" : ", ") + c;
  bool ok = false;
  std::string values = journal::packRow(db, schema.table, columns, rowid, ok);
  if (!ok) {
    // Taken out of imagedSet again, so a later put retries the packing instead of finding the row
    // already kept.
    part->imagedSet.erase(rowid);
    return failSql(sqlite3_errcode(db), ErrorCode::NoRecord, "the record is gone");
  }
  part->images.emplace_back(rowid, std::move(values));
  return true;
}

// Ends the transaction that append began. The flag is cleared before COMMIT, so a failed commit
// leaves no append in progress. If SQLite still holds the transaction, ROLLBACK drops every record
// appended since BEGIN IMMEDIATE.
bool KeyedFile::Impl::commitAppends() {
  if (!appending) return true;
  appending = false;
  int rc = sql::exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    failSql(rc, ErrorCode::WriteError, "appended records could not be written");
    if (!sqlite3_get_autocommit(db)) sql::exec(db, "ROLLBACK");
    return false;
  }
  return true;
}

// Inserts the record buffer and memos as a new row, which becomes the current record. The
// statement is reset right after stepping, whether or not the step succeeded. Inside a part, the
// rowid also goes into insertedSet, which keepFormerValues checks.
bool KeyedFile::add() {
  Impl& d = *impl_;
  if (!d.writable()) return false;
  auto& s = d.insert;
  if (!d.ready(s)) return false;
  s.reset();
  sql::bindRow(s.get(), desc_, static_cast<const char*>(record_), memos_);
  const int rc = sqlite3_step(s.get());
  sqlite3_reset(s.get());
  if (rc != SQLITE_DONE) return d.failSql(rc, ErrorCode::WriteError, "record not added");
  d.setCurrent(sqlite3_last_insert_rowid(d.db));
  d.keepAsRead();
  if (d.part) {
    d.part->inserted.push_back(d.current());
    d.part->insertedSet.insert(d.current());
  }
  ++d.gen;
  d.invalidate();
  clearError();
  return true;
}

// The first call opens one BEGIN IMMEDIATE transaction, and later calls join it until flush
// commits. When a transaction is already open from elsewhere, records go into that one and no
// append is marked.
bool KeyedFile::append() {
  Impl& d = *impl_;
  if (!d.writable()) return false;
  if (!d.appending && sqlite3_get_autocommit(d.db)) {
    if (int rc = sql::exec(d.db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
      return d.failSql(rc, ErrorCode::AccessDenied, "record not appended");
    d.appending = true;
  }
  return add();
}

bool KeyedFile::put() {
  Impl& d = *impl_;
  if (!d.writable()) return false;
  if (d.current() == 0) return d.fail(ErrorCode::NoRecord, "no current record");
  auto& s = d.update;
  if (!d.ready(s)) return false;
  // Before the former values are kept: a refused write must leave nothing to undo.
  if (!d.unchangedSinceRead()) return false;
  if (d.part && !d.keepFormerValues()) return false;
  s.reset();
  sql::bindRow(s.get(), desc_, static_cast<const char*>(record_), memos_);
  // The rowid is bound to the parameter after the record's columns: with three columns it is
  // parameter 4.
  sqlite3_bind_int64(s.get(), static_cast<int>(d.schema.columns.size() + 1), d.current());
  const int rc = sqlite3_step(s.get());
  sqlite3_reset(s.get());
  if (rc != SQLITE_DONE) return d.failSql(rc, ErrorCode::WriteError, "record not updated");
  // SQLITE_DONE with no row changed means no row has this rowid any more.
  if (sqlite3_changes(d.db) == 0) return d.fail(ErrorCode::NoRecord, "the record is gone");
  ++d.gen;
  d.keepAsRead();
  // A record that keeps its key value keeps its place, and so does the batch read ahead.
  const bool moved = d.cur.mode == Impl::Mode::Key &&
                     (d.current() != d.cur.rowid || keyValue(d.cur.key) != d.cur.values);
  if (moved || d.cur.mode == Impl::Mode::KeyThenRecord || d.inBatch(d.current())) d.invalidate();
  clearError();
  return true;
}

bool KeyedFile::erase() {
  Impl& d = *impl_;
  if (!d.writable()) return false;
  if (d.current() == 0) return d.fail(ErrorCode::NoRecord, "no current record");
  if (!d.unchangedSinceRead()) return false;
  // Inside a part, a rowid already in deletedSet is refused as gone. The current record is cleared
  // without touching the table.
  if (d.part) {
    // Carried out when the change commits, after its additions and updates.
    if (!d.part->deletedSet.insert(d.current()).second)
      return d.fail(ErrorCode::NoRecord, "the record is gone");
    d.part->deleted.push_back(d.current());
    ++d.gen;
    d.setCurrent(0);
    clearError();
    return true;
  }
  auto& s = d.erase;
  if (!d.ready(s)) return false;
  s.reset();
  sqlite3_bind_int64(s.get(), 1, d.current());
  const int rc = sqlite3_step(s.get());
  sqlite3_reset(s.get());
  if (rc != SQLITE_DONE) return d.failSql(rc, ErrorCode::WriteError, "record not deleted");
  if (sqlite3_changes(d.db) == 0) return d.fail(ErrorCode::NoRecord, "the record is gone");
  ++d.gen;
  if (d.inBatch(d.current())) d.invalidate();
  d.setCurrent(0);
  clearError();
  return true;
}

// Commits a pending append transaction, if there is one, and writes nothing else.
bool KeyedFile::flush() {
  Impl& d = *impl_;
  if (!d.db) return d.fail(ErrorCode::NotOpen, "file not open");
  if (!d.commitAppends()) return false;
  clearError();
  return true;
}

}  // namespace rt
