/*
 * Salvages a damaged data file into a fresh one and swaps it into place. salvage runs a Salvager
 * whose steps run in order, stopping at the first that fails: open the damaged file (or go on from
 * its pages alone when SQLite refuses it as damaged and it has no log), hold its lock, find its
 * trees, read its pages through scanPages, create a fresh file under a free name, copy the records
 * in one transaction, verify the fresh file by reopening it, then hard-link the damaged file to a
 * dated name and rename the fresh file over the original. Every failing step after the fresh file
 * is made removes it, and each failure leaves a code and why in the SalvageResult.
 */
#include "tarnfix/Salvage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "runtime/data/FileLock.h"
#include "runtime/data/KeyedFile.h"
#include "runtime/data/SqlCore.h"
#include "runtime/text/Paths.h"
#include "tarnfix/PageScan.h"
#include "tarnfix/ScratchFile.h"

namespace tarnfix {
namespace {

namespace fs = std::filesystem;

rt::ErrorCode writeCode(int rc, sqlite3* db) {
  return diskFull(rc, db) ? rt::ErrorCode::DiskFull : rt::ErrorCode::WriteError;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

// symlink_status counts even a dangling link as taken, so no name of ours is made through it.
bool taken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec)) || rt::FileExists(p.string());
}

// The fresh file is made under a name of its own and only then put in place.
std::string freshDiskName(const std::string& diskName) {
  // DOMAINS becomes DOMAINS.salvage, then DOMAINS.salvage-2, -3 and so on until the .db name is
  // free.
  std::string name = diskName + ".salvage";
  for (int n = 2; taken(rt::resolvePath(name + ".db")); ++n)
    name = diskName + ".salvage-" + std::to_string(n);
  return name;
}

std::int64_t walSize(const std::string& path) {
  struct stat st;
  // -1 when there is no log at all; 0 is an empty log.
  return ::stat((path + "-wal").c_str(), &st) == 0 ? st.st_size : -1;
}

// Failures are ignored: either file may not exist.
void unlinkLog(const std::string& path) {
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
}

// SQLite's verdict on the fresh file and its count of records, read anew from the disk.
bool verified(const std::string& path, std::int64_t records, std::string& why) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string result;
  std::int64_t count = -1;
  sqlite3_stmt* s = nullptr;
  // integrity_check(1) returns only the first finding.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  s = nullptr;
  // The one table of the file.
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    const std::string table =
        rt::sql::quote(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    s = nullptr;
    // Counts the rows of the first table listed; count stays -1 when it cannot be read, which
    // never matches.
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      count = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  if (result != "ok")
    why = "the fresh file did not pass SQLite's check: " + result;
  else if (count != records)
    why = "the fresh file holds " + std::to_string(count) + " records";
  return why.empty();
}

}  // namespace

bool diskFull(int rc, sqlite3* db) {
  return rt::sql::failureCode(db, rc, rt::ErrorCode::WriteError) == rt::ErrorCode::DiskFull;
}

std::string damagedName(const std::string& path) {
  const fs::path p(path);
  const std::string name = p.filename().string();
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const std::string date = today();
  // DOMAINS.db becomes DOMAINS.damaged- plus today's date plus .db, then a "-2" before the
  // extension, and so on while taken.
  std::string candidate = stem + ".damaged-" + date + ext;
  for (int n = 2; taken(p.parent_path() / candidate); ++n)
    candidate = stem + ".damaged-" + date + "-" + std::to_string(n) + ext;
  return candidate;
}

namespace {

// The steps of a salvage, each false with the result's code and why. Its members go in the
// order the steps take them up, so they are let go of in reverse: the fresh file before the
// lock, the lock before the damaged file.
class Salvager {
 public:
  explicit Salvager(const rt::FileDesc& desc) : desc_(desc), schema_(desc), original_(desc) {}
  SalvageResult run();

 private:
  // Returns false so a step can end with `return fail(...)`.
  bool fail(rt::ErrorCode code, std::string why) {
    s_.code = code;
    s_.why = std::move(why);
    return false;
  }
  bool openOriginal();
  bool findTrees(Trees& trees);
  bool readPages(PageScan& scan);
  bool createFresh();
  bool copyRecords(const PageScan& scan);
  bool closeFresh(const PageScan& scan);
  bool putInPlace();
  void discard();

