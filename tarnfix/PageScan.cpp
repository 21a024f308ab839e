/*
 * Recovers a table's records from a damaged SQLite file by reading its pages directly, without the
 * SQLite library. Pages opens the file, checks its header and reads single pages; Scanner then
 * labels every page in `kind_` in a fixed order: pages cut off by the file's end, the free list,
 * reserved pages, the schema tree on page 1, then every tree named in `trees.others`, keeping
 * those key indexes that read whole and sorted. Only pages still Unknown after that are read as
 * record leaves, so every marking step must run before readLeaves. merge then drops leaves that
 * turn out to be overflow pages, checks each record against the trusted indexes and fills `out`
 * with records, duplicates, unreadable counts, notes and an estimate of how many records the file
 * held.
 */
#include "tarnfix/PageScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "runtime/data/SqlCore.h"
#include "runtime/text/Dates.h"

namespace tarnfix {
namespace {

using Bytes = std::vector<unsigned char>;

// Big-endian, as every number in the file is: bytes 0x10 0x00 give 4096.
std::uint32_t be16(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 8) | p[1];
}
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// Bytes used, 0 when the varint runs past `end`.
int varint(const unsigned char* p, const unsigned char* end, std::uint64_t& v) {
  // The result is built up a byte at a time, so it starts from zero even when the read fails.
  v = 0;
  for (int i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    // The ninth byte gives all eight of its bits, so nine bytes cover a full 64-bit value.
    if (i == 8) {
      v = (v << 8) | p[i];
      return 9;
    }
    v = (v << 7) | (p[i] & 0x7f);
    // A clear top bit ends the number: 0x81 0x00 gives (1 << 7) | 0 = 128, with 2 bytes used.
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0;
}

// A page's role as the scan learns it; each value is stored in a byte of `kind_`.
enum Kind : unsigned char { Unknown, Free, Schema, Overflow, Index, Table, Reserved };

enum PageType : unsigned char {
  IndexInterior = 0x02,
  TableInterior = 0x05,
  IndexLeaf = 0x0A,
  TableLeaf = 0x0D,
};

class Pages {
 public:
  ~Pages() {
    if (fd_ >= 0) ::close(fd_);
  }

  // On success the header, usable page size and page count are set; on failure `why` says why.
  bool open(const std::string& path, std::string& why) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    unsigned char h[100];
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || ::pread(fd_, h, sizeof h, 0) != sizeof h) {
      why = std::string("cannot be read: ") + std::strerror(errno ? errno : EIO);
      return false;
    }
    header_.assign(h, h + sizeof h);
    if (std::memcmp(h, "SQLite format 3", 16) != 0) {
      why = "its header is damaged";
      return false;
    }
    // The header stores 65536 as 1 because the value does not fit in 16 bits.
    size_ = be16(h + 16) == 1 ? 65536 : be16(h + 16);
    // The page size must be a power of two from 512 to 65536. h[20] is the count of reserved bytes
    // at each page's end, and at least 480 usable bytes must remain.
    if (size_ < 512 || size_ > 65536 || (size_ & (size_ - 1)) || size_ - h[20] < 480) {
      why = "its header names no valid page size";
      return false;
    }
    usable_ = size_ - h[20];
    // A partial page at the file's end is not counted.
    count_ = static_cast<std::uint32_t>(st.st_size / size_);
    return true;
  }

  // Page numbers run from 1; a page outside 1..count or a short read gives false.
  bool read(std::uint32_t n, Bytes& out) const {
    out.resize(size_);
    return n >= 1 && n <= count_ &&
           ::pread(fd_, out.data(), size_, static_cast<off_t>(n - 1) * size_) ==
               static_cast<ssize_t>(size_);
  }

  const unsigned char* header() const { return header_.data(); }
  std::uint32_t usable() const { return usable_; }
  std::uint32_t count() const { return count_; }

 private:
  int fd_ = -1;
  Bytes header_;
  std::uint32_t size_ = 0;
  std::uint32_t usable_ = 0;
  std::uint32_t count_ = 0;
};

// A b-tree page's header and cell pointers, checked to lie within the page.
struct Node {
  unsigned char type = 0;
  std::uint32_t rightChild = 0;
  std::vector<std::uint32_t> cells;  // offsets into the page
};

