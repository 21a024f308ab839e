// SET, NEXT, PREVIOUS, GET: the cursor, which reads ahead in batches.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "runtime/data/ChangeJournal.h"
#include "runtime/data/KeyedFileImpl.h"

namespace rt {

namespace {

// Bounds used when the cursor has no row anchor: forward seeks start below every rowid, backward
// ones above.
constexpr std::int64_t kMinRow = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxRow = std::numeric_limits<std::int64_t>::max();

}  // namespace

// A negative key gives an empty ordering, which is record order. Otherwise there is one term per
// key component, with the key's condition taken from optCondition.
sql::Ordering KeyedFile::Impl::ordering(int key) const {
  sql::Ordering o;
  if (key < 0) return o;
  const auto& k = self.desc().keys[key];
  for (int field : k.components) o.terms.push_back({schema.term(self.desc(), field), false});
  o.condition = schema.optCondition[key];
  return o;
}

// Copies an image into the user's buffers. Memos without a buffer are skipped, and each memo
// copies the image's own length.
void KeyedFile::Impl::load(const RecordImage& img) const {
  std::memcpy(self.record(), img.record.data(), self.desc().recordSize);
  const auto& memos = self.memoBuffers();
  for (std::size_t m = 0; m < memos.size() && m < img.memos.size(); ++m)
    if (memos[m]) std::memcpy(memos[m], img.memos[m].data(), img.memos[m].size());
}

// Looks only at entries not yet returned, from batchPos on.
bool KeyedFile::Impl::inBatch(std::int64_t rowid) const {
  if (!batchValid) return false;
  return std::any_of(batch.begin() + static_cast<std::ptrdiff_t>(batchPos), batch.end(),
                     [&](const RecordImage& r) { return r.rowid == rowid; });
}

// Replaces the batch with up to batchSize rows past the cursor's anchor in the given direction.
// The old images go to spare for seek to reuse.
bool KeyedFile::Impl::fetch(bool forward) {
  const int key = cur.mode == Mode::Key ? cur.key : -1;
  const auto order = ordering(key);
  const std::vector<SqlValue>* values = nullptr;
  std::int64_t rowid = forward ? kMinRow : kMaxRow;
  // A Row anchor continues strictly past (values, rowid). A Value anchor starts at the value
  // itself, taking every rowid equal to it, and Start takes the whole file.
  if (cur.anchor == Anchor::Row) {
    values = &cur.values;
    rowid = cur.rowid;
  } else if (cur.anchor == Anchor::Value) {
    values = &cur.values;  // inclusive: every rowid of an equal value qualifies
  }
  std::move(batch.begin(), batch.end(), std::back_inserter(spare));
  batch.clear();
  batchPos = 0;
  // The mark is taken before the read, so a write made after it leaves every row of this batch
  // with a stale mark.
  batchMark = writeMark();
  const int rc = sql::seek(statementFor(), schema, order, forward, values, rowid, {}, batchSize,
                           self.desc(), batch, &spare);
  // Dropping the batch makes the next step fetch again rather than return rows from a failed read.
  if (rc != SQLITE_OK) {
    invalidate();
    return failSql(rc, ErrorCode::FileSystemError, "cannot be read");
  }
  batchValid = true;
  batchForward = forward;
  batchEnd = static_cast<std::int64_t>(batch.size()) < batchSize;
  // Each refetch doubles the size: 4, 8, 16 and so on, up to 256, or 1024 for a quick scan.
  batchSize = std::min<std::int64_t>(batchSize * 2, quickScan ? 1024 : 256);
  return true;
}

// SET(key, file): the first entry at or after the key value, found through the key; reading
// then continues in record order from that record.
bool KeyedFile::Impl::locate() {
  // Finds one row at or after cur.values in key order, then switches to record order anchored just
  // before it. With a found rowid of 57, the anchor is 56 and NEXT returns 57. PREVIOUS adds 2,
  // giving 58, so reading backwards also returns 57 first.
  std::vector<RecordImage> found;
  const int rc = sql::seek(statementFor(), schema, ordering(cur.key), true, &cur.values, kMinRow,
                           {}, 1, self.desc(), found);
  if (rc != SQLITE_OK) return failSql(rc, ErrorCode::FileSystemError, "cannot be read");
  if (found.empty()) return fail(ErrorCode::RecordNotAvailable, "no record at or after the key");
  cur.mode = Mode::Record;
  cur.values.clear();
  cur.anchor = Anchor::Row;
  cur.rowid = found.front().rowid - 1;
  invalidate();
  return true;
}

bool KeyedFile::Impl::step(bool forward) {
  if (!db) return fail(ErrorCode::NotOpen, "file not open");
  if (cur.mode == Mode::KeyThenRecord) {
    if (!locate()) return false;
    if (!forward) cur.rowid += 2;  // backwards from the found record, inclusive
  }
  for (;;) {
    const bool usable = batchValid && batchForward == forward;
    // A batch read the other way, or used up while more rows may follow, is replaced. A change of
    // direction starts over at 4 rows.
    if (!usable || (batchPos >= batch.size() && !batchEnd)) {
      if (!usable) batchSize = 4;
      if (!fetch(forward)) return false;
    }
    // The batch is used up and the last fetch came back short: nothing lies beyond.
    if (batchPos >= batch.size()) return fail(ErrorCode::RecordNotAvailable, "end of file");
    const RecordImage& img = batch[batchPos++];
    // The anchor moves even past a skipped row, so the next fetch continues after it.
    cur.values = img.order;
    cur.rowid = img.rowid;
    cur.anchor = Anchor::Row;
    // Deleted by the change this file is in, though still stored until its commit.
    if (part && part->deletedSet.count(img.rowid)) continue;
    load(img);
    setCurrent(img.rowid);
    // The batch's mark, not a fresh one: a row written after the batch was read must fail the
    // shortcut in unchangedSinceRead.
    keepAsRead(batchMark);
    clearError();
    return true;
  }
}

// Resets the cursor to the start of the key and drops any read-ahead. A key out of range, -1
// included, selects record order.
void KeyedFile::setKeyOrder(int key) {
  auto& c = impl_->cur;
  c = {Impl::Mode::Key, key, Impl::Anchor::Start, {}, 0};
  if (key < 0 || key >= static_cast<int>(desc_.keys.size())) c.mode = Impl::Mode::Record;
  impl_->invalidate();
}

void KeyedFile::setRecordOrder() {
  setKeyOrder(-1);
}

// Anchors at the key value now in the record buffer, inclusive. This applies only in key order.
void KeyedFile::setKeyFrom(int key) {
  setKeyOrder(key);
  if (impl_->cur.mode != Impl::Mode::Key) return;
  impl_->cur.anchor = Impl::Anchor::Value;
  impl_->cur.values = keyValue(key);
}

// Locating is left to the first step or eof.
void KeyedFile::setKeyThenRecord(int key) {
  setKeyFrom(key);
  if (impl_->cur.mode == Impl::Mode::Key) impl_->cur.mode = Impl::Mode::KeyThenRecord;
}

// Reads the key terms of the row at position, so that the cursor can be anchored at it within key
// order.
bool KeyedFile::resetTo(int key, std::int64_t position) {
  Impl& d = *impl_;
  if (!d.db) return d.fail(ErrorCode::NotOpen, "file not open");
  setKeyOrder(key);
  const auto order = d.ordering(d.cur.mode == Impl::Mode::Key ? key : -1);
  std::string text = "SELECT rowid";
  for (const auto& term : order.terms) text += ", " + term.expr;
  text += " FROM " + d.schema.table + " WHERE rowid = ?1";
  sql::Stmt& s = d.statement(text);
  sqlite3_reset(s.get());
  sqlite3_bind_int64(s.get(), 1, position);
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    d.cur.values.clear();
    for (std::size_t i = 0; i < order.terms.size(); ++i)
      d.cur.values.push_back(sql::columnValue(s.get(), static_cast<int>(i + 1)));
  }
  sqlite3_reset(s.get());
  // The statement is reset before either failure returns.
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) return d.failSql(rc, ErrorCode::FileSystemError, "cannot be read");
    return d.fail(ErrorCode::NoRecord, "no record at that position");
  }
  // Just before the record among its equals, so that NEXT reads it first.
  d.cur.anchor = Impl::Anchor::Row;
  // With position 40, the anchor is rowid 39 among rows of equal key value.
  d.cur.rowid = position - 1;
  clearError();
  return true;
}