  const rt::FileDesc& desc_;
  const rt::sql::Schema schema_;
  SalvageResult s_;
  ScratchFile original_;
  std::string path_;
  fs::path dir_;
  // Whether SQLite opened the file; when false its connection is not used and the pages are read
  // alone.
  bool opened_ = false;
  // Kept over the swap, after the file is closed: no other program of ours opens it meanwhile.
  rt::FileLock hold_;
  rt::FileDesc freshDesc_;
  // Made only in createFresh; discard dereferences it, so discard is only called from createFresh
  // onward.
  std::unique_ptr<ScratchFile> fresh_;
  std::string freshPath_;
};

SalvageResult Salvager::run() {
  PageScan scan;
  // Each step runs only when all before it succeeded; readPages calls findTrees first.
  if (openOriginal() && readPages(scan) && createFresh() && copyRecords(scan) && closeFresh(scan) &&
      putInPlace())
    s_.done = true;
  return s_;
}

bool Salvager::openOriginal() {
  path_ = original_->path();
  dir_ = fs::path(path_).has_parent_path() ? fs::path(path_).parent_path() : ".";
  if (::access(dir_.c_str(), W_OK) != 0 || ::access(path_.c_str(), W_OK) != 0)
    return fail(rt::ErrorCode::ReadOnlyPlace, "the directory or the file is read-only");
  // A file SQLite will not open at all (cut off, say) is read from its pages alone, when no
  // log holds changes of it.
  opened_ = original_->open({rt::Access::ReadWrite, rt::Share::DenyWrite});
  // Only a file refused as damaged with no non-empty log may go on unopened; any other failure
  // stops the salvage.
  if (!opened_ && (rt::errorCode() != rt::ErrorCode::Damaged || walSize(path_) > 0))
    return fail(rt::errorCode(), rt::errors().text);
  std::string why;
  // The lock is taken whether or not SQLite opened the file.
  if (!hold_.acquire(path_, {rt::Access::ReadWrite, rt::Share::DenyWrite}, why))
    return fail(rt::ErrorCode::AccessDenied, why);
  return true;
}

// The file's trees by its own description of them.
bool Salvager::findTrees(Trees& trees) {
  // The pages are read from the file itself: what its log holds goes into it first.
  sqlite3* db = original_->connection();
  sqlite3* schemaOnly = nullptr;
  if (opened_) {
    int logFrames = -1;
    // A TRUNCATE checkpoint copies the log into the file and empties it; frames left behind mean
    // pages read now would miss changes.
    const int rc =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, nullptr);
    if (rc != SQLITE_OK || logFrames > 0)
      return fail(writeCode(rc, db),
                  std::string("its log could not be merged into it: ") + sqlite3_errmsg(db));
  } else {
    // Its description of the tables still reads with SQLite's count of pages set aside.
    sqlite3_open_v2(path_.c_str(), &schemaOnly, SQLITE_OPEN_READONLY, nullptr);
    // writable_schema lets sqlite_master be read from a file SQLite otherwise refuses.
    rt::sql::exec(schemaOnly, "PRAGMA writable_schema = ON");
    db = schemaOnly;
  }
  {
    // rootpage > 0 leaves out views and triggers, which have no tree.
    rt::sql::Stmt q(db, "SELECT type, name, rootpage, sql FROM sqlite_master WHERE rootpage > 0");
    while (q && sqlite3_step(q.get()) == SQLITE_ROW) {
      const auto text = [&q](int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), c));
        return std::string(t ? t : "");
      };
      const auto root = static_cast<std::uint32_t>(sqlite3_column_int64(q.get(), 2));
      if (text(0) == "table" && text(1) == desc_.label) {
        trees.records = root;
        continue;
      }
      // An index matches a key only by exactly the CREATE INDEX text the layout would write; its
      // position is the key's number, anything else is -1.
      const auto key = std::find(schema_.createIndex.begin(), schema_.createIndex.end(), text(3));
      trees.others[root] = text(0) == "index" && key != schema_.createIndex.end()
                               ? static_cast<int>(key - schema_.createIndex.begin())
                               : -1;
    }
  }
  // schemaOnly is null when the file was opened; closing null does nothing.
  sqlite3_close_v2(schemaOnly);
  return true;
}

bool Salvager::readPages(PageScan& scan) {
  Trees trees;
  if (!findTrees(trees)) return false;
  std::string why;
  if (!scanPages(desc_, path_, trees, scan, why)) return fail(rt::ErrorCode::Damaged, why);
  s_.details = scan.notes;
  // Copying adds records refused by a constraint to this.
  s_.notSaved = scan.unreadable + scan.duplicates;
  s_.unknownLost = scan.unknownLost;
  if (scan.duplicates > 0)
    s_.details.push_back(std::to_string(scan.duplicates) +
                         " other copies of records already read differ from them");
  return true;
}

void Salvager::discard() {
  if ((*fresh_)->isOpen()) (*fresh_)->close();
  (*fresh_)->remove();
  unlinkLog(freshPath_);
}

bool Salvager::createFresh() {
  freshDesc_ = desc_;
  freshDesc_.diskName = freshDiskName(desc_.diskName);
  fresh_ = std::make_unique<ScratchFile>(freshDesc_);
  freshPath_ = (*fresh_)->path();
  if ((*fresh_)->create() && (*fresh_)->open({rt::Access::ReadWrite, rt::Share::DenyWrite}))
    return true;
  const rt::ErrorState e = rt::errors();
  discard();
  // An error text mentioning "full" is reported as a full disk.
  return fail(e.text.find("full") != std::string::npos ? rt::ErrorCode::DiskFull : e.code, e.text);
}