bool parseNode(const Bytes& page, std::uint32_t number, std::uint32_t usable, Node& node) {
  // Page 1 begins with the 100-byte file header, so its b-tree header follows it.
  const std::uint32_t at = number == 1 ? 100 : 0;
  node.type = page[at];
  const bool interior = node.type == IndexInterior || node.type == TableInterior;
  if (!interior && node.type != IndexLeaf && node.type != TableLeaf) return false;
  // Interior pages carry a 4-byte right child pointer after the 8 header bytes a leaf has.
  const std::uint32_t headerSize = interior ? 12 : 8;
  const std::uint32_t cells = be16(&page[at + 3]);
  const std::uint32_t pointers = at + headerSize;
  // The two-byte cell pointer array must end within the usable bytes. Callers check the offsets it
  // holds before reading cells.
  if (pointers + 2 * cells > usable) return false;
  if (interior) node.rightChild = be32(&page[at + 8]);
  node.cells.clear();
  for (std::uint32_t i = 0; i < cells; ++i) node.cells.push_back(be16(&page[pointers + 2 * i]));
  return true;
}

// The values of a record in SQLite's format; false when it is damaged or holds a kind of
// value (NULL, blob) that no record or key of ours stores.
bool parseRecord(const std::string& payload, std::vector<rt::SqlValue>& values, std::string& why) {
  const auto* p = reinterpret_cast<const unsigned char*>(payload.data());
  const unsigned char* end = p + payload.size();
  std::uint64_t headerSize = 0;
  int used = varint(p, end, headerSize);
  // The header size counts its own varint, and it cannot be longer than the payload.
  if (!used || headerSize > payload.size()) return (why = "its record header is damaged", false);
  std::vector<std::uint64_t> types;
  // Each serial type is a varint read only within the header, so a type cannot spill into the
  // values.
  for (const unsigned char* h = p + used; h < p + headerSize; h += used) {
    std::uint64_t t = 0;
    used = varint(h, p + headerSize, t);
    if (!used) return (why = "its record header is damaged", false);
    types.push_back(t);
  }
  // Bytes used by the integer serial types 1 to 6; index 0 is a placeholder.
  static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
  const unsigned char* v = p + headerSize;
  values.clear();
  for (const std::uint64_t t : types) {
    const std::uint64_t left = static_cast<std::uint64_t>(end - v);
    // Odd types from 13 up are text of (t - 13) / 2 bytes; for example t = 19 is 3 bytes.
    if (t >= 13 && t % 2 == 1 && (t - 13) / 2 <= left) {
      values.emplace_back(std::string(reinterpret_cast<const char*>(v), (t - 13) / 2));
      v += (t - 13) / 2;
    } else if (t == 7 && left >= 8) {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = (bits << 8) | v[i];
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      values.emplace_back(d);
      v += 8;
    } else if (t == 8 || t == 9) {
      values.emplace_back(std::int64_t{t == 9});
    } else if (t >= 1 && t <= 6 && left >= static_cast<std::uint64_t>(kIntBytes[t])) {
      // Starting from all ones when the top bit is set sign-extends the value: a one-byte 0xFF
      // becomes -1.
      std::uint64_t bits = v[0] & 0x80 ? ~std::uint64_t{0} : 0;
      for (int b = 0; b < kIntBytes[t]; ++b) bits = (bits << 8) | v[b];
      values.emplace_back(static_cast<std::int64_t>(bits));
      v += kIntBytes[t];
    } else {
      return (why = "it does not fit the record layout", false);
    }
  }
  // Every byte of the payload must belong to a value.
  if (v != end) return (why = "it does not fit the record layout", false);
  return true;
}

// SQLite's order of the values an index holds: numbers before text, text byte by byte.
int compareValues(const rt::SqlValue& a, const rt::SqlValue& b) {
  const auto* at = std::get_if<std::string>(&a);
  const auto* bt = std::get_if<std::string>(&b);
  // Text sorts after any number; two texts compare as raw bytes.
  if (at || bt) {
    if (!at || !bt) return at ? 1 : -1;
    const int c = at->compare(*bt);
    return (c > 0) - (c < 0);
  }
  const auto* ai = std::get_if<std::int64_t>(&a);
  const auto* bi = std::get_if<std::int64_t>(&b);
  // Two integers compare exactly. Only a mixed pair or two doubles go through double.
  if (ai && bi) return (*ai > *bi) - (*ai < *bi);
  const double ad = ai ? static_cast<double>(*ai) : std::get<double>(a);
  const double bd = bi ? static_cast<double>(*bi) : std::get<double>(b);
  return (ad > bd) - (ad < bd);
}

