#include "runtime/data/Transaction.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/data/ChangeJournal.h"
#include "runtime/data/CommitObserver.h"
#include "runtime/data/KeyedFileImpl.h"

namespace rt {

namespace {

bool journalOn = true;

using journal::directoryOf;
using journal::nameOf;

bool begin(KeyedFile::Impl& d) {
  if (!sqlite3_get_autocommit(d.db)) return true;
  if (!d.stillInPlace()) return false;
  if (int rc = sql::exec(d.db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
    return d.failSql(rc, ErrorCode::AccessDenied, "transaction refused");
  return true;
}

// A COMMIT of a file inside a journalled change; rolled back when it fails.
bool commitFile(KeyedFile::Impl& d) {
  if (commitToFail()) {
    sql::exec(d.db, "ROLLBACK");
    return d.fail(ErrorCode::WriteError,
                  std::string("changes not written: ") + sqlite3_errstr(SQLITE_IOERR_WRITE));
  }
  const int rc = sql::exec(d.db, "COMMIT");
  if (rc == SQLITE_OK) return true;
  d.failSql(rc, ErrorCode::WriteError, "changes not written");
  if (!sqlite3_get_autocommit(d.db)) sql::exec(d.db, "ROLLBACK");
  return false;
}

bool runDeletes(KeyedFile::Impl& d, const std::vector<std::int64_t>& rowids) {
  if (!d.ready(d.erase)) return false;
  for (std::int64_t rowid : rowids) {
    sqlite3_stmt* s = d.erase.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, rowid);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) {
      sqlite3_reset(s);
      return d.failSql(rc, ErrorCode::WriteError, "record not deleted");
    }
  }
  sqlite3_reset(d.erase.get());
  return true;
}

// Takes back the first phase of a change that was not decided: its additions go, its updated
// rows get their former values again.
bool undoFirstPhase(KeyedFile::Impl& d, const std::vector<std::int64_t>& inserted,
                    const std::vector<std::pair<std::int64_t, std::string>>& images) {
  if (!runDeletes(d, inserted) || !d.ready(d.update)) return false;
  const int rowParam = static_cast<int>(d.schema.columns.size()) + 1;
  for (const auto& [rowid, values] : images) {
    sqlite3_stmt* s = d.update.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!journal::bindPacked(s, 1, values))
      return d.fail(ErrorCode::InvalidFile, "a journalled record cannot be read back");
    sqlite3_bind_int64(s, rowParam, rowid);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) {
      sqlite3_reset(s);
      return d.failSql(rc, ErrorCode::WriteError, "record not restored");
    }
  }
  sqlite3_reset(d.update.get());
  return true;
}

bool inTransaction(KeyedFile::Impl& d, const std::function<bool()>& work) {
  if (!begin(d)) return false;
  bool ok = work();
  if (ok) {
    if (int rc = sql::exec(d.db, "COMMIT"); rc != SQLITE_OK)
      ok = d.failSql(rc, ErrorCode::WriteError, "changes not written");
  }
  if (!ok && !sqlite3_get_autocommit(d.db)) sql::exec(d.db, "ROLLBACK");
  return ok;
}

}  // namespace

void setChangeJournal(bool on) {
  journalOn = on;
}

Transaction::Transaction(std::initializer_list<KeyedFile*> files)
    : Transaction(std::vector<KeyedFile*>(files)) {}

Transaction::Transaction(std::vector<KeyedFile*> files) {
  for (KeyedFile* f : files) {
    if (!f || !f->isOpen() || f->isReadOnly()) continue;
    KeyedFile::Impl& d = *f->impl_;
    if (!d.commitAppends() || (d.unsettled && !d.settleChanges())) {
      failed_ = f;
      rollback();
      return;
    }
    if (!sqlite3_get_autocommit(d.db)) {
      // Inside an outer transaction: a savepoint, so that this one can still be taken back
      // alone while the outer keeps everything else.
      static unsigned serial = 0;
      Nested n{f, "tw" + std::to_string(++serial)};
      if (d.part) n.kept = {d.part->inserted.size(), d.part->deleted.size(), d.part->images.size()};
      if (int rc = sql::exec(d.db, ("SAVEPOINT " + n.name).c_str()); rc != SQLITE_OK) {
        d.failSql(rc, ErrorCode::AccessDenied, "transaction refused");
        failed_ = f;
        rollback();
        return;
      }
      nested_.push_back(std::move(n));
      continue;
    }
    if (!begin(d)) {
      failed_ = f;
      rollback();
      return;
    }
    files_.push_back(f);
  }
  active_ = true;
  bool oneDirectory = true;
  for (KeyedFile* f : files_)
    oneDirectory =
        oneDirectory && directoryOf(f->impl_->path) == directoryOf(files_[0]->impl_->path);
  if (journalOn && files_.size() > 1 && oneDirectory) {
    parts_.resize(files_.size());  // never resized again: the files point into it
    for (std::size_t i = 0; i < files_.size(); ++i) files_[i]->impl_->part = &parts_[i];
  }
}

