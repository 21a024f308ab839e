// The directory reading done with nothing but SQLite's own calls: the floor the reader's run is
// measured against. The same pages, the same tag rules, the tables and indexes the data layer
// made (taken from its files, rows and all), its WAL settings and its 50 ms commit groups; per
// page a probe for old details in each detail file and for the page record, one prepared
// INSERT per file, text bound where it lies.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/HtmlTagRules.h"
#include "runtime/text/Dates.h"

namespace benchreader {

namespace twin {

namespace fs = std::filesystem;

// A file of the reading and the column of its rows' page path.
struct FileOf {
  const char* name;
  const char* pathColumn;
};
enum { kPages, kLinks, kScripts, kForms, kImages, kMeta, kFiles };
constexpr FileOf kFileOf[kFiles] = {
    {"WEBPAGES.db", "PAGEPATH"},        {"WPLINKS.db", "WEBPAGEPATHNAME"},
    {"WPSCRIPT.db", "WEBPAGEPATHNAME"}, {"WPFORM.db", "WEBPAGEPATHNAME"},
    {"WPIMG.db", "WEBPAGEPATHNAME"},    {"WPMETA.db", "WEBPAGEPATH"},
};

inline bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The table's name and its definitions as the data layer wrote them, table first.
struct Ddl {
  std::string table;
  std::vector<std::string> statements;
  std::vector<std::string> indexes;
};

inline Ddl ddlOf(sqlite3* db) {
  Ddl d;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name "
                     "NOT LIKE 'sqlite_%' ORDER BY type = 'index'",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    if (type == "table") d.table = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    if (type == "index") d.indexes.push_back(sql);
    d.statements.push_back(sql);
  }
  sqlite3_finalize(s);
  return d;
}

// Copies of the data layer's files in `dir`, made from their definitions and filled with their
// rows: what each run of the twin starts from.
inline bool makeTemplate(const fs::path& from, const fs::path& dir) {
  fs::create_directories(dir);
  for (const FileOf& f : kFileOf) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    bool ok = sqlite3_open_v2((from / f.name).c_str(), &src, SQLITE_OPEN_READONLY, nullptr) ==
                  SQLITE_OK &&
              sqlite3_open((dir / f.name).c_str(), &dst) == SQLITE_OK;
    const Ddl d = ok ? ddlOf(src) : Ddl{};
    ok = ok && !d.table.empty() && exec(dst, "PRAGMA journal_mode=WAL; BEGIN");
    for (const std::string& sql : d.statements) ok = ok && exec(dst, sql);
    const std::string quoted = "\"" + d.table + "\"";
    ok = ok && exec(dst, "COMMIT") &&
         exec(dst, "ATTACH '" + (from / f.name).string() + "' AS src") &&
         exec(dst, "INSERT INTO main." + quoted + " SELECT * FROM src." + quoted) &&
         exec(dst, "DETACH src");
    sqlite3_close(src);
    sqlite3_close(dst);
    if (!ok) return false;
  }
  return true;
}