// Values are compared in turn; when one entry is a prefix of the other, the shorter sorts first.
int compareEntries(const std::vector<rt::SqlValue>& a, const std::vector<rt::SqlValue>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const int c = compareValues(a[i], b[i])) return c;
  return (a.size() > b.size()) - (a.size() < b.size());
}

class Scanner {
 public:
  // `kind_` holds one slot per page plus slot 0, so page numbers index it directly.
  Scanner(const rt::FileDesc& desc, const Pages& pages, PageScan& out)
      : desc_(desc), pages_(pages), out_(out), kind_(pages.count() + 1, Unknown) {}

  // Pages the header counts beyond the end of the file held records no one can count.
  void markCutOff() {
    // The header's page count at offset 28 is trusted only when the counters at offsets 24 and 92
    // agree.
    const std::uint32_t declared = be32(pages_.header() + 28);
    if (be32(pages_.header() + 24) != be32(pages_.header() + 92) || declared <= pages_.count())
      return;
    out_.unknownLost = true;
    out_.notes.push_back("the file ends after page " + std::to_string(pages_.count()) + " of " +
                         std::to_string(declared));
  }

  void markFreelist() {
    const unsigned char* h = pages_.header();
    std::uint32_t trunk = be32(h + 32);
    Bytes page;
    // `seen` bounds the walk: more trunks than there are pages means the chain loops.
    for (std::uint32_t seen = 0; trunk != 0; ++seen) {
      if (seen > pages_.count() || !valid(trunk) || !pages_.read(trunk, page)) {
        out_.notes.push_back("the list of free pages is damaged at page " + std::to_string(trunk));
        return;
      }
      // Pages already marked Free are marked again without complaint.
      kind_[trunk] = Free;
      const std::uint32_t leaves = be32(&page[4]);
      // A trunk holds its next pointer and leaf count in 8 bytes, then 4-byte leaf numbers. With
      // 4096 usable bytes it holds at most 1022 leaves.
      if (leaves > pages_.usable() / 4 - 2) {
        out_.notes.push_back("free list page " + std::to_string(trunk) + " is damaged");
        return;
      }
      for (std::uint32_t i = 0; i < leaves; ++i)
        if (const std::uint32_t leaf = be32(&page[8 + 4 * i]); valid(leaf)) kind_[leaf] = Free;
      trunk = be32(&page[0]);
    }
  }

  void markReserved() {
    // The page that holds the file's lock bytes, and the pointer maps of auto-vacuum files.
    const std::uint64_t pageSize = pages_.usable() + pages_.header()[20];
    // The page holding byte 2^30 of the file: with 4096-byte pages it is page 262145.
    const std::uint64_t lockPage = (std::uint64_t{1} << 30) / pageSize + 1;
    if (lockPage <= pages_.count()) kind_[lockPage] = Reserved;
    // A zero at offset 52 means the file keeps no pointer-map pages.
    if (be32(pages_.header() + 52) == 0) return;
    // Pointer maps lie at page 2 and then every usable / 5 + 1 pages; with 4096 usable bytes that
    // is every 820 pages.
    const std::uint32_t step = pages_.usable() / 5 + 1;
    for (std::uint64_t p = 2; p <= pages_.count(); p += step) kind_[p] = Reserved;
  }