Transaction::~Transaction() {
  if (active_) rollback();
}

void Transaction::release() {
  for (KeyedFile* f : files_) {
    KeyedFile::Impl& d = *f->impl_;
    d.part = nullptr;
    d.invalidate();
    ++d.gen;
  }
  files_.clear();
  parts_.clear();
}

bool Transaction::commit() {
  if (!active_) return false;
  active_ = false;
  for (const Nested& n : nested_) sql::exec(n.file->impl_->db, ("RELEASE " + n.name).c_str());
  nested_.clear();
  std::size_t changed = 0;
  for (const journal::FilePart& p : parts_) changed += p.empty() ? 0 : 1;
  bool ok = true;
  if (journalled() && changed > 1) {
    ok = commitJournalled();
  } else {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      KeyedFile::Impl& d = *files_[i]->impl_;
      if (!d.db || sqlite3_get_autocommit(d.db)) continue;
      // One file changed: its own COMMIT is all-or-nothing, its deletions go in it.
      const bool deleted = !journalled() || runDeletes(d, parts_[i].deleted);
      if (int rc = deleted ? sql::exec(d.db, "COMMIT") : SQLITE_ERROR; rc != SQLITE_OK) {
        if (deleted) d.failSql(rc, ErrorCode::WriteError, "changes not written");
        sql::exec(d.db, "ROLLBACK");
        if (ok) failed_ = files_[i];
        ok = false;
      }
    }
  }
  release();
  return ok;
}

// A commit over several changed files: the journal lists the change, the first phase commits
// the additions and updates, the deletions wait uncommitted for the decision, and the second
// phase commits them. Until the decision every failure takes the whole change back.
class Transaction::JournalledCommit {
 public:
  explicit JournalledCommit(Transaction& t) : t_(t) {}
  bool run();

 private:
  bool listChange();
  bool commitFirstPhase();
  bool runDeletions();
  bool decide();
  bool undo();
  bool finishDeletions();

  std::size_t files() const { return t_.files_.size(); }
  KeyedFile::Impl& file(std::size_t i) const { return *t_.files_[i]->impl_; }
  journal::FilePart& part(std::size_t i) const { return t_.parts_[i]; }
  // Ends what each file still has open of the change, taking it back.
  void rollBackOpen() const {
    for (std::size_t i = 0; i < files(); ++i)
      if (!sqlite3_get_autocommit(file(i).db)) sql::exec(file(i).db, "ROLLBACK");
  }

  Transaction& t_;
  journal::Journal* j_ = nullptr;
  std::int64_t id_ = 0;
  std::vector<std::size_t> committed_;  // the files whose first phase is committed
  std::size_t failedAt_ = 0;
};

bool Transaction::commitJournalled() {
  return JournalledCommit(*this).run();
}

bool Transaction::JournalledCommit::run() {
  if (!listChange()) return false;
  reachCommitPoint(CommitPoint::ChangeBegun);
  if (!commitFirstPhase() || !runDeletions() || !decide()) return undo();
  reachCommitPoint(CommitPoint::ChangeDecided);
  if (!finishDeletions()) return false;
  if (j_->end(id_)) reachCommitPoint(CommitPoint::ChangeEnded);
  return true;
}

bool Transaction::JournalledCommit::listChange() {
  const std::string dir = directoryOf(file(0).path);
  j_ = journal::Journal::of(dir, true);
  std::vector<std::pair<std::string, const journal::FilePart*>> listed;
  for (std::size_t i = 0; i < files(); ++i) {
    if (part(i).empty()) continue;
    listed.emplace_back(nameOf(file(i).path), &part(i));
  }
  if (j_ && j_->begin(listed, id_)) return true;
  const std::string why = j_ ? j_->error() : "the change journal cannot be opened in " + dir;
  for (std::size_t i = 0; i < files(); ++i) sql::exec(file(i).db, "ROLLBACK");
  t_.failed_ = t_.files_[0];
  return setError(ErrorCode::WriteError, file(0).label(), why);
}