bool KeyedFile::next() {
  return impl_->step(true);
}
bool KeyedFile::previous() {
  return impl_->step(false);
}

// Answers whether a forward step would find a record. It may fetch, replacing a batch read
// backwards; a failed fetch or locate counts as the end.
bool KeyedFile::eof() {
  Impl& d = *impl_;
  if (!d.db) return true;
  if (d.cur.mode == Impl::Mode::KeyThenRecord && !d.locate()) return true;
  if (d.batchValid && d.batchForward && d.batchPos < d.batch.size()) return false;
  if (d.batchValid && d.batchForward && d.batchEnd) return true;
  if (!d.fetch(true)) return true;
  return d.batch.empty();
}

// Reads the first row in rowid order whose key fields equal the buffer's key value. Each key's
// statement is prepared on first use and kept in getByKey.
bool KeyedFile::get(int key) {
  Impl& d = *impl_;
  if (!d.db) return d.fail(ErrorCode::NotOpen, "file not open");
  if (key < 0 || key >= static_cast<int>(desc_.keys.size()))
    return d.fail(ErrorCode::InvalidKey, "no such key");
  // A blank key value is refused without querying.
  if (keyBlank(key)) return d.fail(ErrorCode::NoRecord, "no record with a blank key value");
  auto& s = d.getByKey[key];
  if (!s) {
    const auto order = d.ordering(key);
    std::string sqlText =
        "SELECT " + d.schema.selectList() + " FROM " + d.schema.table + " WHERE " + order.condition;
    std::string by;
    for (std::size_t i = 0; i < order.terms.size(); ++i) {
      sqlText += " AND " + order.terms[i].expr + " = ?" + std::to_string(i + 1);
      by += order.terms[i].expr + ", ";
    }
    sqlText += " ORDER BY " + by + "rowid LIMIT 1";
    if (int rc = s.prepare(d.db, sqlText); rc != SQLITE_OK)
      return d.failSql(rc, ErrorCode::InvalidFile, "cannot be read");
  }
  s.reset();
  const auto values = keyValue(key);
  for (std::size_t i = 0; i < values.size(); ++i)
    sql::bindValue(s.get(), static_cast<int>(i + 1), values[i]);
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    // Blank between the fields too, as a row read ahead is.
    std::memset(record_, ' ', desc_.recordSize);
    sql::readRow(s.get(), 1, desc_, static_cast<char*>(record_), memos_);
    d.setCurrent(sqlite3_column_int64(s.get(), 0));
    d.keepAsRead();
  }
  sqlite3_reset(s.get());
  // A key value with no row gives NoRecord; any other result is a read failure.
  if (rc == SQLITE_DONE) return d.fail(ErrorCode::NoRecord, "no record with that key value");
  if (rc != SQLITE_ROW) return d.failSql(rc, ErrorCode::FileSystemError, "cannot be read");
  clearError();
  return true;
}