  // Marks a whole tree, in its order: its pages, and the overflow chains of its cells. A page
  // of it that cannot be parsed still belongs to it. The index of `key` (not -1) is kept when
  // it reads whole and in order.
  void markTree(std::uint32_t root, Kind kind, int key) {
    struct Frame {
      Bytes page;
      Node node;
      std::size_t next = 0;
      // An interior cell is visited twice: first to walk its left child, then for its own payload.
      bool below = false;  // the child before the next cell has been walked
    };
    std::vector<Frame> stack;
    bool whole = true;
    Index index;
    std::vector<rt::SqlValue> last;
    // An index entry holds the key's components and then the rowid, so it is one value wider than
    // the key.
    const std::size_t width = key < 0 ? 0 : desc_.keys[key].components.size() + 1;
    auto enter = [&](std::uint32_t n) {
      // Page 1 is allowed only so that the schema tree can start there. A page already marked,
      // whether by this tree (a cycle) or by another, makes the tree not whole.
      if ((n != 1 && !valid(n)) || kind_[n] != Unknown) return void(whole = false);
      kind_[n] = kind;
      Frame f;
      if (!pages_.read(n, f.page) || !parseNode(f.page, n, pages_.usable(), f.node))
        return void(whole = false);
      stack.push_back(std::move(f));
    };
    enter(root);
    while (!stack.empty()) {
      Frame& f = stack.back();
      const bool interior = f.node.type == IndexInterior || f.node.type == TableInterior;
      // After the last cell, the frame is popped and its right child is walked.
      if (f.next == f.node.cells.size()) {
        const std::uint32_t right = interior ? f.node.rightChild : 0;
        stack.pop_back();
        if (right) enter(right);
        continue;
      }
      const std::uint32_t off = f.node.cells[f.next];
      // A cell must leave room for at least a 4-byte child pointer within the usable bytes.
      if (off + 4 > pages_.usable()) {
        whole = false;
        ++f.next;
        continue;
      }
      if (interior && !f.below) {
        f.below = true;
        enter(be32(&f.page[off]));
        continue;
      }
      f.below = false;
      ++f.next;
      // Table interior cells hold only a child and a rowid, so they carry no payload.
      if (f.node.type == TableInterior) continue;  // a key and a child only
      std::string payload;
      std::vector<std::uint32_t> chain;
      std::int64_t rowid = 0;
      std::string why;
      // In an index interior cell the payload follows the 4-byte child pointer.
      if (!readCell(f.page, interior ? off + 4 : off, f.node.type, rowid, payload, chain, why)) {
        whole = false;
        continue;
      }
      // Overflow pages are marked even when this tree will not be kept as an index.
      for (std::uint32_t c : chain) kind_[c] = Overflow;
      // Once the tree is not whole, its entries are no longer checked, but its pages and chains
      // are still marked.
      if (key < 0 || !whole) continue;
      std::vector<rt::SqlValue> entry;
      // An entry is kept only when it has exactly `width` values, ends in an integer rowid and
      // sorts strictly after the previous one, so a repeated entry also fails.
      whole = parseRecord(payload, entry, why) && entry.size() == width &&
              std::holds_alternative<std::int64_t>(entry.back()) &&
              (last.empty() || compareEntries(last, entry) < 0);
      if (!whole) continue;
      const std::int64_t entryRowid = std::get<std::int64_t>(entry.back());
      last = entry;
      entry.pop_back();
      // Two entries naming the same rowid leave the index not whole.
      whole = index.emplace(entryRowid, std::move(entry)).second;
    }
    if (key >= 0 && whole) indexes_.emplace_back(key, std::move(index));
  }

  // The highest record number the interior pages of the records' table name.
  void readInterior(std::uint32_t root) {
    // Breadth-first over interior pages only, so the walk stops at leaves. Pages already marked
    // are skipped, and `seen` stops cycles.
    std::deque<std::uint32_t> todo{root};
    std::unordered_set<std::uint32_t> seen;
    Bytes page;
    Node node;
    while (!todo.empty()) {
      const std::uint32_t n = todo.front();
      todo.pop_front();
      if (!valid(n) || kind_[n] != Unknown || !seen.insert(n).second) continue;
      if (!pages_.read(n, page) || !parseNode(page, n, pages_.usable(), node) ||
          node.type != TableInterior)
        continue;
      todo.push_back(node.rightChild);
      for (std::uint32_t off : node.cells) {
        std::uint64_t rowid = 0;
        // A table interior cell is a 4-byte child pointer followed by the rowid varint.
        if (off + 4 >= pages_.usable() ||
            !varint(&page[off + 4], page.data() + pages_.usable(), rowid))
          continue;
        todo.push_back(be32(&page[off]));
        highest_ = std::max(highest_, static_cast<std::int64_t>(rowid));
      }
    }
  }

