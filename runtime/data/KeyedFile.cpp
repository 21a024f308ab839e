// The keyed file's construction, its buffers, the rows views pass over, its options and its
// failures as the program's errors.
#include "runtime/data/KeyedFile.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/data/KeyedFileImpl.h"
#include "runtime/text/Paths.h"

namespace rt {

KeyedFile::KeyedFile(const FileDesc& desc, void* record, std::vector<char*> memos)
    : desc_(desc), record_(record), memos_(std::move(memos)) {
  // memos_ is padded with null entries to one per described memo, so indexing by memo number stays
  // in range.
  memos_.resize(desc_.memos.size(), nullptr);
  impl_ = std::make_unique<Impl>(*this);
  // The held area has room for Impl::kHeldInts 64-bit integers, the record and every memo, and
  // starts blank-filled.
  std::size_t held = Impl::kHeldInts * sizeof(std::int64_t) + desc_.recordSize;
  for (const MemoDesc& m : desc_.memos) held += m.size;
  impl_->held.assign(held, ' ');
  impl_->forgetCurrent();
}

KeyedFile::~KeyedFile() {
  if (impl_->db) {
    // Pending APPENDs are committed before the close, so destroying an open file keeps its batched
    // records.
    impl_->commitAppends();
    impl_->closeDb();
  }
}

std::string KeyedFile::path() const {
  return resolvePath(desc_.diskName + ".db");
}

bool KeyedFile::isOpen() const {
  return impl_->db != nullptr;
}
// This and damaged are both false for a closed file, whatever its last opening found.
bool KeyedFile::isReadOnly() const {
  return impl_->db && impl_->mode.access == Access::ReadOnly;
}
bool KeyedFile::damaged() const {
  return impl_->db && impl_->knownDamaged();
}
OpenMode KeyedFile::openMode() const {
  return impl_->mode;
}
sqlite3* KeyedFile::connection() const {
  return impl_->db;
}
std::uint64_t KeyedFile::generation() const {
  return impl_->gen;
}

RecordImage KeyedFile::bufferImage() const {
  RecordImage img;
  img.record.assign(static_cast<const char*>(record_), desc().recordSize);
  for (std::size_t m = 0; m < memos_.size() && m < desc().memos.size(); ++m)
    img.memos.emplace_back(memos_[m] ? memos_[m] : "", memos_[m] ? desc().memos[m].size : 0);
  return img;
}

void KeyedFile::loadBuffer(const RecordImage& image) const {
  impl_->load(image);
}

void KeyedFile::unlist(std::int64_t rowid) {
  // Rowid 0, meaning no record, and a rowid already unlisted are ignored, so each is held once.
  if (rowid == 0 || unlisted(rowid)) return;
  impl_->unlisted.push_back(rowid);
  ++impl_->gen;  // the rows read before may hold it
}

void KeyedFile::relist(std::int64_t rowid) {
  // The generation moves only when the rowid was actually unlisted.
  if (std::erase(impl_->unlisted, rowid) > 0) ++impl_->gen;
}

bool KeyedFile::unlisted(std::int64_t rowid) const {
  return std::find(impl_->unlisted.begin(), impl_->unlisted.end(), rowid) != impl_->unlisted.end();
}

const std::string& KeyedFile::Impl::label() const {
  return self.desc().label.empty() ? self.desc().diskName : self.desc().label;
}

bool KeyedFile::Impl::fail(ErrorCode code, const std::string& text) {
  // The error names the opened path, or the resolved one while none is set.
  const std::string name = path.empty() ? self.path() : path;
  return setError(code, name, name + ": " + text);
}

bool KeyedFile::Impl::failSql(int rc, ErrorCode fallback, const std::string& what) {
  std::string msg = what;
  int sysErrno = 0;
  const ErrorCode code = sql::failureCode(db, rc, fallback, &sysErrno);
  // A Damaged result marks the file as found damaged before the error is set.
  if (code == ErrorCode::Damaged) noteDamage();
  // With a connection the message takes its detailed text and any system error; without one, only
  // the result code's generic text.
  if (db) {
    msg += std::string(": ") + sqlite3_errmsg(db);
    if (sysErrno) msg += std::string(" (") + std::strerror(sysErrno) + ")";
  } else {
    msg += std::string(": ") + sqlite3_errstr(rc);
  }
  return fail(code, msg);
}

std::int64_t KeyedFile::records() {
  Impl& d = *impl_;
  if (!d.db) {
    d.fail(ErrorCode::NotOpen, "file not open");
    return -1;
  }
  // Counts every row of the table, unlisted ones included.
  sql::Stmt s(d.db, "SELECT count(*) FROM " + d.schema.table);
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW) {
    d.failSql(sqlite3_errcode(d.db), ErrorCode::FileSystemError, "cannot be counted");
    return -1;
  }
  return sqlite3_column_int64(s.get(), 0);
}

bool KeyedFile::send(std::string_view option) {
  // An option is NAME=value, with trailing blanks cut from the name but not leading ones from the
  // value: "QUICKSCAN =on" turns quick scan on, "QUICKSCAN= on" and a bare "QUICKSCAN" turn it
  // off.
  auto eq = option.find('=');
  std::string name(option.substr(0, eq));
  std::string value(eq == std::string_view::npos ? "" : option.substr(eq + 1));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (strcasecmp(name.c_str(), "QUICKSCAN") == 0) {
    // Only the first two letters are compared, so "ON" or "on." also switch it on.
    impl_->quickScan = strncasecmp(value.c_str(), "on", 2) == 0;
  } else if (strcasecmp(name.c_str(), "RECOVER") == 0) {
    // flock locks vanish with their process: there is never a stale lock to recover.
    impl_->recover = std::atoi(value.c_str());
  } else if (strcasecmp(name.c_str(), "BULKWRITE") == 0 && impl_->db) {
    // A long run of small transactions checkpoints its log rarely, each checkpoint syncing
    // the file: most of such a run's time otherwise. The log stays within the size that
    // journal_size_limit keeps after a checkpoint; CLOSE or "off" checkpoints what is left.
    const bool on = strncasecmp(value.c_str(), "on", 2) == 0;
    sql::exec(impl_->db, on ? "PRAGMA wal_autocheckpoint=16384" : "PRAGMA wal_autocheckpoint=1000");
    if (!on) sql::exec(impl_->db, "PRAGMA wal_checkpoint(PASSIVE)");
  }
  // Always true: unknown options, and BULKWRITE on a closed file, are ignored.
  return true;
}

std::vector<SqlValue> KeyedFile::keyValue(int key) const {
  std::vector<SqlValue> out;
  // One value per key component, in the key's order.
  for (int field : desc_.keys[key].components)
    out.push_back(sql::termValue(desc_, field, static_cast<const char*>(record_)));
  return out;
}

bool KeyedFile::keyBlank(int key) const {
  const auto& comps = desc_.keys[key].components;
  // A key with no components counts as blank.
  return std::all_of(comps.begin(), comps.end(), [&](int field) {
    return sql::fieldBlank(desc_, field, static_cast<const char*>(record_));
  });
}

}  // namespace rt