// Reads by rowid without moving the cursor. A row deleted by the pending change counts as absent,
// as step skips it.
bool KeyedFile::getPosition(std::int64_t pos) {
  Impl& d = *impl_;
  if (!d.db) return d.fail(ErrorCode::NotOpen, "file not open");
  auto& s = d.byRowid;
  if (!d.ready(s)) return false;
  s.reset();
  sqlite3_bind_int64(s.get(), 1, pos);
  std::vector<RecordImage> found;
  const int rc = sql::collect(s.get(), desc_, 0, desc_.memos.size(), found);
  sqlite3_reset(s.get());
  if (rc != SQLITE_OK) return d.failSql(rc, ErrorCode::FileSystemError, "cannot be read");
  if (found.empty() || (d.part && d.part->deletedSet.count(pos)))
    return d.fail(ErrorCode::NoRecord, "no record at that position");
  d.load(found.front());
  d.setCurrent(pos);
  d.keepAsRead();
  clearError();
  return true;
}

std::int64_t KeyedFile::position() const {
  return impl_->current();
}

std::vector<std::string> KeyedFile::querySql(int key) const {
  return sql::allSeekSql(impl_->schema, impl_->ordering(key));
}

// Snapshot of the cursor, current row and held copy, for setCursorState to put back.
KeyedFile::CursorState KeyedFile::cursorState() const {
  const auto& c = impl_->cur;
  return {static_cast<int>(c.mode), c.key,          static_cast<int>(c.anchor), c.values, c.rowid,
          impl_->current(),         impl_->asRead()};
}

void KeyedFile::setCursorState(const CursorState& s) {
  auto& c = impl_->cur;
  c.mode = static_cast<Impl::Mode>(s.mode);
  c.key = s.key;
  c.anchor = static_cast<Impl::Anchor>(s.anchor);
  c.values = s.values;
  c.rowid = s.rowid;
  impl_->holdAsRead(s.asRead);
  // Set after holdAsRead, which made the held copy's row current: the restored current row may
  // differ from it, and then unchangedSinceRead finds nothing to compare.
  impl_->setCurrent(s.current);
  // The read-ahead belongs to the replaced cursor; the next step fetches from the restored anchor.
  impl_->invalidate();
}

}  // namespace rt