// One file of a run: its connection, its INSERT with every column bound (blank until set)
// and its probe by page path through the data layer's index.
class File {
 public:
  bool open(const fs::path& path, const FileOf& f) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return false;
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (!exec(db_,
              "PRAGMA cache_size=-4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
              "PRAGMA journal_size_limit=67108864; PRAGMA temp_store=MEMORY; "
              "PRAGMA wal_autocheckpoint=16384"))
      return false;
    const Ddl d = ddlOf(db_);
    std::string cols, params;
    std::vector<bool> text;
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db_, ("PRAGMA table_info(\"" + d.table + "\")").c_str(), -1, &info, nullptr);
    while (sqlite3_step(info) == SQLITE_ROW) {
      columns_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
      text.push_back(
          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(info, 2))) == "TEXT");
      cols += (cols.empty() ? "\"" : ", \"") + columns_.back() + "\"";
      params += params.empty() ? "?" : ", ?";
    }
    sqlite3_finalize(info);
    const std::string insert =
        "INSERT INTO \"" + d.table + "\" (" + cols + ") VALUES (" + params + ")";
    if (sqlite3_prepare_v3(db_, insert.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) !=
        SQLITE_OK)
      return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i])
        sqlite3_bind_text(insert_, static_cast<int>(i + 1), "", 0, SQLITE_STATIC);
      else
        sqlite3_bind_int(insert_, static_cast<int>(i + 1), 0);
    }
    return prepareProbe(d, f.pathColumn);
  }

  ~File() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(probe_);
    sqlite3_close(db_);
  }

  sqlite3* db() const { return db_; }
  int column(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i] == name) return static_cast<int>(i + 1);
    return 0;
  }
  // A view of nothing is bound as blank, not as NULL.
  void text(int column, std::string_view v) {
    sqlite3_bind_text(insert_, column, v.data() ? v.data() : "", static_cast<int>(v.size()),
                      SQLITE_STATIC);
  }
  void number(int column, double v) { sqlite3_bind_double(insert_, column, v); }
  void integer(int column, long v) { sqlite3_bind_int64(insert_, column, v); }
  bool insert() {
    const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    return ok;
  }
  // Whether the file holds a row of that page path.
  bool holds(std::string_view path) {
    sqlite3_bind_text(probe_, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    const bool found = sqlite3_step(probe_) == SQLITE_ROW;
    sqlite3_reset(probe_);
    return found;
  }

 private:
  // The index whose first term is the page path: "... ON t (term, ...) WHERE cond".
  bool prepareProbe(const Ddl& d, const std::string& column) {
    for (const std::string& sql : d.indexes) {
      const std::size_t open = sql.find(" (");
      const std::size_t where = sql.rfind(") WHERE ");
      if (open == std::string::npos || where == std::string::npos) continue;
      std::string term = sql.substr(open + 2, where - open - 2);
      term = term.substr(0, term.find(", "));
      if (term.find("\"" + column + "\"") == std::string::npos) continue;
      const std::string probe = "SELECT rowid FROM \"" + d.table + "\" WHERE " + term +
                                " = upper(?1) AND " + sql.substr(where + 8) + " LIMIT 1";
      return sqlite3_prepare_v3(db_, probe.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &probe_,
                                nullptr) == SQLITE_OK;
    }
    return false;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* probe_ = nullptr;
  std::vector<std::string> columns_;
};

// The tag rules' findings bound to the INSERTs of the detail files.
class Sink final : public HtmlTagSink {
 public:
  explicit Sink(File* files) : f_(files) {
    auto cols = [&](int file, std::initializer_list<const char*> names, int* out) {
      for (const char* n : names) *out++ = f_[file].column(n);
    };
    cols(kLinks,
         {"DOMAINNAME", "PAGENAME", "WEBPAGEPATHNAME", "WEBPAGELINK", "LINENUMBER", "RECORDDATE"},
         links_);
    cols(kImages,
         {"WEBPAGEPATHNAME", "DOMAINNAME", "PAGE", "WEBPAGEIMG", "LINENUMBER", "DATEENTERED",
          "HEIGHT", "WIDTH", "IMAGEPATH"},
         images_);
    cols(kMeta, {"WEBPAGEPATH", "DOMAINNAME", "PAGENAME", "METACONTENTS", "METANAME"}, meta_);
    cols(kScripts, {"WEBPAGEPATHNAME", "DOMAINNAME", "PAGENAME", "RECORDDATE", "SCRIPTLINE1"},
         scripts_);
    cols(kForms, {"WEBPAGEPATHNAME", "DOMAINNAME", "PAGE", "RECORDDATE", "LINENUMBER", "FORMLINE1"},
         forms_);
  }

  void page(std::string_view path, std::string_view domain, std::string_view name) {
    path_ = path;
    domain_ = domain;
    name_ = name;
    title_ = {};
    found_ = 0;
  }

  void title(const HtmlTitle& t) override { title_ = t.title; }
  void link(const HtmlLink& l) override {
    File& f = f_[kLinks];
    f.text(links_[0], domain_);
    f.text(links_[1], name_);
    f.text(links_[2], path_);
    f.text(links_[3], l.link);
    f.number(links_[4], static_cast<double>(l.line));
    f.integer(links_[5], today_);
    wrote(kLinks);
  }
  void image(const HtmlImage& i) override {
    File& f = f_[kImages];
    f.text(images_[0], path_);
    f.text(images_[1], domain_);
    f.text(images_[2], name_);
    f.text(images_[3], i.source);
    f.integer(images_[4], std::min(i.line, 32767L));
    f.integer(images_[5], today_);
    f.text(images_[6], i.height);
    f.text(images_[7], i.width);
    f.text(images_[8], i.imagePath);
    wrote(kImages);
  }
  void meta(const HtmlMeta& m) override {
    File& f = f_[kMeta];
    f.text(meta_[0], path_);
    f.text(meta_[1], domain_);
    f.text(meta_[2], name_);
    f.text(meta_[3], m.contents);
    f.text(meta_[4], m.name);
    wrote(kMeta);
  }
  void script(const HtmlBlock& b) override { block(kScripts, scripts_, b, false); }
  void form(const HtmlBlock& b) override { block(kForms, forms_, b, true); }

  bool failed() const { return failed_; }
  // Which detail files the page gave rows to (DATA1 to DATA5 of its record).
  bool found(int file) const { return found_ & (1 << file); }
  std::string_view title() const { return title_; }

 private:
  void block(int file, const int* cols, const HtmlBlock& b, bool withLine) {
    File& f = f_[file];
    f.text(cols[0], path_);
    f.text(cols[1], domain_);
    f.text(cols[2], name_);
    f.integer(cols[3], today_);
    if (withLine) f.integer(cols[4], std::min(b.line, 32767L));
    const int first = cols[withLine ? 5 : 4];
    for (int n = 0; n < HtmlBlock::kSlots; ++n)
      f.text(first + n, n < b.count ? b.lines[static_cast<std::size_t>(n)] : std::string_view());
    wrote(file);
  }
  void wrote(int file) {
    failed_ = failed_ || !f_[file].insert();
    found_ |= 1 << file;
  }

  File* f_;
  int links_[6], images_[9], meta_[5], scripts_[5], forms_[6];
  const long today_ = rt::TODAY();
  std::string_view path_, domain_, name_, title_;
  int found_ = 0;
  bool failed_ = false;
};

inline bool eachFile(File* files, const char* sql) {
  bool ok = true;
  for (int i = 0; i < kFiles; ++i) ok = exec(files[i].db(), sql) && ok;
  return ok;
}

// The reading's files in `dir` on the disk: their write-back would otherwise be timed as the
// next run's work.
inline void syncFiles(const fs::path& dir) {
  for (const FileOf& f : kFileOf) {
    for (const char* suffix : {"", "-wal"}) {
      const int fd = ::open((dir / (std::string(f.name) + suffix)).c_str(), O_RDONLY);
      if (fd < 0) continue;
      ::fsync(fd);
      ::close(fd);
    }
  }
}

// The rows of the reading's files in `dir`; -1 when one cannot be counted.
inline long rowsIn(const fs::path& dir) {
  long n = 0;
  for (const FileOf& f : kFileOf) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    sqlite3_open_v2((dir / f.name).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const Ddl d = ddlOf(db);
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + d.table + "\"").c_str(), -1, &s, nullptr);
    const long rows = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (rows < 0) return -1;
    n += rows;
  }
  return n;
}

}  // namespace twin

