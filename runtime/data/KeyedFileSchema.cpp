// The table as the layout describes it: the check at opening, the statements over it, and
// BUILD of its keys.
#include "runtime/data/KeyedFileImpl.h"

namespace rt {

bool KeyedFile::Impl::checkSchema(bool checkKeys) {
  sql::Stmt q;
  int rc = q.prepare(db, "SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2");
  if (rc != SQLITE_OK) return failSql(rc, ErrorCode::InvalidFile, "cannot be read");
  auto lookup = [&](const char* type, std::string_view name, std::string& out) {
    q.reset();
    sqlite3_bind_text(q.get(), 1, type, -1, SQLITE_STATIC);
    sqlite3_bind_text(q.get(), 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    int r = sqlite3_step(q.get());
    if (r == SQLITE_ROW) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      out = t ? t : "";
      return SQLITE_ROW;
    }
    return r;
  };
  std::string found;
  // The table's name unquoted: the label (or disk name).
  std::string tableName = schema.table.substr(1, schema.table.size() - 2);
  for (std::size_t p; (p = tableName.find("\"\"")) != std::string::npos;) tableName.erase(p, 1);
  rc = lookup("table", tableName, found);
  if (rc == SQLITE_DONE) {
    sql::Stmt any(db, "SELECT 1 FROM sqlite_master");
    if (any && sqlite3_step(any.get()) == SQLITE_ROW)
      return fail(ErrorCode::LayoutDiffers, "holds no " + label() +
                                                " records: it is a file of "
                                                "another record layout");
    return fail(ErrorCode::InvalidFile, "is empty: it is not a data file");
  }
  if (rc != SQLITE_ROW) return failSql(rc, ErrorCode::InvalidFile, "cannot be read");
  if (found != schema.createTable)
    return fail(ErrorCode::LayoutDiffers, "its record layout differs from " + label());
  if (!checkKeys) return true;
  for (std::size_t k = 0; k < schema.indexNames.size(); ++k) {
    rc = lookup("index", schema.indexNames[k], found);
    if (rc != SQLITE_ROW || found != schema.createIndex[k])
      return fail(ErrorCode::KeyRebuildNeeded,
                  "the key " + self.desc().keys[k].name + " needs to be rebuilt");
  }
  return true;
}

bool KeyedFile::Impl::prepareStatements() {
  getByKey.clear();
  getByKey.resize(self.desc().keys.size());
  return true;
}

// Prepared on first use: a wide record's write statements cost an OPEN more than the schema
// check, and a browse that only reads never runs them.
bool KeyedFile::Impl::ready(sql::Stmt& s) {
  if (s) return true;
  const std::size_t n = schema.columns.size();
  std::string text;
  if (&s == &byRowid) {
    text = "SELECT " + schema.selectList() + " FROM " + schema.table + " WHERE rowid = ?1";
  } else if (&s == &erase) {
    text = "DELETE FROM " + schema.table + " WHERE rowid = ?1";
  } else if (&s == &insert) {
    std::string cols, params;
    for (std::size_t i = 0; i < n; ++i) {
      cols += (i ? ", " : "") + schema.columns[i];
      params += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    text = "INSERT INTO " + schema.table + " (" + cols + ") VALUES (" + params + ")";
  } else {
    std::string sets;
    for (std::size_t i = 0; i < n; ++i)
      sets += (i ? ", " : "") + schema.columns[i] + " = ?" + std::to_string(i + 1);
    text = "UPDATE " + schema.table + " SET " + sets + " WHERE rowid = ?" + std::to_string(n + 1);
  }
  if (int rc = s.prepare(db, text); rc != SQLITE_OK)
    return failSql(rc, ErrorCode::InvalidFile, "statements failed");
  return true;
}

namespace {

// Kept with the other statements: a file whose keys are current is built after every bulk
// write, and preparing this lookup again each time would cost more than the lookups.
bool keyCurrent(KeyedFile::Impl& d, std::size_t k) {
  sql::Stmt& q = d.statement("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
  q.reset();
  sqlite3_bind_text(q.get(), 1, d.schema.indexNames[k].c_str(), -1, SQLITE_STATIC);
  const bool current =
      sqlite3_step(q.get()) == SQLITE_ROW &&
      reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)) == d.schema.createIndex[k];
  q.reset();
  return current;
}

// Every key at once: one read of the schema rather than one a key.
bool keysCurrent(KeyedFile::Impl& d) {
  sql::Stmt& q = d.statement("SELECT name, sql FROM sqlite_master WHERE type = 'index'");
  q.reset();
  std::size_t current = 0;
  while (sqlite3_step(q.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
    if (!name || !text) continue;
    for (std::size_t k = 0; k < d.schema.indexNames.size(); ++k)
      if (d.schema.indexNames[k] == name && d.schema.createIndex[k] == text) ++current;
  }
  q.reset();
  return current == d.schema.indexNames.size();
}

}  // namespace

bool KeyedFile::Impl::rebuildKeys() {
  if (!commitAppends()) return false;
  // SQLite keeps an index current on every write, appends included: only a missing or
  // different one needs building, and a REINDEX of a current one would only cost time. Seeing
  // that every key is current needs no write lock.
  if (sqlite3_get_autocommit(db) && keysCurrent(*this)) {
    invalidate();
    return true;
  }
  int rc = sql::exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return failSql(rc, ErrorCode::AccessDenied, "keys cannot be rebuilt");
  bool changed = false;
  for (std::size_t k = 0; k < schema.indexNames.size() && rc == SQLITE_OK; ++k) {
    if (keyCurrent(*this, k)) continue;
    changed = true;
    const std::string name = sql::quote(schema.indexNames[k]);
    rc = sql::exec(db, ("DROP INDEX IF EXISTS " + name).c_str());
    if (rc == SQLITE_OK) rc = sql::exec(db, schema.createIndex[k].c_str());
    if (rc != SQLITE_OK) {
      failSql(rc, ErrorCode::WriteError, "key " + self.desc().keys[k].name + " cannot be built");
      sql::exec(db, "ROLLBACK");
      return false;
    }
  }
  rc = sql::exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    failSql(rc, ErrorCode::WriteError, "keys cannot be rebuilt");
    sql::exec(db, "ROLLBACK");
    return false;
  }
  // Statements prepared over the old keys are dropped only when a key was made anew; with
  // every key current they stay valid, and the next clearing or view reuses them.
  if (changed) {
    statements.clear();
    getByKey.clear();
    getByKey.resize(self.desc().keys.size());
  }
  invalidate();
  return true;
}

bool KeyedFile::build() {
  Impl& d = *impl_;
  if (d.db) {
    if (!d.writable()) return false;
    if (!d.rebuildKeys()) return false;
    clearError();
    return true;
  }
  if (!d.openDb({Access::ReadWrite, Share::DenyWrite}, false)) return false;
  const bool ok = d.rebuildKeys();
  d.closeDb();
  if (ok) clearError();
  return ok;
}

}  // namespace rt