// In rowid order: where a unique key clashes, the earlier record is the one kept.
bool Salvager::copyRecords(const PageScan& scan) {
  sqlite3* out = (*fresh_)->connection();
  std::string columns = "rowid";
  // The rowid is bound as ?1, so each record keeps its rowid; the columns follow as ?2 onward.
  std::string params = "?1";
  for (std::size_t i = 0; i < schema_.columns.size(); ++i) {
    columns += ", " + schema_.columns[i];
    params += ", ?" + std::to_string(i + 2);
  }
  rt::sql::Stmt insert(
      out, "INSERT INTO " + schema_.table + " (" + columns + ") VALUES (" + params + ")");
  int wrc = insert ? rt::sql::exec(out, "BEGIN") : SQLITE_ERROR;
  for (auto it = scan.records.begin(); wrc == SQLITE_OK && it != scan.records.end(); ++it) {
    // Each record reuses the prepared insert, so it is reset before its values are bound.
    insert.reset();
    sqlite3_bind_int64(insert.get(), 1, it->first);
    for (std::size_t i = 0; i < it->second.size(); ++i)
      rt::sql::bindValue(insert.get(), static_cast<int>(i + 2), it->second[i]);
    const int step = sqlite3_step(insert.get());
    if (step == SQLITE_DONE) {
      ++s_.saved;
    } else if ((step & 0xff) == SQLITE_CONSTRAINT) {
      ++s_.notSaved;
      s_.details.push_back("record " + std::to_string(it->first) +
                           " not saved: " + sqlite3_errmsg(out));
    } else {
      wrc = step;
    }
  }
  if (wrc == SQLITE_OK) wrc = rt::sql::exec(out, "COMMIT");
  if (wrc == SQLITE_OK) return true;
  std::string text = sqlite3_errmsg(out);
  // The system's error is added when SQLite reports one, such as a full disk.
  if (const int e = sqlite3_system_errno(out)) text += std::string(" (") + std::strerror(e) + ")";
  const rt::ErrorCode code = writeCode(wrc, out);
  // The insert is finalized before discard closes and removes the file.
  insert = {};
  discard();
  return fail(code, "the fresh file could not be written: " + text);
}

bool Salvager::closeFresh(const PageScan& scan) {
  // When the count held is known, unsaved is at least held minus saved: saved 90, unsaved 4, held
  // 100 gives unsaved 10 and held 100, and the loss stays unknown only when the count held is
  // approximate.
  if (s_.unknownLost && scan.held >= 0) {
    s_.notSaved = std::max(s_.notSaved, scan.held - s_.saved);
    s_.held = s_.saved + s_.notSaved;
    s_.aboutHeld = scan.aboutHeld;
    s_.unknownLost = scan.aboutHeld;
  }
  if (!(*fresh_)->close()) {
    const rt::ErrorState e = rt::errors();
    discard();
    return fail(e.code, e.text);
  }
  // The fresh file's log is removed after closing, so verification reads the file alone.
  unlinkLog(freshPath_);
  std::string why;
  // Verified against `saved` read anew from disk, so a wrong count discards the fresh file.
  if (verified(freshPath_, s_.saved, why)) return true;
  discard();
  return fail(rt::ErrorCode::WriteError, why);
}

// The swap: the name never stands empty, and no log of the damaged file is left beside the
// fresh one, where SQLite would take its pages for the fresh file's.
bool Salvager::putInPlace() {
  original_->close();
  // A non-empty log after closing means another program wrote during the salvage.
  if (walSize(path_) > 0) {
    discard();
    return fail(rt::ErrorCode::FileChanged, "it was written to while being salvaged");
  }
  unlinkLog(path_);
  std::string kept;
  for (int attempt = 0; attempt < 3 && kept.empty(); ++attempt) {
    const std::string name = damagedName(path_);
    const std::string target = (dir_ / name).string();
    // link keeps the damaged file under its new name while the original name stays, so the name
    // never stands empty; EEXIST retries with a fresh name up to three times.
    if (::link(path_.c_str(), target.c_str()) == 0)
      kept = name;
    else if (errno != EEXIST)
      break;
  }
  if (kept.empty()) {
    const std::string text = std::strerror(errno);
    discard();
    return fail(rt::ErrorCode::WriteError, "the damaged file could not be kept: " + text);
  }
  // rename replaces the original name with the fresh file in one step.
  if (::rename(freshPath_.c_str(), path_.c_str()) != 0) {
    const std::string text = std::strerror(errno);
    ::unlink((dir_ / kept).c_str());
    discard();
    return fail(rt::ErrorCode::WriteError, "the fresh file could not be put in place: " + text);
  }
  s_.keptAs = kept;
  return true;
}

}  // namespace

SalvageResult salvage(const rt::FileDesc& desc) {
  return Salvager(desc).run();
}

}  // namespace tarnfix
