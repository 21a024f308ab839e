// Reads the records of a data file straight from its pages, past whatever SQLite refuses to
// read in place: every table leaf page outside the schema, the free list and the overflow
// chains, each cell kept only when its columns fit the record layout and agree with the keys'
// indexes that read whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/data/KeyedFile.h"

namespace tarnfix {

struct PageScan {
  // Column values (fields, then memos) by rowid; the first of differing copies wins.
  std::map<std::int64_t, std::vector<rt::SqlValue>> records;
  std::int64_t unreadable = 0;     // cells that could not be decoded or did not fit the layout
  std::int64_t duplicates = 0;     // other copies of a rowid already read, with other values
  bool unknownLost = false;        // pages so destroyed that what they held cannot be told
  std::vector<std::string> notes;  // where the damage is, for the details
  // The records the file held, as far as what is left of it tells (-1: it does not): counted
  // by its key indexes read whole, else `aboutHeld` from the highest record number its table
  // names.
  std::int64_t held = -1;
  bool aboutHeld = false;
};

// The trees of the file beside the records' table, by root page: the layout's key whose
// index one is (the file's definition of it the layout's own), else -1. They are walked so
// that their pages are not taken for lost records, and a key's index read whole checks the
// key fields of the records read.
struct Trees {
  std::uint32_t records = 0;  // the root page of the records' table, 0 when not known
  std::map<std::uint32_t, int> others;
};

// False with why when the file's header is unusable.
bool scanPages(const rt::FileDesc& desc, const std::string& path, const Trees& trees, PageScan& out,
               std::string& why);

}  // namespace tarnfix
