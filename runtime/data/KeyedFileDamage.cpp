// Files found damaged: the run's list of them, the check at opening and the writes refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <utility>

#include "runtime/data/KeyedFileImpl.h"

namespace rt {

namespace {

// A file is known by its device and inode, and by the time it was last written: the repaired
// file (put in its place, or mended in place) is another.
struct DamageMark {
  std::pair<dev_t, ino_t> id;
  std::pair<time_t, long> written;
};

bool markOf(const std::string& path, DamageMark& mark) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  mark = {{st.st_dev, st.st_ino}, {st.st_mtim.tv_sec, st.st_mtim.tv_nsec}};
  return true;
}

// The files found damaged in this run, and how many times one was noted.
std::map<std::pair<dev_t, ino_t>, std::pair<time_t, long>>& damagedFiles() {
  static std::map<std::pair<dev_t, ino_t>, std::pair<time_t, long>> files;
  return files;
}
std::uint64_t damageNotes = 1;
int mending = 0;

// Above this many pages SQLite's structural check costs an opening too much (about a
// millisecond a megabyte); damage there is found by the read or write that meets it.
constexpr std::int64_t kCheckedPages = 1024;

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// An emptied log is left behind by every CLOSE; only one with frames holds changes.
bool walHoldsFrames(const std::string& path) {
  struct stat st;
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

MendingDamagedFiles::MendingDamagedFiles() {
  ++mending;
}

MendingDamagedFiles::~MendingDamagedFiles() {
  --mending;
}

void KeyedFile::Impl::noteDamage() {
  if (mending > 0) return;
  damaged = true;
  DamageMark mark;
  if (!markOf(path.empty() ? self.path() : path, mark)) return;
  damagedFiles()[mark.id] = mark.written;
  ++damageNotes;
}

bool KeyedFile::Impl::knownDamaged() {
  if (mending > 0) return false;
  if (damaged || damageSeen == damageNotes) return damaged;
  damageSeen = damageNotes;
  DamageMark mark;
  if (!markOf(path, mark)) return false;
  const auto it = damagedFiles().find(mark.id);
  damaged = it != damagedFiles().end() && it->second == mark.written;
  return damaged;
}

bool KeyedFile::Impl::soundAtOpening(std::string& why) {
  unsigned char h[100];
  struct stat st;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = fd >= 0 && ::fstat(fd, &st) == 0 && ::pread(fd, h, sizeof h, 0) == sizeof h;
  if (fd >= 0) ::close(fd);
  if (!read) return true;  // the schema was read: SQLite tells any trouble with it
  const std::uint32_t raw = bigEndian(h + 16, 2);
  const std::int64_t pageSize = raw == 1 ? 65536 : raw;
  if (pageSize < 512) return true;
  // The page count of the header is SQLite's only while the change counter matches it; with
  // frames in the log the file may stand mid-checkpoint.
  const std::int64_t declared = bigEndian(h + 28, 4);
  if (bigEndian(h + 24, 4) == bigEndian(h + 92, 4) && !walHoldsFrames(path) &&
      st.st_size < declared * pageSize) {
    why = "is cut off: it holds " + std::to_string(st.st_size / pageSize) + " of its " +
          std::to_string(declared) + " pages";
    return false;
  }
  if (st.st_size / pageSize > kCheckedPages) return true;
  sql::Stmt check(db, "PRAGMA quick_check(1)");
  if (!check) return true;
  const int rc = sqlite3_step(check.get());
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (text && std::strcmp(text, "ok") == 0) return true;
    why = std::string("is damaged: ") + (text ? text : "");
    return false;
  }
  if ((rc & 0xff) != SQLITE_CORRUPT) return true;  // busy and the like: no verdict
  why = std::string("is damaged: ") + sqlite3_errmsg(db);
  return false;
}

// Nothing is written to a damaged file, an interrupted change settled in it least of all.
bool KeyedFile::Impl::refuseDamagedWrites(OpenMode m) {
  std::string damage;
  if (mending == 0 && !knownDamaged() && !soundAtOpening(damage)) noteDamage();
  if (!damaged || m.access != Access::ReadWrite) return true;
  return fail(ErrorCode::Damaged, (damage.empty() ? "is damaged" : damage) +
                                      "; it opens for reading only until it is repaired");
}

// Closing writes the log's last frames into the file: still the damaged one after.
void KeyedFile::Impl::closeKeepingDamage(const std::string& file) {
  DamageMark before, after;
  const bool marked =
      damaged && mending == 0 && markOf(file, before) && damagedFiles().count(before.id) > 0;
  sqlite3_close_v2(db);
  if (marked && markOf(file, after) && after.id == before.id)
    damagedFiles()[after.id] = after.written;
}

}  // namespace rt
