// Relations of the page files on real files: the cascade from a domain down to the page
// details, no cascade on update, and files read back unchanged by an independent opener.
#include <cstring>
#include <map>

#include "DictTestSupport.h"
#include "tests/support/PageFiles.h"

namespace dicttest {
namespace {

// Opens the domain file together with its related page files through the relation object before
// each test and closes them afterwards. Each test therefore starts with those files open in a
// fresh working directory.
class Cascade : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    ASSERT_EQ(DomainsRelations->OpenFiles(), rt::Status::Ok);
  }
  // The files are closed before the base TearDown shuts down the dictionary and removes the
  // working directory.
  void TearDown() override {
    DomainsRelations->CloseFiles();
    DictionaryTest::TearDown();
  }
  // All buffers are cleared first so that values left over from earlier inserts do not end up in
  // the new domain record.
  void addDomain(const char* name) {
    clearBuffers();
    DOM.DOMAINNAME = name;
    ASSERT_EQ(DomainsManager->InsertRecord(), rt::Status::Ok);
  }
  // A page with two records in each detail file; detailPath lets a detail's link differ in
  // letter case from the page's path.
  void addPage(const char* domain, const char* page, const std::string& path,
               const std::string& detailPath = {}) {
    clearBuffers();
    WEB.DOMAINNAME = domain;
    WEB.PAGENAME = page;
    WEB.PAGEPATH = path;
    ASSERT_EQ(WebPagesManager->InsertRecord(), rt::Status::Ok);
    const std::string link = detailPath.empty() ? path : detailPath;
    // One detail record: the page's path, a text that tells it apart, stored.
    auto add = [&](auto& pathField, auto& textField, rt::FileManager* m, std::string text) {
      pathField = link;
      textField = text;
      ASSERT_EQ(m->InsertRecord(), rt::Status::Ok);
    };
    // Two rounds give each of the five detail files two records per page, told apart by texts such
    // as m0 and m1. With seed's four pages, every detail file ends up holding eight records.
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i);
      add(WPM.WEBPAGEPATH, WPM.METANAME, WPMetaManager, "m" + n);
      add(WPL.WEBPAGEPATHNAME, WPL.WEBPAGELINK, WPLinksManager, "l" + n);
      add(WPI.WEBPAGEPATHNAME, WPI.WEBPAGEIMG, WPIMGManager, "i" + n);
      add(WPF.WEBPAGEPATHNAME, WPF.FORMLINE1, WPFormManager, "f" + n);
      add(WPS.WEBPAGEPATHNAME, WPS.SCRIPTLINE1, WPScriptsManager, "s" + n);
    }
  }
  // Two domains with two pages each. The domain is stored as 'Example.com', while its pages name
  // it 'example.com' and 'EXAMPLE.COM', and page a.htm's details use an upper-case link. The
  // cascade tests therefore cover matches that differ only in letter case.
  void seed() {
    addDomain("Example.com");
    addDomain("other.example");
    addPage("example.com", "a.htm", "http://example.com/a.htm", "HTTP://EXAMPLE.COM/A.HTM");
    addPage("EXAMPLE.COM", "b.htm", "http://example.com/b.htm");
    addPage("other.example", "a.htm", "http://other.example/a.htm");
    addPage("other.example", "c.htm", "http://other.example/c.htm");
  }
  // Looks the domain up by its name key. seed stores 'Example.com', and the tests rely on
  // 'example.com' finding it.
  bool positionOn(const char* domain) {
    clearBuffers();
    DOM.DOMAINNAME = domain;
    return DomainsManager->FetchByKey(DOM_name) == rt::Status::Ok;
  }
  // The link field of every record of each page file, in record order.
  std::map<std::string, std::vector<std::string>> contents() {
    // Domains and WebPages are listed by their domain name field, the detail files by their link
    // field, each under its file's label.
    const struct {
      rt::KeyedFile* file;
      const char* field;
    } files[] = {{&Domains, "DOM:DOMAINNAME"},       {&WebPages, "WEB:DOMAINNAME"},
                 {&WPMeta, "WPM:WEBPAGEPATH"},       {&WPLinks, "WPL:WEBPAGEPATHNAME"},
                 {&WPIMG, "WPI:WEBPAGEPATHNAME"},    {&WPForm, "WPF:WEBPAGEPATHNAME"},
                 {&WPScripts, "WPS:WEBPAGEPATHNAME"}};
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& f : files) {
      const auto& fd = f.file->desc().fields[f.file->desc().fieldIndex(f.field)];
      auto& list = out[f.file->desc().label];
      // Walks each file in record order rather than by a key, so each list follows the order in
      // which the records lie in the file.
      f.file->setRecordOrder();
      while (f.file->next())
        list.emplace_back(
            rt::clipView(static_cast<const char*>(f.file->record()) + fd.offset, fd.size));
    }
    return out;
  }
};