  // Every other page: table leaves are read, anything unrecognised may have held records.
  void readLeaves() {
    Bytes page;
    Node node;
    // Page 1 always holds the schema tree, so the scan starts at page 2.
    for (std::uint32_t n = 2; n <= pages_.count(); ++n) {
      if (kind_[n] != Unknown) continue;
      if (!pages_.read(n, page) || !parseNode(page, n, pages_.usable(), node)) {
        // A page that is not a b-tree page is noted here. merge later drops it from the notes if
        // it is a known overflow page.
        destroyed_.push_back(n);
        continue;
      }
      // Stray index pages and interior pages hold no records to read.
      if (node.type != TableLeaf) continue;
      Leaf& leaf = leaves_[n];
      for (std::uint32_t off : node.cells) {
        Cell cell;
        std::string payload;
        std::string why;
        // Each cell that cannot be read or does not fit the layout is counted by `refuse`, and the
        // leaf's other cells are still read.
        if (!readCell(page, off, TableLeaf, cell.rowid, payload, cell.chain, why) ||
            !parseRecord(payload, cell.values, why) || !fits(cell.values, why)) {
          leaf.refuse(why);
          continue;
        }
        leaf.cells.push_back(std::move(cell));
      }
    }
  }

  // Pages taken for leaves that a readable cell names as its overflow are not leaves; the
  // rest are merged in page order, each record checked by the keys' indexes.
  void merge() {
    // A page counted as a leaf whose number lies in some readable cell's overflow chain only
    // looked like a leaf.
    std::set<std::uint32_t> overflow;
    for (const auto& [n, leaf] : leaves_)
      for (const Cell& c : leaf.cells) overflow.insert(c.chain.begin(), c.chain.end());
    trustIndexes(overflow);
    for (auto& [n, leaf] : leaves_) {
      if (overflow.count(n)) continue;
      // Taken before the key checks below, which add to `unreadable` without shrinking `cells`, so
      // this stays the page's cell count.
      const std::size_t cells = leaf.unreadable + leaf.cells.size();
      for (Cell& c : leaf.cells) {
        std::string why;
        if (!keysAgree(c, why)) {
          leaf.refuse(why);
          continue;
        }
        // The first record for a rowid is kept. A later one counts as a duplicate only when its
        // values differ.
        auto [it, added] = out_.records.try_emplace(c.rowid, std::move(c.values));
        if (!added && it->second != c.values) ++out_.duplicates;
      }
      if (leaf.unreadable > 0)
        out_.notes.push_back("page " + std::to_string(n) + ": " + std::to_string(leaf.unreadable) +
                             " of " + std::to_string(cells) + " records cannot be read (" +
                             leaf.why + ")");
      out_.unreadable += leaf.unreadable;
    }
    // An unparsable page that no chain explains may have held records, so the loss cannot be
    // counted.
    for (std::uint32_t n : destroyed_) {
      if (overflow.count(n)) continue;
      out_.unknownLost = true;
      out_.notes.push_back("page " + std::to_string(n) + " is destroyed");
    }
    countHeld();
  }

 private:
  struct Cell {
    std::int64_t rowid = 0;
    std::vector<rt::SqlValue> values;
    std::vector<std::uint32_t> chain;
  };
  struct Leaf {
    std::vector<Cell> cells;
    std::int64_t unreadable = 0;
    std::string why;
    // Every refusal is counted, but only the first reason is kept for the note.
    void refuse(const std::string& reason) {
      ++unreadable;
      if (why.empty()) why = reason;
    }
  };
  using Index = std::unordered_map<std::int64_t, std::vector<rt::SqlValue>>;  // by rowid

  // Page 1 is excluded because it always holds the schema.
  bool valid(std::uint64_t n) const { return n >= 2 && n <= pages_.count(); }

