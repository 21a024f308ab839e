// Keyset seeks: the statements that read on from a position in an order, and their rows.
#include <algorithm>
#include <limits>

#include "runtime/data/SqlCore.h"

namespace rt::sql {

// Take terms A, B, C with fixed 1 and no condition, and level {1, Greater} going forward over
// ascending terms. Then equal is 2 and the statement reads WHERE A = ?1 AND B = ?2 AND C > ?3
// ORDER BY C ASC, rowid ASC LIMIT ?5. Here ?4, the rowid, goes unused.
std::string levelSql(const Schema& schema, const Ordering& order, bool forward, SeekLevel level) {
  const int n = static_cast<int>(order.terms.size());
  // eq counts from after the fixed terms, and the sum is capped at the number of terms.
  const int equal = std::min(order.fixed + level.eq, n);
  std::string sql = "SELECT " + schema.selectList();
  for (const auto& t : order.terms) sql += ", " + t.expr;
  sql += " FROM " + schema.table;
  std::vector<std::string> where;
  if (!order.condition.empty()) where.push_back(order.condition);
  for (int i = 0; i < equal; ++i)
    where.push_back(order.terms[i].expr + " = ?" + std::to_string(i + 1));
  // AtLeast keeps the rows equal to the value, for a seek that must include the whole group it
  // starts in.
  const bool inclusive = level.bound == SeekLevel::AtLeast;
  // Once every term is held equal, only the rowid is left to move past, so the rowid bound takes
  // the place of any term bound.
  if (level.bound == SeekLevel::Rowid || equal == n) {
    where.push_back(std::string("rowid ") + (forward ? "> ?" : "< ?") + std::to_string(n + 1));
  } else if (level.bound != SeekLevel::None) {
    // A term grows in the walk's direction when going forward over an ascending term or backward
    // over a descending one. In that case the bound is > or >=; otherwise it is < or <=.
    const bool up = forward != order.terms[equal].desc;
    where.push_back(order.terms[equal].expr + (up ? " >" : " <") + (inclusive ? "= ?" : " ?") +
                    std::to_string(equal + 1));
  }
  for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
  // Terms held equal stay out of ORDER BY: SQLite sorts in a temporary tree when they are
  // named there with a descending direction.
  sql += " ORDER BY ";
  for (int i = equal; i < n; ++i)
    sql += order.terms[i].expr + ((forward != order.terms[i].desc) ? " ASC, " : " DESC, ");
  sql += std::string("rowid ") + (forward ? "ASC" : "DESC");
  sql += " LIMIT ?" + std::to_string(n + 2);
  return sql;
}

// Take three free terms, all three values given and an inner rowid. The levels are {3, Rowid}, {2,
// Greater}, {1, Greater}, {0, Greater}: the rest of the group, then past C, past B and past A.
// With only one value, the whole tail is a single {0, AtLeast} search.
std::vector<SeekLevel> seekLevels(const Ordering& order, std::size_t valueCount, bool fromExtreme) {
  const int n = static_cast<int>(order.terms.size());
  const int free = n - order.fixed;
  // Values beyond the terms are ignored, and fewer values than fixed terms count as none.
  const int given = std::clamp(static_cast<int>(valueCount) - order.fixed, 0, free);
  if (free == 0) return {{0, SeekLevel::Rowid}};
  if (given == 0) return {{0, SeekLevel::AtLeast}};  // from the extreme: still an index search
  // From the first row of the values on, one search finds the rows equal to them and those
  // beyond together.
  const bool whole = given < free || fromExtreme;
  // With the rowid at the extreme, every row of the position's group lies ahead. So the last free
  // term is taken with >= instead of a rowid bound: three terms give {2, AtLeast}, {1, Greater},
  // {0, Greater}.
  std::vector<SeekLevel> levels{whole ? SeekLevel{given - 1, SeekLevel::AtLeast}
                                      : SeekLevel{given, SeekLevel::Rowid}};
  // Each shorter prefix then steps strictly past its next term.
  for (int eq = levels.front().eq - 1; eq >= 0; --eq) levels.push_back({eq, SeekLevel::Greater});
  return levels;
}

// Tries every count of given values and both kinds of start, in both directions, and keeps each
// distinct statement once.
std::vector<std::string> allSeekSql(const Schema& schema, const Ordering& order) {
  std::vector<std::string> out;
  const int free = static_cast<int>(order.terms.size()) - order.fixed;
  for (bool forward : {true, false})
    for (std::size_t given = 0; given <= static_cast<std::size_t>(free); ++given)
      for (bool fromExtreme : {false, true})
        for (const auto& level : seekLevels(order, order.fixed + given, fromExtreme)) {
          std::string sql = levelSql(schema, order, forward, level);
          if (std::find(out.begin(), out.end(), sql) == out.end()) out.push_back(std::move(sql));
        }
  return out;
}

// Appends to out and never clears it, and a negative limit counts as zero. Levels run in order
// until limit rows have been added, each asking only for the rows still missing. Each level's rows
// lie beyond the previous level's, so the appended rows follow the order.
int seek(const StatementFor& statement, const Schema& schema, const Ordering& order, bool forward,
         const std::vector<SqlValue>* values, std::int64_t rowid,
         const std::vector<SqlValue>& range, std::int64_t limit, const FileDesc& desc,
         std::vector<RecordImage>& out, std::vector<RecordImage>* spare) {
  const std::size_t target =
      out.size() + static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
  // A rowid of INT64_MIN going forward, or INT64_MAX going backward, marks a position before every
  // rowid.
  const bool fromExtreme = rowid == (forward ? std::numeric_limits<std::int64_t>::min()
                                             : std::numeric_limits<std::int64_t>::max());
  for (const auto& level : seekLevels(order, values ? values->size() : 0, fromExtreme)) {
    if (out.size() >= target) break;
    Stmt& s = statement(levelSql(schema, order, forward, level));
    if (!s) return SQLITE_ERROR;
    // The statement may come back still holding an earlier step, and SQLite refuses new bindings
    // until it is reset.
    sqlite3_reset(s.get());
    bindSeek(s.get(), order, forward, values, rowid, range,
             static_cast<std::int64_t>(target - out.size()));
    const int rc = collect(s.get(), desc, order.terms.size(), desc.memos.size(), out, spare);
    // Resetting right after collecting ends the statement's read instead of leaving it open until
    // its next use.
    sqlite3_reset(s.get());
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// Parameters follow the term order. The fixed terms take range, which must hold at least
// order.fixed values; the next terms take values, whose entries at fixed positions are ignored;
// the rest take an extreme. Rowid and limit are bound even where the statement does not use the
// rowid.
void bindSeek(sqlite3_stmt* s, const Ordering& order, bool forward,
              const std::vector<SqlValue>* values, std::int64_t rowid,
              const std::vector<SqlValue>& range, std::int64_t limit) {
  const int n = static_cast<int>(order.terms.size());
  for (int i = 0; i < n; ++i) {
    if (i < order.fixed) {
      bindValue(s, i + 1, range[i]);
    } else if (values && i < static_cast<int>(values->size())) {
      bindValue(s, i + 1, (*values)[i]);
    } else if (forward != order.terms[i].desc) {
      // Below every number and text.
      sqlite3_bind_double(s, i + 1, -std::numeric_limits<double>::infinity());
    } else {
      // A blob sorts above every number and text.
      sqlite3_bind_zeroblob(s, i + 1, 0);
    }
  }
  sqlite3_bind_int64(s, n + 1, rowid);
  sqlite3_bind_int64(s, n + 2, limit);
}

int collect(sqlite3_stmt* s, const FileDesc& desc, std::size_t terms, std::size_t memoCount,
            std::vector<RecordImage>& out, std::vector<RecordImage>* spare) {
  int rc;
  // Columns run rowid, fields, memos, then order terms, so 4 fields and 2 memos put the terms from
  // column 7.
  const int firstTerm = 1 + static_cast<int>(desc.fields.size() + memoCount);
  std::vector<char*> memoPtrs(memoCount);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (spare && !spare->empty()) {
      out.push_back(std::move(spare->back()));
      spare->pop_back();
    } else {
      out.emplace_back();
    }
    RecordImage& img = out.back();
    img.rowid = sqlite3_column_int64(s, 0);
    // Record and memos are refilled with blanks before reading, so an image taken from spare keeps
    // nothing of its earlier row.
    img.record.assign(desc.recordSize, ' ');
    img.memos.resize(memoCount);
    for (std::size_t m = 0; m < memoCount; ++m) {
      img.memos[m].assign(desc.memos[m].size, ' ');
      // The pointers are taken after the push, since growing out can move the images and their
      // strings.
      memoPtrs[m] = img.memos[m].data();
    }
    readRow(s, 1, desc, img.record.data(), memoPtrs);
    img.order.resize(terms);
    for (std::size_t t = 0; t < terms; ++t)
      assignColumnValue(img.order[t], s, firstTerm + static_cast<int>(t));
  }
  // SQLITE_DONE becomes SQLITE_OK. Any other step result is returned, and the rows read so far
  // stay in out.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace rt::sql