// Only the domain file and the six page files belong to the relation; Registrars and dnotes stay
// closed.
TEST_F(Cascade, OpeningTheDomainsOpensEveryPageFile) {
  for (rt::KeyedFile* f : {&Domains, &WebPages, &WPMeta, &WPLinks, &WPIMG, &WPForm, &WPScripts})
    EXPECT_TRUE(f->isOpen()) << f->desc().label;
  EXPECT_FALSE(Registrars.isOpen());
  EXPECT_FALSE(dnotes.isOpen());
}

TEST_F(Cascade, DeletingADomainDeletesItsPagesInAnyCaseAndAllTheirDetails) {
  seed();
  ASSERT_TRUE(positionOn("example.com"));
  ASSERT_EQ(DomainsRelations->DeleteRecord(), rt::Status::Ok);
  EXPECT_TRUE(shown().contains(rt::MessageId::ConfirmDelete));
  const auto left = contents();
  EXPECT_EQ(left.at("Domains"), std::vector<std::string>{"other.example"});
  EXPECT_EQ(left.at("WebPages"), (std::vector<std::string>{"other.example", "other.example"}));
  const std::vector<std::string> others = {
      "http://other.example/a.htm", "http://other.example/a.htm", "http://other.example/c.htm",
      "http://other.example/c.htm"};
  for (const char* detail : {"WPMeta", "WPLinks", "WPIMG", "WPForm", "WPScripts"}) {
    auto got = left.at(detail);
    // Sorted so that the comparison does not depend on the order in which the deletion leaves the
    // remaining records.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, others) << detail;
  }
}

// With the confirmation answered No, the call reports Cancelled, and every file, parents and
// details alike, keeps all its records.
TEST_F(Cascade, AnsweringNoDeletesNothing) {
  seed();
  const auto before = contents();
  ASSERT_TRUE(positionOn("other.example"));
  shown().answer = rt::Answer::No;
  EXPECT_EQ(DomainsRelations->DeleteRecord(), rt::Status::Cancelled);
  EXPECT_EQ(contents(), before);
}

// Removing page c.htm of other.example leaves both domains and three of the four pages. Each
// detail file keeps 8 - 2 = 6 records, none of them belonging to c.htm.
TEST_F(Cascade, DeletingAPageDeletesOnlyItsDetails) {
  seed();
  clearBuffers();
  WEB.DOMAINNAME = "other.example";
  WEB.PAGENAME = "c.htm";
  ASSERT_EQ(WebPagesManager->FetchByKey(DOM_name), rt::Status::Ok);
  ASSERT_EQ(WebPagesRelations->DeleteRecord(false), rt::Status::Ok);
  const auto left = contents();
  EXPECT_EQ(left.at("Domains").size(), 2u);
  EXPECT_EQ(left.at("WebPages").size(), 3u);
  for (const char* detail : {"WPMeta", "WPLinks", "WPIMG", "WPForm", "WPScripts"}) {
    EXPECT_EQ(left.at(detail).size(), 6u) << detail;
    for (const auto& path : left.at(detail)) EXPECT_NE(path, "http://other.example/c.htm");
  }
}

// WPForm is reopened read-only. The delete must then fail with a message and leave every file as
// it was, including the domain, the pages and the other detail files.
TEST_F(Cascade, ReadOnlyChildStopsTheDeleteBeforeAnythingIsGone) {
  seed();
  const auto before = contents();
  WPForm.close();
  ASSERT_TRUE(WPForm.open({rt::Access::ReadOnly, rt::Share::DenyWrite}));
  ASSERT_TRUE(positionOn("example.com"));
  EXPECT_EQ(DomainsRelations->DeleteRecord(false), rt::Status::Failed);
  EXPECT_TRUE(shown().contains(rt::MessageId::RecordNotDeleted));
  EXPECT_EQ(contents(), before);
}

// Updating the domain name does not cascade. The pages keep the old name in both spellings, the
// details stay at eight, and the renamed record keeps its place in record order.
TEST_F(Cascade, RenamingADomainChangesNoPage) {
  seed();
  ASSERT_TRUE(positionOn("example.com"));
  DOM.DOMAINNAME = "renamed.example";
  ASSERT_EQ(DomainsManager->UpdateRecord(), rt::Status::Ok);
  const auto left = contents();
  EXPECT_EQ(left.at("Domains"), (std::vector<std::string>{"renamed.example", "other.example"}));
  EXPECT_EQ(left.at("WebPages"), (std::vector<std::string>{"example.com", "EXAMPLE.COM",
                                                           "other.example", "other.example"}));
  EXPECT_EQ(left.at("WPMeta").size(), 8u);
}