  // A cell's payload, followed through its overflow pages.
  bool readCell(const Bytes& page, std::uint32_t off, unsigned char type, std::int64_t& rowid,
                std::string& payload, std::vector<std::uint32_t>& chain, std::string& why) const {
    const std::uint32_t u = pages_.usable();
    const unsigned char* end = page.data() + u;
    const unsigned char* p = page.data() + off;
    std::uint64_t size = 0;
    std::uint64_t key = 0;
    // A table leaf cell gives its payload size and then its rowid; index cells give only the size.
    int used = off < u ? varint(p, end, size) : 0;
    if (used && type == TableLeaf) {
      const int more = varint(p + used, end, key);
      used = more ? used + more : 0;
      rowid = static_cast<std::int64_t>(key);
    }
    if (!used) return (why = "its cell runs off the page", false);
    if (size > (std::uint64_t{1} << 30)) return (why = "its length is impossible", false);
    p += used;
    // SQLite's local payload limits. With u = 4096, maxLocal is 4061 for a table leaf and minLocal
    // is 489.
    const std::uint64_t maxLocal = type == TableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const std::uint64_t minLocal = (u - 12) * 32 / 255 - 23;
    std::uint64_t local = size;
    if (size > maxLocal) {
      // With u = 4096 and size 5000: local = 489 + 4511 % 4092 = 908, and the remaining 4092 bytes
      // fill exactly one overflow page.
      local = minLocal + (size - minLocal) % (u - 4);
      if (local > maxLocal) local = minLocal;
    }
    // When the payload overflows, the first overflow page number follows the local part.
    if (p + local + (local < size ? 4 : 0) > end)
      return (why = "its cell runs off the page", false);
    payload.assign(reinterpret_cast<const char*>(p), local);
    if (local == size) return true;
    std::uint32_t next = be32(p + local);
    Bytes over;
    while (payload.size() < size) {
      // A chain page that is free, part of the schema, already in the chain (a loop) or unreadable
      // loses the record.
      if (!valid(next) || kind_[next] == Free || kind_[next] == Schema ||
          std::find(chain.begin(), chain.end(), next) != chain.end() || !pages_.read(next, over))
        return (why = "its overflow pages are lost", false);
      chain.push_back(next);
      // Each overflow page gives up to u - 4 bytes after its 4-byte next pointer.
      const std::size_t take = std::min<std::uint64_t>(size - payload.size(), u - 4);
      payload.append(reinterpret_cast<const char*>(&over[4]), take);
      next = be32(&over[0]);
    }
    return true;
  }

  // Whether a record's values are as many, of the kinds and within the bounds of what the
  // layout stores: text trimmed, dates and times valid ones.
  bool fits(std::vector<rt::SqlValue>& values, std::string& why) const {
    const std::size_t fields = desc_.fields.size();
    // A record holds the fields first and then the memos, with no other values.
    if (values.size() != fields + desc_.memos.size())
      return (why = "it does not fit the record layout", false);
    for (std::size_t c = 0; c < values.size(); ++c)
      if (!fitsField(c < fields ? &desc_.fields[c] : nullptr,
                     c < fields ? 0 : desc_.memos[c - fields].size, values[c], why))
        return false;
    return true;
  }

  // One value: of a field, else of the memo `memoSize` wide.
  static bool fitsField(const rt::FieldDesc* f, std::size_t memoSize, rt::SqlValue& value,
                        std::string& why) {
    const auto misfit = [&why] { return (why = "it does not fit the record layout", false); };
    // A memo is always text, as wide as `memoSize`.
    const bool textual = !f || f->type == rt::FieldType::String;
    if (const auto* text = std::get_if<std::string>(&value)) {
      if (!textual || text->size() > (f ? f->size : memoSize)) return misfit();
      // A NUL or a trailing blank marks text as garbled, since stored text is trimmed.
      if (text->find('\0') != std::string::npos || (!text->empty() && text->back() == ' '))
        return (why = "its text is garbled", false);
      return true;
    }
    if (textual) return misfit();
    const auto* i = std::get_if<std::int64_t>(&value);
    if (f->type == rt::FieldType::Real) {
      // A real field may be stored as an integer; it is turned into a double in place.
      if (i) value = static_cast<double>(*i);
      return true;
    }
    if (!i) return misfit();
    const bool inRange = f->type == rt::FieldType::Byte ? *i >= 0 && *i <= 255
                         : f->type == rt::FieldType::Short
                             ? *i >= -32768 && *i <= 32767
                             : *i >= std::numeric_limits<std::int32_t>::min() &&
                                   *i <= std::numeric_limits<std::int32_t>::max();
    if (!inRange) return misfit();
    const auto n = static_cast<std::int32_t>(*i);
    int a = 0, b = 0, c = 0, d = 0;
    // A zero date or time is blank and is accepted without a check.
    if (f->type == rt::FieldType::Date && n != 0 && !rt::ymdFromDate(n, a, b, c))
      return (why = "its date is not a valid one", false);
    if (f->type == rt::FieldType::Time && n != 0 && !rt::hmsFromTime(n, a, b, c, d))
      return (why = "its time is not a valid one", false);
    return true;
  }

