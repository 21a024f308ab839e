/*
 * Checks the data-file repair code through each of its entry points: `checkFile` on one file,
 * `checkWorkingDirectory` on all, the built program run with `--batch`, and `RepairWindow` driven
 * by clicks and keys. Every test makes its own `WorkDir`, which also becomes the current
 * directory, so the helpers can use bare names such as "DOMAINS.db". A test builds data files
 * through `KeyedFile`, then damages them with SQLite statements or byte patches. It compares the
 * outcome, the sentence from `describe` and a `dump` of every record with what the damage should
 * leave. `spoilLeaf` returns the rowids it destroyed, and `without` drops those from the earlier
 * dump to give the expected survivors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dictionary/Dictionary.h"
#include "dictionary/Files.h"
#include "runtime/data/KeyedFile.h"
#include "tarnfix/Repair.h"
#include "tarnfix/RepairWindow.h"
#include "tarnfix/Salvage.h"
#include "tests/support/PageFiles.h"
#include "tests/support/SqlProbe.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/WorkDir.h"

using rt::testing::columnOf;
using rt::testing::detailLinks;

namespace {

namespace fs = std::filesystem;

using rt::testing::WorkDir;

// Writes a record buffer field the way the system does: blank-padded text.
void setText(const rt::FileDesc& desc, std::string& record, const char* field,
             const std::string& value) {
  // `fieldIndex` gives a negative index for an unknown name; the assertion then returns from this
  // void helper before `fields` is indexed.
  const int i = desc.fieldIndex(field);
  ASSERT_GE(i, 0) << field;
  const rt::FieldDesc& f = desc.fields[i];
  // The value is cut to the field's width and padded with blanks, so a field of size 8 given "abc"
  // gets "abc" followed by five blanks, and a longer value loses its tail.
  std::string padded = value.substr(0, f.size);
  padded.resize(f.size, ' ');
  std::memcpy(record.data() + f.offset, padded.data(), f.size);
}

// Text fields of one record by name; the rest blank or zero.
using Row = std::vector<std::pair<std::string, std::string>>;

// A new data file of the dictionary holding the rows given.
void makeRecords(const rt::FileDesc& desc, const std::vector<Row>& rows) {
  // A single record buffer is reused for every row, and `KeyedFile` reads the fields from it on
  // each `add`.
  std::string record(desc.recordSize, '\0');
  std::vector<std::string> memos;
  for (const rt::MemoDesc& m : desc.memos) memos.emplace_back(m.size, ' ');
  // The pointers are gathered only after `memos` has stopped growing, since a reallocation of the
  // vector could move the strings' buffers and leave earlier pointers dangling.
  std::vector<char*> memoPointers;
  for (std::string& m : memos) memoPointers.push_back(m.data());
  rt::KeyedFile file(desc, record.data(), memoPointers);
  // `create` makes a new file and `open` then gives access to it; both must succeed before any
  // record is added.
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.open());
  for (const Row& row : rows) {
    // Each row starts from zeros, then every String field and every memo is blanked, so fields a
    // row leaves out are blank text or zero numbers rather than leftovers from the previous row.
    std::fill(record.begin(), record.end(), '\0');
    for (const rt::FieldDesc& f : desc.fields)
      if (f.type == rt::FieldType::String) std::memset(record.data() + f.offset, ' ', f.size);
    for (std::string& m : memos) std::fill(m.begin(), m.end(), ' ');
    for (const auto& [field, value] : row) {
      // A name is looked up among the memos first and goes to the record's fields only if no memo
      // has that name.
      std::size_t m = 0;
      while (m < desc.memos.size() && desc.memos[m].name != field) ++m;
      if (m < desc.memos.size())
        memos[m].replace(0, value.size(), value);
      else
        setText(desc, record, field.c_str(), value);
    }
    // On failure the message from `rt::errors()` is printed so the reason for the refused record
    // shows in the test log.
    ASSERT_TRUE(file.add()) << rt::errors().text;
  }
  ASSERT_TRUE(file.close());
}

// A data file of the dictionary with records whose name field runs name0, name1, ...
void makeFile(const rt::FileDesc& desc, const char* nameField, int count,
              const char* otherField = nullptr) {
  // Names run "name0.example", "name1.example" and so on, and the optional second field cycles
  // through four values: record n = 5 gets "host1".
  std::vector<Row> rows;
  for (int n = 0; n < count; ++n) {
    rows.push_back({{nameField, "name" + std::to_string(n) + ".example"}});
    if (otherField) rows.back().emplace_back(otherField, "host" + std::to_string(n % 4));
  }
  makeRecords(desc, rows);
}

using Db = rt::testing::SqlProbe;

// Every record of a file, all columns, in record order: what must survive a repair.
std::vector<std::string> dump(const std::string& path, const std::string& table) {
  // Each row becomes "rowid|col|col|...|" with the rowid first, which is the prefix `without`
  // looks for.
  std::vector<std::string> rows;
  // The rowid is selected along with every column and the rows are ordered by it, so two dumps are
  // equal only if the same records are at the same record numbers.
  for (const auto& columns : Db(path, SQLITE_OPEN_READONLY)
                                 .table("SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid")) {
    std::string& row = rows.emplace_back();
    for (const std::string& c : columns) row += c + "|";
  }
  return rows;
}

bool integritySound(const std::string& path) {
  // The file is opened read-only so checking it cannot change it.
  Db db(path, SQLITE_OPEN_READONLY);
  const auto lines = db.column("PRAGMA integrity_check");
  // SQLite's integrity check yields the single row "ok" only when it finds nothing wrong; any
  // other count or text counts as unsound.
  return lines.size() == 1 && lines[0] == "ok";
}

std::string bytesOf(const std::string& path) {
  // A directory cannot be read as a stream, so it gets a fixed marker and the "directory" case can
  // still compare its before and after.
  if (fs::is_directory(path)) return "<directory>";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Points the two keys of Domains at each other's index pages: both hold the wrong entries,
// while the file's definition of them stays as it should be.
void swapDomainsIndexes() {
  // Works on the current directory, so a `WorkDir` must have been entered first.
  const std::string path = "DOMAINS.db";
  Db db(path);
  // Both queries order by index name, so `roots[i]` belongs to `names[i]` and the two updates
  // below exchange the root pages of exactly those two indexes.
  const auto roots = db.column(
      "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = "
      "'Domains' ORDER BY name");
  ASSERT_EQ(roots.size(), 2u);
  const auto names = db.column(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Domains' ORDER BY "
      "name");
  // `writable_schema` lets `sqlite_master` be edited directly; the index definitions stay the same
  // and only their root page numbers change.
  db.exec("PRAGMA writable_schema = ON");
  // Both new root numbers come from the earlier query, so the second update is not affected by the
  // first.
  db.exec("UPDATE sqlite_master SET rootpage = " + roots[1] + " WHERE name = '" + names[0] + "'");
  db.exec("UPDATE sqlite_master SET rootpage = " + roots[0] + " WHERE name = '" + names[1] + "'");
  db.exec("PRAGMA writable_schema = OFF");
}

// Clobbers the page type of a table's root page: damage no key rebuild can mend.
void damageTablePage(const std::string& path, const std::string& table) {
  // The root page number and the page size are read first, in a block, so the read-only connection
  // is closed before the raw write below.
  int root = 0;
  int pageSize = 0;
  {
    Db db(path, SQLITE_OPEN_READONLY);
    root = std::atoi(
        db.column("SELECT rootpage FROM sqlite_master WHERE type='table' AND name='" + table + "'")
            .at(0)
            .c_str());
    pageSize = std::atoi(db.column("PRAGMA page_size").at(0).c_str());
  }
  // Page 1 begins with the 100-byte database header rather than a page type, so a table root must
  // be a later page for the write below to hit its type byte.
  ASSERT_GT(root, 1);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // Pages are numbered from 1, so page n starts (n - 1) * pageSize bytes into the file.
  f.seekp(static_cast<std::streamoff>(root - 1) * pageSize);
  // The first byte of a b-tree page holds its type, and 1 is not one of the valid type values, so
  // the whole table becomes unreadable.
  f.put('\x01');
}

// Holds the result of one run of the batch program.
struct Batch {
  // -1 means the run timed out or did not end normally.
  int exitCode = -1;
  QString out;
};

// `TW_TARNFIX` gives the program to run; it starts in the given directory, so it checks the files
// there.
Batch runBatch(const std::string& dir, QStringList more = {}) {
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(dir));
  p.start(QStringLiteral(TW_TARNFIX), QStringList{QStringLiteral("--batch")} + more);
  Batch b;
  // After 60 seconds without an end the run counts as failed and its output is not read.
  if (!p.waitForFinished(60000)) return b;
  b.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  b.out = QString::fromUtf8(p.readAllStandardOutput());
  return b;
}

// Finds the output line for one file by its label followed by " (", so a label that starts another
// label does not match the longer one; returns an empty string if none matches.
QString lineFor(const QString& out, const QString& label) {
  for (const QString& line : out.split('\n'))
    if (line.startsWith(label + " (")) return line;
  return {};
}

// ---- one file at a time ----

TEST(TarnfixCheck, SoundFileIsOkWithItsRecordsCounted) {
  // The work directory is entered, so the file below is made there and `checkFile` finds it there.
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 12, "DOM:HOST");
  const auto before = dump("DOMAINS.db", "Domains");
  const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc());
  EXPECT_EQ(r.outcome, tarnfix::Outcome::Ok) << r.text;
  EXPECT_EQ(r.records, 12);
  EXPECT_EQ(r.fileName, "DOMAINS.db");
  EXPECT_EQ(tarnfix::describe(r), "Domains (DOMAINS.db): OK (12 records)");
  // A sound file is left unchanged by the check: every record is as it was.
  EXPECT_EQ(dump("DOMAINS.db", "Domains"), before);
}

// With the two Domains indexes pointing at each other's pages, the integrity check fails while the
// table itself stays intact.
TEST(TarnfixCheck, CorruptIndexIsRebuiltAndEveryRecordKept) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 40, "DOM:HOST");
  const auto before = dump("DOMAINS.db", "Domains");
  swapDomainsIndexes();
  ASSERT_FALSE(integritySound("DOMAINS.db"));

  const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc());
  // Mending only the keys counts as Rebuilt: no record is lost, so the dump must be equal to the
  // one taken before the damage.
  EXPECT_EQ(r.outcome, tarnfix::Outcome::Rebuilt) << r.text;
  EXPECT_EQ(tarnfix::describe(r),
            "Domains (DOMAINS.db): rebuilt (40 records): its keys were damaged and have been "
            "rebuilt; no record was lost");
  ASSERT_FALSE(r.details.empty());
  // The first detail line carries SQLite's own finding, which names the index.
  EXPECT_NE(r.details[0].find("index"), std::string::npos) << r.details[0];
  EXPECT_EQ(r.records, 40);
  EXPECT_TRUE(integritySound("DOMAINS.db"));
  EXPECT_EQ(dump("DOMAINS.db", "Domains"), before);

  // The mended keys find records again.
  std::string record(DomainsDesc().recordSize, ' ');
  std::string memo(DomainsDesc().memos.at(0).size, ' ');
  rt::KeyedFile file(DomainsDesc(), record.data(), {memo.data()});
  ASSERT_TRUE(file.open());
  // The stored value is "name17.example"; the search uses capitals, so the rebuilt key must also
  // match regardless of letter case.
  setText(DomainsDesc(), record, "DOM:DOMAINNAME", "NAME17.EXAMPLE");
  EXPECT_TRUE(file.get(DomainsDesc().keyIndex("DOM:name")));
  file.close();
}

TEST(TarnfixCheck, MissingKeyIsMadeAnew) {
  WorkDir dir;
  makeFile(HostsDesc(), "HOS:HOSTNAME", 5);
  {
    Db db("HOSTS.db");
    // Any one of the Hosts indexes is dropped; the check must make it again so the index count
    // equals the number of keys in the description.
    const auto names = db.column("SELECT name FROM sqlite_master WHERE type = 'index'");
    ASSERT_FALSE(names.empty());
    db.exec("DROP INDEX \"" + names[0] + "\"");
  }
  const tarnfix::FileResult r = tarnfix::checkFile(HostsDesc());
  EXPECT_EQ(r.outcome, tarnfix::Outcome::Rebuilt) << r.text;
  EXPECT_EQ(r.records, 5);
  Db db("HOSTS.db", SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.column("SELECT name FROM sqlite_master WHERE type = 'index'").size(),
            HostsDesc().keys.size());
}

// Files that cannot be mended get one sentence each, SQLite's words go to the details, and
// the files stay byte for byte as they were.
TEST(TarnfixCheck, UnmendableFilesAreReportedInASentenceAndLeftUntouched) {
  // Each case damages DOMAINS.db in its own way and gives the sentence and the detail text that
  // the check must produce for it.
  struct Case {
    const char* what;
    void (*damage)();
    const char* sentence;  // after "Domains (DOMAINS.db): "
    const char* detail;    // in the details
  };
  // Foreign bytes and an empty file share the same sentence; only their details differ.
  const char* noDataFile =
      "not a data file (empty, or something else saved under its name); left as it is; move it "
      "away or restore it from a backup";
  // The lambdas capture nothing, so they convert to the plain function pointer that `damage`
  // holds.
  const Case cases[] = {
      {"foreign text", [] { std::ofstream("DOMAINS.db") << "not a database at all\n"; }, noDataFile,
       "not a database"},
      {"empty", [] { std::ofstream("DOMAINS.db"); }, noDataFile, "empty"},
      {"another program's database",
       [] {
         Db db("DOMAINS.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         db.exec("CREATE TABLE elsewhere(a, b); INSERT INTO elsewhere VALUES (1, 2)");
       },
       "holds records of another layout than Domains; left as it is; move it away or restore it "
       "from a backup",
       "no Domains table"},
      {"another layout of Domains",
       [] {
         Db db("DOMAINS.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         db.exec("CREATE TABLE Domains(DOMAINNAME TEXT)");
       },
       "holds records of another layout than Domains; left as it is; move it away or restore it "
       "from a backup",
       "other columns"},
      {"damaged table page",
       [] {
         makeFile(DomainsDesc(), "DOM:DOMAINNAME", 30, "DOM:HOST");
         damageTablePage("DOMAINS.db", "Domains");
       },
       "damaged: some of its records cannot be read; left as it is; salvage its readable records "
       "into a fresh file, or restore it from a backup",
       "malformed"},
      {"a directory", [] { fs::create_directory("DOMAINS.db"); }, "cannot be read; left as it is",
       ""},
      {"two domains of one name where the key allows one",
       [] {
         // Dropping the unique index lets a duplicate in: the new row, record 5, holds the same
         // name as record 3, so the check can rebuild nothing without breaking the key.
         makeFile(DomainsDesc(), "DOM:DOMAINNAME", 4);
         Db db("DOMAINS.db");
         db.exec("DROP INDEX \"Domains_name\"");
         db.exec("INSERT INTO Domains (DOMAINNAME) VALUES ('name2.example')");
       },
       "records 3 and 5 have the same DOM:name \"name2.example\", where the key DOM:name allows "
       "each value once; left as it is",
       "UNIQUE"},
  };
  // Each case gets a fresh directory, and the file's bytes are saved before the check so the test
  // can show that an unmendable file is left exactly as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    c.damage();
    const std::string bytes = bytesOf("DOMAINS.db");
    const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc());
    EXPECT_EQ(r.outcome, tarnfix::Outcome::Problem);
    EXPECT_EQ(tarnfix::describe(r), std::string("Domains (DOMAINS.db): ") + c.sentence);
    std::string details;
    for (const std::string& d : r.details) details += d + "\n";
    // An empty expected detail is found in any string, so for the directory case only the sentence
    // is checked.
    EXPECT_NE(details.find(c.detail), std::string::npos) << details;
    EXPECT_EQ(bytesOf("DOMAINS.db"), bytes);
  }
  // A final, empty directory: a missing file is reported as "no such file" and the check does not
  // create it.
  WorkDir dir;
  const tarnfix::FileResult none = tarnfix::checkFile(DomainsDesc());
  EXPECT_EQ(tarnfix::describe(none), "Domains (DOMAINS.db): no such file");
  EXPECT_FALSE(fs::exists("DOMAINS.db"));
}

TEST(TarnfixCheck, ClashingKeysAreNamedByTheirRecordsAndValue) {
  // Worked case: records 1 to 4 hold name0 to name3, then record 5 gets "NAME2.EXAMPLE" and record
  // 6 "name1.example".
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 4);
  {
    Db db("DOMAINS.db");
    db.exec("DROP INDEX \"Domains_name\"");
    db.exec("INSERT INTO Domains (DOMAINNAME) VALUES ('NAME2.EXAMPLE'), ('name1.example')");
  }
  const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc());
  EXPECT_EQ(r.outcome, tarnfix::Outcome::Problem);
  // Record 6 clashes with record 2 in the same letters, and record 5 with record 3 in other
  // letters; for the second clash the value quoted is left open, since either spelling could be
  // given.
  for (const char* words : {"records 2 and 6 have the same DOM:name \"name1.example\"",
                            "records 3 and 5 have the same DOM:name \"", "allows each value once"})
    EXPECT_NE(r.text.find(words), std::string::npos) << r.text;
  // The report is in plain words, with none of SQLite's "constraint" wording.
  EXPECT_EQ(r.text.find("constraint"), std::string::npos) << r.text;
}

TEST(TarnfixCheck, FindsFilesInAnyLetterCase) {
  WorkDir dir;
  makeFile(RegistrarsDesc(), "REG:COMPANYNAME", 3);
  // The file is renamed to other letter case, and the result reports the name found on disk rather
  // than the one in the dictionary.
  fs::rename("REGISTRA.db", "registra.DB");
  const auto results = tarnfix::checkWorkingDirectory();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].fileName, "registra.DB");
  EXPECT_EQ(results[0].outcome, tarnfix::Outcome::Ok) << results[0].text;
  EXPECT_EQ(results[0].records, 3);
}

TEST(TarnfixCheck, WorkingDirectoryResultsComeInTheDictionaryOrder) {
  WorkDir dir;
  // Hosts is made before Domains, yet both the callback and the results list Domains first, so the
  // order comes from the dictionary and not from the disk.
  makeFile(HostsDesc(), "HOS:HOSTNAME", 2);
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 1);
  std::vector<std::string> seen;
  const auto results = tarnfix::checkWorkingDirectory(
      [&](const tarnfix::FileResult& r) { seen.push_back(r.label); });
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"Domains", "Hosts"}));
  // A single record is reported as "1 record", with no plural "s".
  EXPECT_EQ(tarnfix::describe(results[0]), "Domains (DOMAINS.db): OK (1 record)");
  EXPECT_TRUE(tarnfix::allSound(results));
}

// ---- salvage ----

// Domains whose first records are long enough to need overflow pages.
void makeSalvageable(int count) {
  // Records 0 to 4 get 990-character notes and every other String field filled to its full width,
  // which makes them too long for one page; later records are short.
  std::vector<Row> rows;
  for (int n = 0; n < count; ++n) {
    rows.push_back({{"DOM:DOMAINNAME", "name" + std::to_string(n) + ".example"},
                    {"DOM:HOST", "host" + std::to_string(n % 4)},
                    {"DOM:Notes", std::string(n < 5 ? 990 : 20, char('a' + n % 26))}});
    if (n < 5)
      for (const rt::FieldDesc& f : DomainsDesc().fields)
        if (f.type == rt::FieldType::String && f.name != "DOM:DOMAINNAME")
          rows.back().emplace_back(f.name, std::string(f.size, 'x'));
  }
  makeRecords(DomainsDesc(), rows);
  // Small pages: the long records span several, and the page size is not the usual one.
  Db("DOMAINS.db")
      .exec(
          "PRAGMA journal_mode = DELETE; PRAGMA page_size = 1024; VACUUM; PRAGMA journal_mode = "
          "WAL");
}

// Reads a SQLite varint and moves `p` past it: up to eight bytes give seven bits each while their
// high bit is set, and a ninth byte gives all eight bits. For bytes 0x81 0x00, v becomes 1 and
// then 128, and p moves two bytes.
std::uint64_t readVarint(const unsigned char*& p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 9; ++i, ++p) {
    if (i == 8) return (v << 8) | *p++;
    v = (v << 7) | (*p & 0x7f);
    // A byte whose high bit is clear ends the number; `p` is moved past it before v is returned.
    if (!(*p & 0x80)) return ++p, v;
  }
  return v;
}

// Spoils the last table leaf page of Domains: the start of its first `cells` cells, or the
// whole page when cells < 0. The rowids of the records it took.
std::set<std::string> spoilLeaf(int cells) {
  // The page number and the page size are read in a block, so the connection is closed before the
  // file is patched directly.
  int page = 0;
  int size = 0;
  {
    Db db("DOMAINS.db", SQLITE_OPEN_READONLY);
    // `dbstat` lists the table's pages; the highest-numbered leaf page is the one that is spoilt.
    page = std::atoi(db.column("SELECT max(pageno) FROM dbstat WHERE name = 'Domains' AND "
                               "pagetype = 'leaf'")
                         .at(0)
                         .c_str());
    size = std::atoi(db.column("PRAGMA page_size").at(0).c_str());
  }
  std::fstream f("DOMAINS.db", std::ios::in | std::ios::out | std::ios::binary);
  std::vector<unsigned char> bytes(size);
  f.seekg(static_cast<std::streamoff>(page - 1) * size);
  f.read(reinterpret_cast<char*>(bytes.data()), size);
  // A table leaf page starts with type byte 0x0D; anything else means the query found the wrong
  // kind of page.
  EXPECT_EQ(bytes[0], 0x0D);
  // Bytes 3 and 4 of a leaf page's header hold its cell count, big-endian.
  const int count = (bytes[3] << 8) | bytes[4];
  std::set<std::string> lost;
  for (int c = 0; c < (cells < 0 ? count : cells); ++c) {
    // A leaf page's header is 8 bytes, followed by one 2-byte big-endian offset per cell.
    const int at = (bytes[8 + 2 * c] << 8) | bytes[9 + 2 * c];
    const unsigned char* p = &bytes[at];
    // A table leaf cell starts with its payload size and then its rowid; the first read skips the
    // size and the second gives the rowid, stored as text to match the prefix of `dump`'s rows.
    readVarint(p);
    lost.insert(std::to_string(readVarint(p)));
    // Nine 0xFF bytes overwrite the start of the cell, the longest a varint can be, so its size
    // and rowid can no longer be read.
    if (cells >= 0) std::fill_n(&bytes[at], 9, 0xFF);
  }
  // With cells < 0 every cell's rowid was collected above before the whole page is zeroed.
  if (cells < 0) std::fill(bytes.begin(), bytes.end(), 0);
  f.seekp(static_cast<std::streamoff>(page - 1) * size);
  f.write(reinterpret_cast<const char*>(bytes.data()), size);
  return lost;
}

// Keeps the dumped rows whose rowid, the text before the first '|', is not in `rowids`.
std::vector<std::string> without(const std::vector<std::string>& rows,
                                 const std::set<std::string>& rowids) {
  std::vector<std::string> out;
  for (const std::string& row : rows)
    if (!rowids.count(row.substr(0, row.find('|')))) out.push_back(row);
  return out;
}

// The one file of the directory whose name marks it damaged.
std::string damagedFile() {
  // Several matches are joined with commas, so a test comparing against one name also fails when
  // more than one file was made.
  std::string found;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().starts_with("DOMAINS.damaged-"))
      found += (found.empty() ? "" : ",") + e.path().filename().string();
  return found;
}

TEST(TarnfixSalvage, ReadableRecordsGoToAFreshFileAndTheDamagedOneIsKept) {
  // A page destroyed leaves a count of its records in the keys.
  const struct {
    const char* what;
    int cells;
    const char* held;
  } cases[] = {{"three cells spoilt", 3, ""}, {"a page destroyed", -1, " of 300"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    makeSalvageable(300);
    const auto before = dump("DOMAINS.db", "Domains");
    {
      Db db("DOMAINS.db", SQLITE_OPEN_READONLY);
      // The test relies on the long records having moved onto overflow pages; without any, the
      // salvage would not be tried on records that span pages.
      ASSERT_NE(db.column("SELECT count(*) FROM dbstat WHERE pagetype = 'overflow'").at(0), "0");
    }
    const std::set<std::string> lost = spoilLeaf(c.cells);
    ASSERT_FALSE(integritySound("DOMAINS.db"));
    const std::string damaged = bytesOf("DOMAINS.db");
    // A name taken already is left alone.
    const std::string date = tarnfix::damagedName("DOMAINS.db").substr(16, 10);
    const std::string taken = "DOMAINS.damaged-" + date + ".db";
    std::ofstream(taken) << "an earlier salvage\n";

    std::vector<std::string> asked;
    tarnfix::Options options;
    // The salvage callback is asked once per damaged file, and returning true agrees to salvage.
    options.salvage = [&](const tarnfix::FileResult& r) {
      asked.push_back(r.fileName);
      return true;
    };
    const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc(), options);
    EXPECT_EQ(asked, std::vector<std::string>{"DOMAINS.db"});
    // Since the plain name is taken, the damaged file must be kept under the same name with "-2"
    // added, and the earlier file must stay as it was.
    const std::string keptAs = "DOMAINS.damaged-" + date + "-2.db";
    EXPECT_EQ(tarnfix::describe(r),
              "Domains (DOMAINS.db): damaged; " + std::to_string(300 - lost.size()) + c.held +
                  " records were salvaged into a fresh file and " + std::to_string(lost.size()) +
                  " could not be, and the damaged file is kept as " + keptAs +
                  "; restore the lost records from a backup or enter them again");
    EXPECT_EQ(bytesOf(keptAs), damaged);
    EXPECT_EQ(bytesOf(taken), "an earlier salvage\n");
    EXPECT_TRUE(integritySound("DOMAINS.db"));
    // The new file holds exactly the records before the damage minus those whose cells were
    // spoilt, at the same record numbers.
    EXPECT_EQ(dump("DOMAINS.db", "Domains"), without(before, lost));
    // No non-empty WAL and no salvage scratch file may be left beside the new file.
    EXPECT_FALSE(fs::exists("DOMAINS.db-wal") && fs::file_size("DOMAINS.db-wal") > 0);
    EXPECT_FALSE(fs::exists("DOMAINS.salvage.db"));
    // The fresh file is a data file like any other: its keys find its records.
    const tarnfix::FileResult again = tarnfix::checkFile(DomainsDesc());
    EXPECT_EQ(again.outcome, tarnfix::Outcome::Ok) << tarnfix::describe(again);
  }
}

TEST(TarnfixBatch, SalvagesOnlyWhenAskedTo) {
  WorkDir dir;
  makeSalvageable(200);
  const std::set<std::string> lost = spoilLeaf(2);
  const std::string damaged = bytesOf("DOMAINS.db");
  // Without `--salvage` the batch run only reports: the exit code is 1, SQLite's findings are
  // indented below the line, the command to salvage is suggested, and the file stays byte for byte
  // as it was.
  const Batch offer = runBatch(dir.path());
  EXPECT_EQ(offer.exitCode, 1);
  EXPECT_TRUE(lineFor(offer.out, "Domains").startsWith("Domains (DOMAINS.db): damaged: some"))
      << offer.out.toStdString();
  EXPECT_TRUE(offer.out.contains("\n    ")) << "SQLite's findings indented below";
  EXPECT_TRUE(offer.out.contains("tarnfix --batch --salvage")) << offer.out.toStdString();
  EXPECT_EQ(bytesOf("DOMAINS.db"), damaged);
  EXPECT_EQ(damagedFile(), "");

  const Batch done = runBatch(dir.path(), {QStringLiteral("--salvage")});
  // Even a successful salvage exits with 1, because records were lost; 200 records less the 2
  // spoilt ones gives 198.
  EXPECT_EQ(done.exitCode, 1) << "records were lost";
  EXPECT_TRUE(lineFor(done.out, "Domains").contains("198 records were salvaged"))
      << done.out.toStdString();
  // `damagedFile` must name exactly one file, and it holds the damaged bytes.
  EXPECT_EQ(bytesOf(damagedFile()), damaged);
}

// A salvage that runs out of room leaves everything as it was.
TEST(TarnfixBatch, SalvageOnAFullDiskLeavesTheFileAsItIs) {
  WorkDir dir;
  makeSalvageable(300);
  spoilLeaf(2);
  const std::string damaged = bytesOf("DOMAINS.db");
  // The program is started through bash so that a file size limit can be set just for that
  // process.
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(dir.path()));
  // Writes beyond the limit fail as on a full disk (the signal ignored).
  p.start(QStringLiteral("/bin/bash"),
          {QStringLiteral("-c"),
           QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" --batch --salvage")
               .arg(damaged.size() * 3 / 4 / 1024),
           QStringLiteral(TW_TARNFIX)});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(lineFor(out, "Domains"),
            "Domains (DOMAINS.db): the disk is full, so it could not be repaired; left as it is; "
            "make room on the disk and run the File Fixer again")
      << out.toStdString();
  // The failed salvage must leave the original file, no damaged copy and no scratch file.
  EXPECT_EQ(bytesOf("DOMAINS.db"), damaged);
  EXPECT_EQ(damagedFile(), "");
  EXPECT_FALSE(fs::exists("DOMAINS.salvage.db"));
}

// Replaces the bytes at `at` past the first occurrence of `marker` in the file.
void overwrite(const std::string& path, const std::string& marker, std::size_t at,
               const std::string& bytes) {
  // The whole file is read to find the marker and then patched in place, without SQLite.
  std::string content = bytesOf(path);
  const std::size_t found = content.find(marker);
  ASSERT_NE(found, std::string::npos) << marker;
  // The marker must occur exactly once, so the patch lands in one known record.
  ASSERT_EQ(content.find(marker, found + 1), std::string::npos) << marker;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(found + at));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record whose bytes were flipped in place still decodes; what no record of ours holds
// marks it garbled, and it is counted lost rather than copied.
TEST(TarnfixSalvage, AGarbledRecordIsCountedLostNotCopied) {
  // Record 151 holds "name150.example", then its start date's three bytes, then
  // "registrar150".
  const struct {
    // Each case patches bytes a fixed distance past a marker in record 151.
    const char* what;
    const char* marker;
    std::size_t at;
    std::string bytes;
  } cases[] = {
      {"its key differs from its index entry", "name150.example", 1, "b"},
      {"a NUL byte in its text", "registrar150", 3, std::string(1, '\0')},
      {"its text ends in a blank", "registrar150", 11, " "},
      {"an impossible date", "name150.example", 15, "\x7f"},
  };
  // Offsets in the cases: "name150.example" is 15 bytes long, so offset 1 turns it into
  // "nbme150.example" and offset 15 is the first byte after it; "registrar150" is 12 bytes long,
  // so offset 11 replaces its last character.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    makeSalvageable(300);
    // Record 151 gets the registrar text that the cases use as a marker, and a start date of
    // 80000, stored as a three-byte integer right after the name; this happens before the dump, so
    // `before` includes it.
    Db("DOMAINS.db")
        .exec(
            "UPDATE Domains SET REGISTRAR = 'registrar150', DATESTARTED = 80000 WHERE rowid = "
            "151");
    const auto before = dump("DOMAINS.db", "Domains");
    std::set<std::string> lost = spoilLeaf(2);
    overwrite("DOMAINS.db", c.marker, c.at, c.bytes);
    // Besides the two spoilt cells, the garbled record 151 counts as lost, so three records are
    // not saved.
    lost.insert("151");
    tarnfix::Options options;
    options.salvage = [](const tarnfix::FileResult&) { return true; };
    const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc(), options);
    ASSERT_EQ(r.outcome, tarnfix::Outcome::Salvaged) << tarnfix::describe(r);
    EXPECT_EQ(r.notSaved, 3);
    EXPECT_EQ(dump("DOMAINS.db", "Domains"), without(before, lost));
  }
}

// The numbers reserved by unfinished inserts are kept in a table of their own in the file.
TEST(TarnfixSalvage, ReservedNumbersAreNoLostRecords) {
  WorkDir dir;
  makeSalvageable(300);
  // The reserved numbers 301 to 303 have no records; only the 2 spoilt cells may count as lost.
  Db("DOMAINS.db")
      .exec(
          "CREATE TABLE \"ReservedNumbers\" (position INTEGER PRIMARY KEY); INSERT INTO "
          "\"ReservedNumbers\" VALUES (301), (302), (303)");
  spoilLeaf(2);
  tarnfix::Options options;
  options.salvage = [](const tarnfix::FileResult&) { return true; };
  const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc(), options);
  ASSERT_EQ(r.outcome, tarnfix::Outcome::Salvaged) << tarnfix::describe(r);
  EXPECT_EQ(r.notSaved, 2) << tarnfix::describe(r);
}

// ---- the program in batch mode ----

TEST(TarnfixBatch, EmptyDirectoryIsSound) {
  WorkDir dir;
  // An empty directory holds nothing to check, so the run exits 0.
  const Batch b = runBatch(dir.path());
  EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
  EXPECT_TRUE(b.out.contains("No data files found.")) << b.out.toStdString();
}

TEST(TarnfixBatch, SoundAndMendedFilesExitZero) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 25, "DOM:HOST");
  makeFile(HostsDesc(), "HOS:HOSTNAME", 4);
  makeFile(WebPagesDesc(), "WEB:PAGENAME", 7);
  // A file whose keys had to be rebuilt still counts as sound, so the run exits 0.
  swapDomainsIndexes();
  const Batch b = runBatch(dir.path());
  EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
  EXPECT_TRUE(lineFor(b.out, "Domains").startsWith("Domains (DOMAINS.db): rebuilt (25 records)"))
      << b.out.toStdString();
  EXPECT_EQ(lineFor(b.out, "Hosts"), "Hosts (HOSTS.db): OK (4 records)");
  EXPECT_EQ(lineFor(b.out, "WebPages"), "WebPages (WEBPAGES.db): OK (7 records)");
  EXPECT_TRUE(integritySound("DOMAINS.db"));
}

TEST(TarnfixBatch, ForeignFileFailsTheRunAndTheOthersAreStillChecked) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 10, "DOM:HOST");
  swapDomainsIndexes();
  // The foreign WPLinks file makes the run exit 1, yet Domains is still mended and the foreign
  // bytes stay untouched.
  std::ofstream("WPLINKS.db") << "<html>a page saved under the wrong name</html>\n";
  const std::string foreign = bytesOf("WPLINKS.db");
  const auto records = dump("DOMAINS.db", "Domains");
  const Batch b = runBatch(dir.path());
  EXPECT_EQ(b.exitCode, 1) << b.out.toStdString();
  EXPECT_TRUE(lineFor(b.out, "WPLinks").startsWith("WPLinks (WPLINKS.db): not a data file"))
      << b.out.toStdString();
  EXPECT_TRUE(lineFor(b.out, "Domains").contains("rebuilt")) << b.out.toStdString();
  EXPECT_EQ(bytesOf("WPLINKS.db"), foreign);
  EXPECT_EQ(dump("DOMAINS.db", "Domains"), records);
}

TEST(TarnfixBatch, FileInUseByAnotherProgramIsReportedNotTouched) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 3);
  std::string record(DomainsDesc().recordSize, ' ');
  std::string memo(DomainsDesc().memos.at(0).size, ' ');
  rt::KeyedFile held(DomainsDesc(), record.data(), {memo.data()});
  // Another handle keeps the file open with write access denied to others for the whole batch run;
  // it is closed only after the run ends.
  ASSERT_TRUE(held.open({rt::Access::ReadWrite, rt::Share::DenyWrite}));
  const Batch b = runBatch(dir.path());
  held.close();
  EXPECT_EQ(b.exitCode, 1) << b.out.toStdString();
  EXPECT_EQ(lineFor(b.out, "Domains"),
            "Domains (DOMAINS.db): in use by another program; left as it is; close that program "
            "and run the File Fixer again");
}

// ---- orphans ----

std::vector<std::string> sortedColumn(const rt::FileDesc& desc, int field) {
  // Reads one column of a file's table, sorted, from the file named after the description's disk
  // name.
  Db db(desc.diskName + ".db", SQLITE_OPEN_READONLY);
  return db.column("SELECT " + columnOf(desc, field) + " FROM " + desc.label + " ORDER BY 1");
}

// Page paths used as the links between the pages and their detail records.
const char kKeptA[] = "http://kept.example/a.htm";
const char kKeptB[] = "http://kept.example/b.htm";
const char kGoneC[] = "http://gone.example/c.htm";

// A domain with two pages (one naming it in other letters), two pages of a domain that is
// gone, a page of no domain; details of each kind for the pages of both domains, for a
// page that never was and for no page.
void makeSite() {
  // A single domain is kept; "gone.example" has no Domains record.
  makeRecords(DomainsDesc(), {{{"DOM:DOMAINNAME", "kept.example"}}});
  // Of five pages, two belong to the gone domain, one names the kept domain in capitals and one
  // has no domain at all.
  makeRecords(WebPagesDesc(), {{{"WEB:DOMAINNAME", "kept.example"}, {"WEB:PAGEPATH", kKeptA}},
                               {{"WEB:DOMAINNAME", "KEPT.EXAMPLE"}, {"WEB:PAGEPATH", kKeptB}},
                               {{"WEB:DOMAINNAME", "gone.example"}, {"WEB:PAGEPATH", kGoneC}},
                               {{"WEB:DOMAINNAME", "gone.example"}, {"WEB:PAGENAME", "d.htm"}},
                               {{"WEB:PAGENAME", "e.htm"}, {"WEB:PAGEPATH", "http://e/e.htm"}}});
  for (const DictRelation& r : detailLinks()) {
    const std::string path = r.child->fields[r.childField].name;
    // Each detail file gets seven records: two of page A, one of page B in capitals, two of the
    // gone domain's page C, one of a page that never existed and one with no page.
    makeRecords(*r.child, {{{path, kKeptA}},
                           {{path, kKeptA}},
                           {{path, "HTTP://KEPT.EXAMPLE/B.HTM"}},
                           {{path, kGoneC}},
                           {{path, kGoneC}},
                           {{path, "http://never.example/x.htm"}},
                           {}});
  }
}

TEST(TarnfixOrphans, PagesWithoutDomainAndDetailsWithoutPageAreRemovedAndCounted) {
  WorkDir dir;
  makeSite();
  const DictRelation meta = detailLinks().at(0);
  std::string why;
  // With `false` the orphans are only counted; page C still exists, so only the "never" record
  // counts, and all seven records stay.
  EXPECT_EQ(tarnfix::orphans(*meta.child, false, why), 1) << why;  // counted, not removed
  // Only the two pages of "gone.example" count; the page with no domain and the page naming the
  // domain in capitals do not.
  EXPECT_EQ(tarnfix::orphans(WebPagesDesc(), false, why), 2) << why;
  EXPECT_EQ(sortedColumn(*meta.child, meta.childField).size(), 7u);

  const Batch b = runBatch(dir.path());
  EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
  EXPECT_EQ(lineFor(b.out, "Domains"), "Domains (DOMAINS.db): OK (1 record)");
  // Pages go first: the two pages of the gone domain leave three records behind.
  EXPECT_EQ(lineFor(b.out, "WebPages"),
            "WebPages (WEBPAGES.db): OK (3 records); 2 orphaned records removed (their domain is "
            "gone)");
  const int path = WebPagesDesc().fieldIndex("WEB:PAGEPATH");
  EXPECT_EQ(sortedColumn(WebPagesDesc(), path),
            (std::vector<std::string>{"http://e/e.htm", kKeptA, kKeptB}));
  for (const DictRelation& r : detailLinks()) {
    SCOPED_TRACE(r.child->label);
    // Each detail file then also loses the two records of page C along with the "never" one: 7 - 3
    // = 4 remain.
    EXPECT_EQ(lineFor(b.out, QString::fromStdString(r.child->label)),
              QString::fromStdString(r.child->label + " (" + r.child->diskName +
                                     ".db): OK (4 records); 3 orphaned records removed (their "
                                     "page is gone)"));
    // Capitals in the path still match page B, and a record with no page is kept.
    EXPECT_EQ(sortedColumn(*r.child, r.childField),
              (std::vector<std::string>{"", "HTTP://KEPT.EXAMPLE/B.HTM", kKeptA, kKeptA}));
  }
  // A second run finds nothing left to remove, so no count appears.
  const Batch again = runBatch(dir.path());
  EXPECT_EQ(lineFor(again.out, "WebPages"), "WebPages (WEBPAGES.db): OK (3 records)");
}

// Without a sound parent file nothing tells an orphan from a record whose parent is merely
// out of reach: such records are kept.
TEST(TarnfixOrphans, KeptWhileTheirParentFileIsMissingOrUnsound) {
  const struct {
    const char* what;
    void (*spoil)();
  } cases[] = {
      {"no domains file", [] { fs::remove("DOMAINS.db"); }},
      {"domains file foreign", [] { std::ofstream("DOMAINS.db") << "not a database\n"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    makeSite();
    // The spoiling happens after `makeSite`, so only the parent of the pages is missing or
    // unreadable.
    c.spoil();
    const auto results = tarnfix::checkWorkingDirectory();
    const int path = WebPagesDesc().fieldIndex("WEB:PAGEPATH");
    // All five pages stay, including those of the gone domain.
    EXPECT_EQ(sortedColumn(WebPagesDesc(), path).size(), 5u);
    for (const tarnfix::FileResult& r : results) {
      SCOPED_TRACE(r.label);
      // Details whose page is gone go; those of the gone domain's pages stay with them.
      EXPECT_EQ(r.orphansRemoved, r.label == "WebPages" || r.label == "Domains" ? 0 : 1);
    }
  }
}

// ---- the window ----

QPushButton* button(QWidget& w, const QString& text) {
  // Finds a button by its exact text, or returns null when there is none.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(TarnfixWindow, CheckAndRepairListsEveryFileAndTheVerdict) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 2);
  std::ofstream("WPLINKS.db") << "plain text\n";
  tarnfix::RepairWindow window;
  window.show();
  EXPECT_FALSE(window.windowIcon().isNull());
  auto* list = window.findChild<QListWidget*>("results");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  QPushButton* check = button(window, "Check and Repair");
  ASSERT_NE(check, nullptr);
  check->click();
  // Three lines: one per file found and a closing verdict.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "Domains (DOMAINS.db): OK (2 records)");
  EXPECT_TRUE(list->item(1)->text().startsWith("WPLinks (WPLINKS.db): not a data file"));
  // A problem line is drawn in another colour than an OK one.
  EXPECT_NE(list->item(1)->foreground().color(), list->item(0)->foreground().color());
  EXPECT_EQ(list->item(2)->text(), "Some data files need attention.");
  EXPECT_TRUE(check->isEnabled());

  // A second run starts a fresh list.
  fs::remove("WPLINKS.db");
  // After the foreign file is removed, a second click shows only the new results: Domains and the
  // verdict.
  check->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "All data files are sound.");

  // The window closes by hiding itself, so `isVisible` turns false.
  button(window, "Close")->click();
  EXPECT_FALSE(window.isVisible());
}

TEST(TarnfixWindow, AsksBeforeSalvagingAndShowsTheDetailsOnRequest) {
  // The same damaged file is checked twice: once the salvage is refused and once it is accepted.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
    WorkDir dir;
    makeSalvageable(100);
    spoilLeaf(1);
    tarnfix::RepairWindow window;
    window.show();
    // The question must name the file the damaged copy will be kept as.
    const QString keptAs = QString::fromStdString(tarnfix::damagedName("DOMAINS.db"));
    QString asked;
    // `click` below blocks while the question box runs its own event loop; the zero timer fires
    // inside that loop, reads the question and clicks the answer. A failed assertion here only
    // returns from the lambda.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      asked = box->text();
      box->button(answer)->click();
    });
    button(window, "Check and Repair")->click();
    EXPECT_TRUE(asked.startsWith("Domains (DOMAINS.db) is damaged")) << asked.toStdString();
    EXPECT_TRUE(asked.contains(keptAs)) << asked.toStdString();
    auto* list = window.findChild<QListWidget*>("results");
    ASSERT_GE(list->count(), 1);
    // Accepting salvages 100 - 1 = 99 records; refusing leaves the plain "damaged" report.
    EXPECT_TRUE(list->item(0)->text().startsWith(answer == QMessageBox::Yes
                                                     ? "Domains (DOMAINS.db): damaged; 99 records"
                                                     : "Domains (DOMAINS.db): damaged: some"))
        << list->item(0)->text().toStdString();
    auto* details = window.findChild<QPlainTextEdit*>("details");
    ASSERT_NE(details, nullptr);
    // The details are hidden until asked for, and show each file's label with its findings
    // indented below.
    EXPECT_FALSE(details->isVisible());
    button(window, "Details")->click();
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->toPlainText().startsWith("Domains (DOMAINS.db):\n    "));
  }
}

TEST(TarnfixWindow, EnterChecksAndEscapeCloses) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 1);
  tarnfix::RepairWindow window;
  window.show();
  // The window is activated and events are processed so a widget holds the focus before keys are
  // sent.
  window.activateWindow();
  QApplication::processEvents();
  auto press = [](int key) {
    // Keys go to the focused widget, the way a real key press does, and not to the window itself.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &down);
    QApplication::sendEvent(focus, &up);
    QApplication::processEvents();
  };
  // Return runs the check, which adds the Domains line and the verdict.
  press(Qt::Key_Return);
  auto* list = window.findChild<QListWidget*>("results");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Domains (DOMAINS.db): OK (1 record)");
  press(Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST(TarnfixWindow, LongResultLinesWrapWithinTheList) {
  WorkDir dir;
  makeFile(DomainsDesc(), "DOM:DOMAINNAME", 4);
  {
    Db db("DOMAINS.db");
    // The clash message built this way is long enough to be wider than the list.
    db.exec("DROP INDEX \"Domains_name\"");
    db.exec("INSERT INTO Domains (DOMAINNAME) VALUES ('NAME2.EXAMPLE'), ('name1.example')");
  }
  tarnfix::RepairWindow window;
  window.show();
  auto* list = window.findChild<QListWidget*>("results");
  ASSERT_NE(list, nullptr);
  button(window, "Check and Repair")->click();
  QApplication::processEvents();
  const QListWidgetItem* item = list->item(0);
  ASSERT_NE(item, nullptr);
  const QFontMetrics fm(list->font());
  // The line must be wider than the list's viewport, or the test would not show that it wraps.
  ASSERT_GT(fm.horizontalAdvance(item->text()), list->viewport()->width()) << "needs a long line";
  const QRect shown = list->visualItemRect(item);
  // The item stays within the viewport's width and is at least two text lines tall, so the text
  // wraps instead of running past the edge.
  EXPECT_LE(shown.right(), list->viewport()->rect().right());
  EXPECT_GE(shown.height(), 2 * fm.height()) << "the line wraps onto more rows";
}

}  // namespace

// A cut-off file loses its last pages; what is left tells how many records it held: exactly
// when its keys' pages lie before the cut, else about, from the record numbers its table's
// own pages name.
TEST(TarnfixSalvage, ACutOffFileGivesUpTheRecordsItStillHoldsAndCountsTheLost) {
  // Two cuts: one that keeps every key page and one at two thirds of the file, which may remove
  // key pages too.
  for (const bool keysKept : {true, false}) {
    SCOPED_TRACE(keysKept ? "keys kept" : "keys cut off");
    WorkDir dir;
    makeSalvageable(300);
    // Without keys the count of records can only be estimated from what is left.
    std::uintmax_t cut = fs::file_size("DOMAINS.db") * 2 / 3;
    if (keysKept) {
      // Updating records 201 to 300 makes them longer, so they move to new pages at the end of the
      // file and the key pages end up before them.
      Db db("DOMAINS.db");
      // Records grown past their pages move to new ones at the end of the file.
      db.exec("UPDATE Domains SET REGISTRAR = 'registrar ' || rowid WHERE rowid > 200");
      // The TRUNCATE checkpoint copies the WAL into the main file and empties it, so the cut below
      // acts on the complete file.
      db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
      // The highest page of any Domains index, times 1024 (the page size set by
      // `makeSalvageable`), gives a cut that keeps every key page.
      cut = std::stoull(db.column("SELECT max(pageno) FROM dbstat WHERE name LIKE "
                                  "'Domains_%'")
                            .at(0)) *
            1024;
    }
    const auto before = dump("DOMAINS.db", "Domains");
    fs::resize_file("DOMAINS.db", cut);
    tarnfix::Options options;
    options.salvage = [](const tarnfix::FileResult&) { return true; };
    const tarnfix::FileResult r = tarnfix::checkFile(DomainsDesc(), options);
    ASSERT_EQ(r.outcome, tarnfix::Outcome::Salvaged) << tarnfix::describe(r);
    EXPECT_TRUE(integritySound("DOMAINS.db"));
    const auto after = dump("DOMAINS.db", "Domains");
    // The cut must cost some records but leave more than 100, and every salvaged row must match
    // one from before the cut.
    EXPECT_GT(after.size(), 100u);
    EXPECT_LT(after.size(), before.size());
    for (const std::string& row : after)
      EXPECT_NE(std::find(before.begin(), before.end(), row), before.end()) << row;
    const std::int64_t saved = static_cast<std::int64_t>(after.size());
    const std::string said = tarnfix::describe(r);
    if (keysKept) {
      EXPECT_TRUE(said.starts_with("Domains (DOMAINS.db): damaged; " + std::to_string(saved) +
                                   " of 300 records were salvaged into a fresh file and " +
                                   std::to_string(300 - saved) + " could not be, "))
          << said;
      // With the keys intact the exact total of 300 is known, so the sentence gives "of 300".
      continue;
    }
    // The last page's records lie beyond the highest number its parent names.
    EXPECT_GT(r.held, saved) << said;
    EXPECT_LE(r.held, 300) << said;
    EXPECT_TRUE(said.starts_with("Domains (DOMAINS.db): damaged; " + std::to_string(saved) +
                                 " of about " + std::to_string(r.held) +
                                 " records were salvaged into a fresh file and about " +
                                 std::to_string(r.held - saved) + " could not be, "))
        << said;
  }
}