// Every field filled with a value of its type; what an independent opener reads back must
// be the same bytes.
void fillRecord(const rt::FileDesc& d, char* rec, int seed) {
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const auto& f = d.fields[i];
    char* p = rec + f.offset;
    // n differs for each field and each seed: seed 2 and field index 4 give 2005.
    const std::int32_t n = seed * 1000 + static_cast<std::int32_t>(i) + 1;
    switch (f.type) {
      case rt::FieldType::String:
        // A string gets 3 to 9 copies of a letter picked by the field index, clipped to the field
        // size. If the field is longer than 3 bytes, the first three digits of n follow. So seed
        // 2, field 4 of a 50-byte field gives 'eeeeeee200', and a 1-byte field gets a single
        // letter.
        rt::assignPadded(p, f.size,
                         std::string(std::min<std::size_t>(f.size, 3 + i % 7), 'a' + i % 26) +
                             std::to_string(n).substr(0, f.size > 3 ? 3 : 0));
        break;
      case rt::FieldType::Real: {
        const double v = n + 0.25;
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case rt::FieldType::Short: {
        const auto v = static_cast<std::int16_t>(n % 30000);
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case rt::FieldType::Byte:
        *p = static_cast<char>(1 + n % 2);
        break;
      // Every remaining type, such as dates, longs and decimals, is stored as a 4-byte integer,
      // matching the four bytes those fields span in the layouts.
      default:
        std::memcpy(p, &n, sizeof n);
        break;
    }
  }
}

using SecondOpener = DictionaryTest;

// Writes three filled records into each page file through its manager. Each file is then read back
// through a separate KeyedFile with its own buffers, and the raw record and memo bytes are
// compared in insertion order.
TEST_F(SecondOpener, ThePageFilesReadBackUnchangedByAnIndependentOpen) {
  rt::KeyedFile* files[] = {&Domains, &WebPages, &WPMeta, &WPLinks, &WPIMG, &WPForm, &WPScripts};
  std::map<std::string, std::vector<std::string>> written;
  for (rt::KeyedFile* f : files) {
    const auto& d = f->desc();
    rt::FileManager* fm = nullptr;
    // Each page file's manager is found by the file object it drives, and every page file must
    // have one.
    for (rt::FileManager* m : rt::testing::pageManagers())
      if (m->keyedFile() == f) fm = m;
    ASSERT_NE(fm, nullptr);
    ASSERT_EQ(fm->OpenFile(), rt::Status::Ok) << d.label;
    for (int seed = 1; seed <= 3; ++seed) {
      auto* rec = static_cast<char*>(f->record());
      fillRecord(d, rec, seed);
      // The image is taken before the insert, so it holds exactly the bytes the program asked to
      // store.
      std::string image(rec, d.recordSize);
      if (!d.memos.empty()) {
        rt::assignPadded(f->memoBuffers()[0], d.memos[0].size, "memo " + std::to_string(seed));
        image.append(f->memoBuffers()[0], d.memos[0].size);
      }
      ASSERT_EQ(fm->InsertRecord(), rt::Status::Ok) << d.label;
      written[d.label].push_back(image);
    }
    fm->CloseFile();
  }
  // DOS1's description has no disk name; the file it writes is named by tempfilename, which must
  // be set before OpenFile.
  tempfilename = "copy.txt";
  ASSERT_EQ(DOS1Manager->OpenFile(), rt::Status::Ok);
  // A line with leading blanks and a line that fills the 255-byte field exactly must both come
  // back unchanged.
  const std::vector<std::string> lines = {"<html>", "  indented", std::string(255, 'x')};
  for (const auto& line : lines) {
    DOS1.LINE = line;
    ASSERT_EQ(DOS1Manager->InsertRecord(), rt::Status::Ok);
  }
  DOS1Manager->CloseFile();

  // The second opener has its own buffers and its own file objects.
  for (rt::KeyedFile* f : files) {
    const auto& d = f->desc();
    std::vector<char> rec(d.recordSize);
    std::vector<char> memo(d.memos.empty() ? 0 : d.memos[0].size);
    std::vector<char*> memos;
    if (!memo.empty()) memos.push_back(memo.data());
    rt::KeyedFile other(d, rec.data(), memos);
    ASSERT_TRUE(other.open({rt::Access::ReadOnly, rt::Share::DenyNone})) << d.label;
    other.setRecordOrder();
    std::vector<std::string> read;
    while (other.next()) {
      std::string image(rec.data(), rec.size());
      image.append(memo.data(), memo.size());
      read.push_back(image);
    }
    EXPECT_EQ(read, written[d.label]) << d.label;
    other.close();
  }
  // The line file reads into a 255-byte buffer, the same size as DOS1's single field.
  char line[255];
  rt::LineFile copy("copy", line, sizeof line);
  copy.setName("copy.txt");
  ASSERT_TRUE(copy.open());
  std::vector<std::string> got;
  while (copy.next()) got.emplace_back(rt::clipView(line, sizeof line));
  EXPECT_EQ(got, lines);
}

}  // namespace
}  // namespace dicttest
