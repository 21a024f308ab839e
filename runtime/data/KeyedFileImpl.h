// The state behind a KeyedFile, shared with View and Transaction; no caller outside the data
// layer includes it. Its members are defined by concern in KeyedFile*.cpp: Open, Schema,
// Cursor, Write, AsRead (the record as read) and Damage.
#pragma once

#include <map>

#include "runtime/data/FileLock.h"
#include "runtime/data/KeyedFile.h"
#include "runtime/data/SqlCore.h"
#include "runtime/text/Unaligned.h"

namespace rt {

namespace journal {
struct FilePart;
}

// Whether the log beside a file holds frames, that is changes.
bool walHoldsFrames(const std::string& path);

// How long a data file's connection waits for another's lock before it gives up.
constexpr int kFileBusyMs = 250;

struct KeyedFile::Impl {
  enum class Mode { Record, Key, KeyThenRecord };
  enum class Anchor { Start, Value, Row };

  explicit Impl(KeyedFile& owner) : self(owner), schema(owner.desc()) {}

  KeyedFile& self;
  sql::Schema schema;
  sqlite3* db = nullptr;
  OpenMode mode;
  std::string path;
  FileLock lock;
  bool appending = false;
  std::uint64_t gen = 0;
  std::uint64_t serial = 0;  // counts opens, so rows a view sorted in memory are known stale
  bool quickScan = false;
  std::vector<std::int64_t> unlisted;  // rows views pass over
  int recover = 0;
  bool damaged = false;
  std::uint64_t damageSeen = 0;  // the run's count of damaged files when last looked up
  // Set while a transaction over several files holds this one: what the change has done.
  journal::FilePart* part = nullptr;
  // A change of this file failed and could not be taken back or finished at once.
  bool unsettled = false;

  sql::Stmt insert, update, erase, byRowid;
  std::vector<sql::Stmt> getByKey;
  // Seek statements of the cursor and of the views over this file, by their text; finalized
  // with the connection.
  std::map<std::string, sql::Stmt> statements;
  sql::Stmt& statement(const std::string& text) {
    auto& s = statements[text];
    if (!s && db) s.prepare(db, text);
    return s;
  }
  sql::StatementFor statementFor() {
    return [this](const std::string& text) -> sql::Stmt& { return statement(text); };
  }

  struct Cursor {
    Mode mode = Mode::Record;
    int key = -1;
    Anchor anchor = Anchor::Start;
    std::vector<SqlValue> values;
    std::int64_t rowid = 0;
  } cur;

  // The current record and the values it was read (or last written) with, which PUT and
  // DELETE expect to find stored. Plain bytes that each procedure thread keeps its own copy
  // of, as it does the record buffers: [current][rowid read][read mark][record][memos].
  static constexpr int kHeldInts = 4;
  std::vector<char> held;
  std::int64_t current() const { return heldInt(0); }
  void setCurrent(std::int64_t rowid) { setHeldInt(0, rowid); }
  std::int64_t readRow() const { return heldInt(1); }
  char* readRecord() { return held.data() + kHeldInts * sizeof(std::int64_t); }
  char* readMemo(std::size_t m);
  std::int64_t heldInt(int slot) const {
    return loadUnaligned<std::int64_t>(held.data() + slot * sizeof(std::int64_t));
  }
  void setHeldInt(int slot, std::int64_t v) { storeUnaligned(held.data() + slot * sizeof v, v); }
  void forgetCurrent() {
    setCurrent(0);
    setHeldInt(1, 0);
    setReadMark({});
  }

  // Where the stored rows stand, as far as this connection can tell: inside its own write
  // transaction no other connection writes, so rows read there stay as read until this
  // connection writes a row or the transaction ends. {0, 0} outside such a transaction.
  struct Mark {
    std::int64_t span = 0;  // transactionEnds when read
    std::int64_t changes = 0;
    bool operator==(const Mark&) const = default;
  };
  // Counts the ends of this connection's transactions and savepoints: commits and rollbacks.
  std::int64_t transactionEnds = 1;
  Mark writeMark() const;
  Mark readMark() const { return {heldInt(2), heldInt(3)}; }
  void setReadMark(const Mark& m) {
    setHeldInt(2, m.span);
    setHeldInt(3, m.changes);
  }
  Mark batchMark;  // when the batch was read
  // Hooks the connection's commits and rollbacks to transactionEnds.
  void countTransactionEnds();

  std::vector<RecordImage> batch;
  std::vector<RecordImage> spare;  // read rows whose buffers the next batch reuses
  std::size_t batchPos = 0;
  bool batchValid = false;
  bool batchForward = true;
  bool batchEnd = false;
  std::int64_t batchSize = 4;

  const std::string& label() const;
  bool fail(ErrorCode code, const std::string& text);
  bool failSql(int rc, ErrorCode fallback, const std::string& what);
  // Notes the file as damaged for the rest of the run; whether it is known to be.
  void noteDamage();
  bool knownDamaged();
  // The check at opening, cheap enough for every one; false with why when damaged.
  bool soundAtOpening(std::string& why);
  // At opening: a damaged file opens for reading only.
  bool refuseDamagedWrites(OpenMode m);
  // Closes the connection; a file noted damaged stays noted over what the close writes to it.
  void closeKeepingDamage(const std::string& file);
  bool openDb(OpenMode m, bool checkKeys);
  // The steps of an opening.
  bool layoutFits();
  bool mayOpen(OpenMode m);
  int connectTo(const std::string& uri, OpenMode m);
  bool connect(OpenMode m);
  bool readSchema(OpenMode m, bool checkKeys);
  bool setUpForWriting();
  void closeDb();
  bool prepareStatements();
  bool ready(sql::Stmt& s);
  bool checkSchema(bool checkKeys);
  bool commitAppends();
  sql::Ordering ordering(int key) const;
  bool fetch(bool forward);
  bool step(bool forward);
  bool locate();
  void load(const RecordImage& img) const;
  // Takes the buffers as the current record's values as read, the rows standing at `mark`.
  void keepAsRead(const Mark& mark);
  void keepAsRead() { keepAsRead(writeMark()); }
  RecordImage asRead();
  void holdAsRead(const RecordImage& image);
  // False (RecordChanged) when the current record is stored with other values than it was
  // read with; NoRecord when it is gone.
  bool unchangedSinceRead();
  // Whether a record and its memos (memo(m) gives memo m) hold what the current record was read
  // with; a memo this file keeps no buffer for was not read and does not count.
  template <class MemoAt>
  bool sameAsRead(const char* record, MemoAt memo);
  void invalidate() {
    batchValid = false;
    batchSize = 4;
  }
  bool inBatch(std::int64_t rowid) const;
  // Open, for writing, and still the directory's file when a change begins.
  bool writable();
  // False (FileChanged) when the file or its log was removed, replaced or written by another
  // program since it was opened: a change then would go where no one reads it.
  bool stillInPlace();
  bool rebuildKeys();
  // Undoes or finishes, whole and in every file of it, each change an interruption or a
  // failure left in this file; false (Unsettled) when one of them cannot be yet.
  bool settleChanges();
  // Listed among the program's open files, or no longer.
  void noteOpen(bool open);
  // Inside a change: the current record's stored values, kept before its first update.
  bool keepFormerValues();
  // A file made anew or removed: nothing of an earlier change applies to it.
  bool forgetChanges();
};

}  // namespace rt