// Additions and updates, parents first as the files were given.
bool Transaction::JournalledCommit::commitFirstPhase() {
  for (std::size_t i = 0; i < files(); ++i) {
    if (!part(i).firstPhaseWrites()) continue;
    failedAt_ = i;
    if (!commitFile(file(i))) return false;
    committed_.push_back(i);
    reachCommitPoint(CommitPoint::FileCommitted);
  }
  return true;
}

// The deletions run, uncommitted, in every file before the decision: one that a file
// refuses still leaves the whole change to be taken back.
bool Transaction::JournalledCommit::runDeletions() {
  for (std::size_t n = files(); n-- > 0;) {
    KeyedFile::Impl& d = file(n);
    failedAt_ = n;
    if (part(n).deleted.empty()) {
      if (!sqlite3_get_autocommit(d.db) && sql::exec(d.db, "COMMIT") != SQLITE_OK) return false;
      continue;
    }
    if (!begin(d) || !runDeletes(d, part(n).deleted)) return false;
  }
  return true;
}

bool Transaction::JournalledCommit::decide() {
  if (j_->decide(id_)) return true;
  failedAt_ = 0;
  return setError(ErrorCode::WriteError, file(0).label(), j_->error());
}

bool Transaction::JournalledCommit::undo() {
  const ErrorState failure = errors();
  rollBackOpen();
  // A file whose first phase was not committed has nothing to take back; its journalled
  // rows were never stored and may yet be another record's.
  bool undone = true;
  for (std::size_t i = 0; i < files(); ++i)
    if (std::find(committed_.begin(), committed_.end(), i) == committed_.end() && !part(i).empty())
      undone = j_->finished(id_, nameOf(file(i).path)) && undone;
  // Children first, and no parent's additions taken back while a child's stay: an undo
  // that fails (the disk full) leaves the rest, whole, to the files' next opening.
  for (auto i = committed_.rbegin(); undone && i != committed_.rend(); ++i) {
    KeyedFile::Impl& d = file(*i);
    undone =
        inTransaction(d, [&] { return undoFirstPhase(d, part(*i).inserted, part(*i).images); }) &&
        j_->finished(id_, nameOf(d.path));
  }
  if (undone) j_->end(id_);
  // Nothing may be written over what is left before it is settled.
  for (std::size_t i = 0; i < files(); ++i) file(i).unsettled = file(i).unsettled || !undone;
  t_.failed_ = t_.files_[failedAt_];
  errors() = failure;
  return false;
}

// The deletions committed, children first so that no record outlives its parent. Once decided
// the change can only go forward: a failed COMMIT is tried once more; when that fails too, the
// files after it keep their records until the change is finished at the next start.
bool Transaction::JournalledCommit::finishDeletions() {
  for (std::size_t n = files(); n-- > 0;) {
    KeyedFile::Impl& d = file(n);
    if (part(n).deleted.empty()) continue;
    if (commitFile(d) || (begin(d) && runDeletes(d, part(n).deleted) && commitFile(d))) {
      reachCommitPoint(CommitPoint::FileFinished);
      continue;
    }
    t_.failed_ = t_.files_[n];
    for (std::size_t i = 0; i < files(); ++i) file(i).unsettled = true;
    setError(ErrorCode::WriteError, d.label(),
             errors().text +
                 "; the deletion is finished before anything else is written to "
                 "the files");
    rollBackOpen();
    return false;
  }
  return true;
}

void Transaction::rollback() {
  active_ = false;
  for (const Nested& n : nested_) {
    KeyedFile::Impl& d = *n.file->impl_;
    sql::exec(d.db, ("ROLLBACK TO " + n.name).c_str());
    sql::exec(d.db, ("RELEASE " + n.name).c_str());
    ++d.transactionEnds;  // the rows are again as they were at the savepoint
    if (d.part) d.part->truncate(n.kept);
    d.invalidate();
    ++d.gen;
  }
  nested_.clear();
  for (KeyedFile* f : files_) {
    KeyedFile::Impl& d = *f->impl_;
    if (d.db && !sqlite3_get_autocommit(d.db)) sql::exec(d.db, "ROLLBACK");
  }
  release();
}

}  // namespace rt