  // Of the indexes read whole, those that most records read agree with: one that many
  // disagree with is the damaged part.
  void trustIndexes(const std::set<std::uint32_t>& overflow) {
    std::erase_if(indexes_, [&](const auto& index) {
      std::int64_t checked = 0;
      std::int64_t differ = 0;
      for (const auto& [n, leaf] : leaves_) {
        if (overflow.count(n)) continue;
        for (const Cell& c : leaf.cells) {
          ++checked;
          differ += !agrees(index, c);
        }
      }
      // An index is dropped when more than one record in ten disagrees with it: of 100 checked, 11
      // drop it and 10 keep it.
      return differ * 10 > checked;
    });
  }

  // Whether a record has the entry its key fields make in the index: none when all blank.
  bool agrees(const std::pair<int, Index>& index, const Cell& cell) const {
    const rt::KeyDesc& key = desc_.keys[index.first];
    const auto it = index.second.find(cell.rowid);
    bool blank = true;
    for (std::size_t i = 0; i < key.components.size(); ++i) {
      const int field = key.components[i];
      // The field's value is compared as the index would store it.
      const rt::SqlValue term = rt::sql::storedTerm(desc_, field, cell.values[field]);
      const auto* text = std::get_if<std::string>(&term);
      // A component counts as blank when its term is empty text or zero.
      blank = blank && (text ? text->empty() : compareValues(term, std::int64_t{0}) == 0);
      // When the index has an entry for this rowid, each component must equal the record's term.
      if (it != index.second.end() && compareValues(term, it->second[i]) != 0) return false;
    }
    // A key that is all blank must have no entry, and any other key must have one.
    return blank == (it == index.second.end());
  }

  bool keysAgree(const Cell& cell, std::string& why) const {
    for (const auto& index : indexes_)
      if (!agrees(index, cell))
        return (why = "its " + desc_.keys[index.first].description + " differs from its key's",
                false);
    return true;
  }

  // What the file still tells of how many records it held: every record number a trusted
  // index or a page names, else the highest record number.
  void countHeld() {
    if (!indexes_.empty()) {
      std::unordered_set<std::int64_t> rowids;
      // With trusted indexes, held is the count of distinct rowids named by the records read or by
      // any trusted index.
      for (const auto& [rowid, values] : out_.records) rowids.insert(rowid);
      for (const auto& [key, index] : indexes_)
        for (const auto& [rowid, values] : index) rowids.insert(rowid);
      out_.held = static_cast<std::int64_t>(rowids.size());
      return;
    }
    // Without indexes it is an estimate: for example, a highest rowid of 120 with 100 records read
    // and 5 unreadable gives 120.
    const std::int64_t highest =
        std::max(highest_, out_.records.empty() ? 0 : out_.records.rbegin()->first);
    if (highest <= 0) return;
    out_.held = std::max(highest, static_cast<std::int64_t>(out_.records.size()) + out_.unreadable);
    out_.aboutHeld = true;
  }

  const rt::FileDesc& desc_;
  const Pages& pages_;
  PageScan& out_;
  // One `Kind` per page number, Unknown until a marking step claims the page.
  std::vector<unsigned char> kind_;
  // An ordered map, so merge goes through the leaves in page order.
  std::map<std::uint32_t, Leaf> leaves_;
  std::vector<std::uint32_t> destroyed_;
  std::vector<std::pair<int, Index>> indexes_;  // the keys' indexes read whole, by key
  // Set only by readInterior; zero when no interior page names a rowid.
  std::int64_t highest_ = 0;
};

}  // namespace

bool scanPages(const rt::FileDesc& desc, const std::string& path, const Trees& trees, PageScan& out,
               std::string& why) {
  Pages pages;
  // When the file cannot be opened or its header is refused, `why` holds the reason and nothing is
  // scanned.
  if (!pages.open(path, why)) return false;
  Scanner scan(desc, pages, out);
  scan.markCutOff();
  scan.markFreelist();
  scan.markReserved();
  // The schema tree always starts at page 1 and has no key to read.
  scan.markTree(1, Schema, -1);
  // A negative key marks a table tree, whose pages are only claimed; any other key builds that
  // key's index.
  for (const auto& [root, key] : trees.others) scan.markTree(root, key < 0 ? Table : Index, key);
  // A zero `trees.records` skips this step, and the count then rests on the records read.
  if (trees.records) scan.readInterior(trees.records);
  scan.readLeaves();
  scan.merge();
  return true;
}

}  // namespace tarnfix
