// The test's own connection to a data file, to read back or damage what the programs stored.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace rt::testing {

class SqlProbe {
 public:
  explicit SqlProbe(const std::string& path,
                    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, flags, nullptr), SQLITE_OK) << path;
  }
  ~SqlProbe() { sqlite3_close_v2(db_); }
  SqlProbe(const SqlProbe&) = delete;
  SqlProbe& operator=(const SqlProbe&) = delete;

  // Statements that must succeed.
  void exec(const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  // Each row's columns, NULL as null.
  std::vector<std::vector<std::string>> table(const std::string& sql, const char* null = "<null>") {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto& row = out.emplace_back();
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        row.emplace_back(t ? t : null);
      }
    }
    sqlite3_finalize(s);
    return out;
  }
  // Each row's first column, NULL as "".
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    for (auto& row : table(sql, "")) out.push_back(std::move(row.at(0)));
    return out;
  }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One statement on a file, as one line of a test.
inline void execOn(const std::string& path, const std::string& sql) {
  SqlProbe(path).exec(sql);
}
inline std::vector<std::string> columnOn(const std::string& path, const std::string& sql) {
  return SqlProbe(path, SQLITE_OPEN_READONLY).column(sql);
}

}  // namespace rt::testing