// The twin's run over the files of `site` into copies of the template in `work`, as the reader
// runs under `domain`: from the listing to the files closed. False when a step failed.
inline bool readSitePlainly(const std::filesystem::path& site, const std::filesystem::path& tmpl,
                            const std::filesystem::path& work, const std::string& domain,
                            std::chrono::steady_clock::duration& took) {
  namespace fs = std::filesystem;
  using namespace twin;
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  for (const FileOf& f : kFileOf) fs::copy_file(tmpl / f.name, work / f.name);
  syncFiles(work);
  const auto t0 = std::chrono::steady_clock::now();
  bool ok = true;
  {
    File files[kFiles];
    for (int i = 0; i < kFiles; ++i) ok = ok && files[i].open(work / kFileOf[i].name, kFileOf[i]);
    if (!ok) return false;
    File& pages = files[kPages];
    const int col[] = {pages.column("DOMAINNAME"),
                       pages.column("PAGENAME"),
                       pages.column("PAGEPATH"),
                       pages.column("LOCALPATH"),
                       pages.column("LOCALDEFAULTDIRECTORY"),
                       pages.column("FILEDATETIME"),
                       pages.column("FILESIZE"),
                       pages.column("HTMLPAGETITLE"),
                       pages.column("PAGEREADDATE"),
                       pages.column("DATA1")};
    Sink sink(files);
    const std::string base = "http://www." + domain + "/";
    const std::string dir = site.string();
    std::vector<std::pair<std::string, std::uintmax_t>> listing;
    for (const fs::directory_entry& e : fs::directory_iterator(site))
      listing.emplace_back(e.path().filename().string(), e.file_size());
    auto group = std::chrono::steady_clock::now();
    ok = eachFile(files, "BEGIN");
    std::string text, path, local;
    char stamp[32];
    for (const auto& [name, size] : listing) {
      if (std::chrono::steady_clock::now() - group >= std::chrono::milliseconds(50)) {
        ok = ok && eachFile(files, "COMMIT") && eachFile(files, "BEGIN");
        group = std::chrono::steady_clock::now();
      }
      if (!ok) break;
      path = base + name;
      local = dir + "/" + name;
      pages.holds(path);
      for (int i = kLinks; i < kFiles; ++i) files[i].holds(path);
      {
        std::ifstream in(local, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        text = std::move(read).str();
      }
      sink.page(path, domain, name);
      HtmlTagRules rules(sink);
      rules.startPage(dir);
      std::string_view rest = text;
      while (!rest.empty() && !sink.failed()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        rules.line(line);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      }
      rules.finish();
      const std::time_t now = std::time(nullptr);
      std::strftime(stamp, sizeof stamp, "%m/%d/%Y %I:%M%p", std::localtime(&now));
      pages.text(col[0], domain);
      pages.text(col[1], name);
      pages.text(col[2], path);
      pages.text(col[3], local);
      pages.text(col[4], dir);
      pages.text(col[5], stamp);
      pages.integer(col[6], static_cast<long>(size));
      pages.text(col[7], sink.title());
      pages.text(col[8], stamp);
      // DATA1 to DATA5 in the order of their files.
      const int flagged[] = {kLinks, kImages, kMeta, kScripts, kForms};
      for (int i = 0; i < 5; ++i)
        pages.text(col[9] + i, sink.found(flagged[i]) ? std::string_view("Y") : std::string_view());
      ok = !sink.failed() && pages.insert();
    }
    ok = eachFile(files, "COMMIT") && ok;
    ok = eachFile(files, "PRAGMA wal_autocheckpoint=1000; PRAGMA wal_checkpoint(PASSIVE)") && ok;
  }
  took = std::chrono::steady_clock::now() - t0;
  return ok;
}

}  // namespace benchreader
