// The record as read: what PUT and DELETE expect to find stored, kept per procedure thread.
#include <algorithm>
#include <cstring>

#include "runtime/data/KeyedFileImpl.h"
#include "runtime/text/FixedString.h"

namespace rt {

namespace {

// Commit hook: each commit adds one to transactionEnds, so a Mark taken before a commit never
// equals one taken after it; returning 0 lets SQLite go on with the commit.
int noteTransactionEnd(void* impl) {
  ++static_cast<KeyedFile::Impl*>(impl)->transactionEnds;
  return 0;  // the commit goes ahead
}

// The rollback hook returns nothing, so it reuses the commit counter: a rollback ends a
// transaction just as a commit does.
void noteRollback(void* impl) {
  noteTransactionEnd(impl);
}

}  // namespace

// Both hooks receive this Impl, so every commit or rollback on db advances its transactionEnds.
void KeyedFile::Impl::countTransactionEnds() {
  sqlite3_commit_hook(db, &noteTransactionEnd, this);
  sqlite3_rollback_hook(db, &noteRollback, this);
}

// The memo copies follow the record copy end to end, in the order of desc().memos. With recordSize
// 200 and memos of 50 and 30, memo 2 starts at readRecord() + 280.
char* KeyedFile::Impl::readMemo(std::size_t m) {
  char* p = readRecord() + self.desc().recordSize;
  for (std::size_t i = 0; i < m; ++i) p += self.desc().memos[i].size;
  return p;
}

// Outside a write transaction the Mark is empty. Inside one it pairs the transaction count with
// SQLite's running count of changed rows, so two equal marks mean the same transaction with no row
// written between them.
KeyedFile::Impl::Mark KeyedFile::Impl::writeMark() const {
  if (!db || sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE) return {};
  return {transactionEnds, sqlite3_total_changes64(db)};
}

// Copies the user's record and memo buffers into the held area. A memo with no buffer is blanked,
// so asRead still returns defined bytes for it.
void KeyedFile::Impl::keepAsRead(const Mark& mark) {
  const FileDesc& desc = self.desc();
  setHeldInt(1, current());
  setReadMark(mark);
  std::memcpy(readRecord(), self.record(), desc.recordSize);
  const auto& memos = self.memoBuffers();
  for (std::size_t m = 0; m < desc.memos.size(); ++m) {
    if (memos[m])
      std::memcpy(readMemo(m), memos[m], desc.memos[m].size);
    else
      std::memset(readMemo(m), ' ', desc.memos[m].size);
  }
}

RecordImage KeyedFile::Impl::asRead() {
  const FileDesc& desc = self.desc();
  RecordImage img;
  img.rowid = readRow();
  img.record.assign(readRecord(), desc.recordSize);
  for (std::size_t m = 0; m < desc.memos.size(); ++m)
    img.memos.emplace_back(readMemo(m), desc.memos[m].size);
  return img;
}

// Restores a held copy and makes its row current.
void KeyedFile::Impl::holdAsRead(const RecordImage& image) {
  const FileDesc& desc = self.desc();
  setCurrent(image.rowid);
  setHeldInt(1, image.rowid);
  // Blanks everything after the held integers first: an image shorter than the layout leaves
  // blanks, not bytes from an earlier record. Longer fields are cut to the layout's sizes, and
  // memos the image lacks stay blank.
  std::memset(readRecord(), ' ', held.size() - kHeldInts * sizeof(std::int64_t));
  // An empty mark has span 0, so unchangedSinceRead always reads the row again for a restored
  // copy.
  setReadMark({});
  std::memcpy(readRecord(), image.record.data(),
              std::min<std::size_t>(image.record.size(), desc.recordSize));
  for (std::size_t m = 0; m < desc.memos.size() && m < image.memos.size(); ++m)
    std::memcpy(readMemo(m), image.memos[m].data(),
                std::min<std::size_t>(image.memos[m].size(), desc.memos[m].size));
}

// Compares a stored record with the held copy through sql::sameStored. Only memos the file has a
// buffer for are compared, each clipped; memo(m) supplies the other side's memo m.
template <class MemoAt>
bool KeyedFile::Impl::sameAsRead(const char* record, MemoAt memo) {
  const FileDesc& desc = self.desc();
  if (!sql::sameStored(desc, readRecord(), record)) return false;
  const auto& buffers = self.memoBuffers();
  for (std::size_t m = 0; m < desc.memos.size(); ++m)
    if (buffers[m] && clipView(readMemo(m), desc.memos[m].size) != memo(m)) return false;
  return true;
}

bool KeyedFile::Impl::unchangedSinceRead() {
  // A record made current without being read here has nothing to compare with.
  if (readRow() != current() || current() == 0) return true;
  // Read inside this write transaction and no row written since: nobody can have changed it.
  // A cascade deletes hundreds of thousands of records so; reading each again cost it a third.
  const Mark read = readMark();
  // Example: read at mark {3, 120}. If one row is written since, the change count is 121, the
  // marks differ, and the row is read again.
  if (read.span != 0 && read == writeMark()) return true;
  if (!ready(byRowid)) return false;
  const FileDesc& desc = self.desc();
  // Binds the current row and resets after collecting, so the statement does not keep its read
  // open.
  byRowid.reset();
  sqlite3_bind_int64(byRowid.get(), 1, current());
  std::vector<RecordImage> found;
  const int rc = sql::collect(byRowid.get(), desc, 0, desc.memos.size(), found);
  sqlite3_reset(byRowid.get());
  if (rc != SQLITE_OK) return failSql(rc, ErrorCode::FileSystemError, "cannot be read");
  // The row was deleted since it was read.
  if (found.empty()) return fail(ErrorCode::NoRecord, "the record is gone");
  const RecordImage& stored = found.front();
  if (sameAsRead(stored.record.data(), [&](std::size_t m) {
        return clipView(stored.memos[m].data(), stored.memos[m].size());
      }))
    return true;
  return fail(ErrorCode::RecordChanged,
              "record changed by another window or program since it was read");
}

// Tells whether the user's own buffers still equal the held copy. The answer is false when nothing
// is current or the copy belongs to another row.
bool KeyedFile::buffersAsRead() const {
  Impl& d = *impl_;
  if (d.current() == 0 || d.readRow() != d.current()) return false;
  return d.sameAsRead(static_cast<const char*>(record_),
                      [&](std::size_t m) { return clipView(memos_[m], desc_.memos[m].size); });
}

RecordImage KeyedFile::recordAsRead() const {
  return impl_->asRead();
}

void KeyedFile::holdRecord(const RecordImage& asRead) {
  impl_->holdAsRead(asRead);
}

// The whole held area, integers then record then memos, which a caller can save and put back.
std::span<char> KeyedFile::perThreadState() const {
  return impl_->held;
}

}  // namespace rt
