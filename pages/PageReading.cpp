/*
 * Reads one local HTML page into its five detail files (links, scripts, forms, images, meta),
 * replacing the page's old detail records in a single change. ReadPageFile opens the page's line
 * file, saves the WebPages buffer and calls ReplacePageDetails. That function clears the old
 * records with DeleteByLeadingKey over each file's page-path key, copies the page into a TempCopy
 * held in memory, and feeds the copy to HtmlTagRules. The rules call back into DetailWriter, which
 * fills the shared global buffers (WEB, WPL, WPI, WPS, WPF, WPM) and appends them. The guard
 * classes here serialise runs across threads, hold files open, switch bulk writing on and off, and
 * group commits into timed transactions.
 */
#include "pages/PageReading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "dictionary/Dictionary.h"
#include "pages/HtmlTagRules.h"
#include "runtime/data/Errors.h"
#include "runtime/data/FileManager.h"
#include "runtime/data/Transaction.h"
#include "runtime/proc/Threads.h"
#include "runtime/text/Dates.h"
#include "runtime/text/Paths.h"
#include "runtime/text/Picture.h"
#include "runtime/text/Strings.h"

namespace pagereading {

namespace {

// Bound once to the static table, and indexed by PageDetail, so the enum's order kLinks, kScripts,
// kForms, kImages, kMeta must match the order of the table's rows.
const auto& kDetails = PageDetailFiles();
using Detail = PageDetail;

// WPI:LINENUMBER and WPF:LINENUMBER are SHORT: a longer page stops at the largest one.
std::int16_t shortLine(long line) {
  return static_cast<std::int16_t>(std::clamp<long>(line, 0, INT16_MAX));
}

// Raises the message through the manager of that detail file, so the user sees which file it
// concerns.
void report(Detail d, rt::MessageId id) {
  (*kDetails[d].manager)->RaiseError(id);
}

// Fills the detail buffers from what the tag rules find and appends them. The first write
// that fails stops the writing; the run then reports it.
class DetailWriter final : public HtmlTagSink {
 public:
  void title(const HtmlTitle& t) override { WEB.HTMLPAGETITLE = t.title; }

  // Each image copies the page identity from WEB into WPI before the append. DATA2 set to "Y"
  // records that the page has at least one image; ReplacePageDetails blanks all five flags first,
  // so a flag stays blank when the page has nothing of that kind.
  void image(const HtmlImage& i) override {
    WPI.WEBPAGEPATHNAME = WEB.PAGEPATH;
    WPI.DOMAINNAME = WEB.DOMAINNAME;
    WPI.PAGE = WEB.PAGENAME;
    WPI.CURRENTLYUSE = WEB.USENOW;
    WPI.WEBPAGEIMG = i.source;
    WPI.HEIGHT = i.height;
    WPI.WIDTH = i.width;
    WPI.IMAGEPATH = i.imagePath;
    WPI.LINENUMBER = shortLine(i.line);
    WEB.DATA2 = "Y";
    WPI.DATEENTERED = rt::TODAY();
    write(kImages);
  }

  // Unlike images and forms, the link's line number is stored as a double and not clamped to
  // SHORT.
  void link(const HtmlLink& l) override {
    WPL.WEBPAGEPATHNAME = WEB.PAGEPATH;
    WPL.DOMAINNAME = WEB.DOMAINNAME;
    WPL.PAGENAME = WEB.PAGENAME;
    WPL.WEBPAGELINK = l.link;
    WPL.LINENUMBER = static_cast<double>(l.line);
    WEB.DATA1 = "Y";
    WPL.RECORDDATE = rt::TODAY();
    write(kLinks);
  }

  void meta(const HtmlMeta& m) override {
    WPM.WEBPAGEPATH = WEB.PAGEPATH;
    WPM.DOMAINNAME = WEB.DOMAINNAME;
    WPM.LOCALPATH = WEB.LOCALPATH;
    WPM.PAGENAME = WEB.PAGENAME;
    WPM.METACONTENTS = m.contents;
    WPM.METANAME = m.name;
    WEB.DATA3 = "Y";
    write(kMeta);
  }

  void script(const HtmlBlock& b) override {
    WPS.WEBPAGEPATHNAME = WEB.PAGEPATH;
    WPS.DOMAINNAME = WEB.DOMAINNAME;
    WPS.PAGENAME = WEB.PAGENAME;
    // Slots past the block's count are written as blanks, so lines left in the shared buffer by a
    // longer earlier block do not carry over.
    for (int n = 1; n <= HtmlBlock::kSlots; ++n) WPS.ScriptLine(n) = slot(b, n);
    WPS.RECORDDATE = rt::TODAY();
    WEB.DATA4 = "Y";
    write(kScripts);
  }

  void form(const HtmlBlock& b) override {
    WPF.WEBPAGEPATHNAME = WEB.PAGEPATH;
    WPF.DOMAINNAME = WEB.DOMAINNAME;
    WPF.PAGE = WEB.PAGENAME;
    for (int n = 1; n <= HtmlBlock::kSlots; ++n) WPF.FormLine(n) = slot(b, n);
    WPF.LINENUMBER = shortLine(b.line);
    WPF.RECORDDATE = rt::TODAY();
    WEB.DATA5 = "Y";
    write(kForms);
  }

  // Called by the tag rules during a long page so that other threads and windows get to run.
  void pendingMessages() override { rt::yieldToOthers(); }

  // failed_ is -1 until an append fails; after that it holds the PageDetail index of the first
  // failing file.
  bool failed() const { return failed_ >= 0; }
  Detail failedFile() const { return static_cast<Detail>(failed_); }
  const rt::ErrorState& error() const { return error_; }

 private:
  // n is 1-based: with b.count 3, slots 1 to 3 are lines[0..2] and slot 4 onward gives an empty
  // view.
  static std::string_view slot(const HtmlBlock& b, int n) {
    return n <= b.count ? b.lines[n - 1] : std::string_view("");
  }
  // Once a write has failed, later appends are skipped, so the first failing file and its error
  // state are the ones reported. The error is captured at once, before any further call can
  // replace it.
  void write(Detail d) {
    if (failed()) return;
    if (kDetails[d].file->append()) return;
    failed_ = d;
    error_ = rt::errors();
  }
  int failed_ = -1;
  rt::ErrorState error_;
};

// A function-local static flag shared by every thread: true while some OneRunAtATime object lives.
bool& busy() {
  static bool running = false;
  return running;
}

// IDs of the threads blocked in OneRunAtATime; each thread adds itself before waiting and removes
// itself when it wakes.
std::vector<int>& waiting() {
  static std::vector<int> threads;
  return threads;
}

}  // namespace

// Row order must equal the PageDetail values, because kDetails[d] is indexed by them; each row
// pairs a file with its manager and its page-path key.
const std::array<PageDetailFile, kDetailCount>& PageDetailFiles() {
  static const std::array<PageDetailFile, kDetailCount> files = {{
      {&WPLinks, &WPLinksManager, WPL_PathName},
      {&WPScripts, &WPScriptsManager, WPS_PageNam},
      {&WPForm, &WPFormManager, WPF_PageName},
      {&WPIMG, &WPIMGManager, WPI_PageName},
      {&WPMeta, &WPMetaManager, WPM_PagePath},
  }};
  return files;
}

// Blanks the key's other components, puts the padded value into the leading field and positions
// the key there, then reads forward. Records whose leading field equals the value only when case
// is ignored go to `each` with matches false and are kept. Reaching end of file counts as success.
bool DeleteByLeadingKey(rt::KeyedFile& file, int key, std::string_view value,
                        const std::function<bool(bool matches)>& each) {
  const rt::FileDesc& desc = file.desc();
  // The key's component list; component 0 is the leading field, which holds the page path.
  const std::vector<int>& components = desc.keys[static_cast<std::size_t>(key)].components;
  // The file's own record buffer; writing the key fields into it is what setKeyFrom positions on.
  char* record = static_cast<char*>(file.record());
  auto field = [&](std::size_t c) -> const rt::FieldDesc& {
    return desc.fields[static_cast<std::size_t>(components[c])];
  };
  // The walk starts at the first entry of the value: the key's other components blank.
  for (std::size_t c = 1; c < components.size(); ++c)
    std::memset(record + field(c).offset, field(c).type == rt::FieldType::String ? ' ' : 0,
                field(c).size);
  const rt::FieldDesc& lead = field(0);
  rt::assignPadded(record + lead.offset, lead.size, value);
  file.setKeyFrom(key);
  for (;;) {
    // A read that fails before the end leaves records of the value behind.
    if (!file.next()) return rt::errorCode() == rt::EndOfFile;
    // The key folds case, so a leading field that differs even with case ignored means the walk
    // has passed the value's range.
    const std::string_view found = rt::clipView(record + lead.offset, lead.size);
    if (!rt::equalsNoCase(found, value)) return true;
    // An exact comparison decides deletion: "/Index.htm" is visited while clearing "/index.htm"
    // but is not erased.
    const bool matches = found == value;
    if (!each(matches)) return false;
    if (matches && !file.erase()) return false;
  }
}

// The callback always returns true, so the walk ends only at the end of the range or on a failure;
// `visited` counts every record read, including variants that differ only in case.
bool ClearDetailRecords(const PageDetailFile& d, std::string_view pagePath,
                        const std::function<void()>& visited) {
  return DeleteByLeadingKey(*d.file, d.key, pagePath, [&visited](bool) {
    visited();
    return true;
  });
}

// The pictures are built once; the text is the date in d1, a space, then the time in t3.
std::string DateTimeText(std::int32_t date, std::int32_t time) {
  static const rt::Picture d1("d1"), t3("t3");
  return d1.format(rt::DateValue{date}) + " " + t3.format(rt::TimeValue{time});
}

// Keeps the counttext global in step with the count.
void Progress::set(long n) {
  n_ = n;
  counttext = std::to_string(n);
}

// The loop checks busy() again after every wake, because all waiters are woken together and
// another one may take the run first.
OneRunAtATime::OneRunAtATime() {
  const int me = rt::currentThread();
  while (busy()) {
    waiting().push_back(me);
    rt::waitForEvent();
    std::erase(waiting(), me);
  }
  busy() = true;
}

// busy() is cleared before the waiters are woken, so the first thread to run again sees it free
// and takes the run.
OneRunAtATime::~OneRunAtATime() {
  busy() = false;
  for (int thread : waiting()) rt::wake(thread);
}

// Each file gets BULKWRITE=on here and the matching off in the destructor, for the same files in
// the same order.
BulkWrites::BulkWrites(std::initializer_list<rt::KeyedFile*> files) : files_(files) {
  for (rt::KeyedFile* f : files_) f->send("BULKWRITE=on");
}

BulkWrites::~BulkWrites() {
  for (rt::KeyedFile* f : files_) f->send("BULKWRITE=off");
}

// Records which files this object opened, so that the destructor closes only those and never a
// file it failed to open.
DetailFiles::DetailFiles() {
  for (std::size_t i = 0; i < kDetails.size(); ++i)
    opened_[i] = (*kDetails[i].manager)->TryOpen() == rt::Status::Ok;
}

DetailFiles::~DetailFiles() {
  for (std::size_t i = 0; i < kDetails.size(); ++i)
    if (opened_[i]) (*kDetails[i].manager)->CloseFile();
}

namespace {

// Held means the file opened but only for reading, because another program has it.
enum class Opening { Writable, Held, Failed };

// Opens the file for a run that writes to it. A failure is reported at once; a file another
// program holds is closed again, its cause in `cause`, and left to the caller to tell.
Opening openForWriting(rt::FileManager& m, rt::ErrorCode& cause) {
  if (m.TryOpen() != rt::Status::Ok) {
    // For example, WebPages and WPLinks both failing with one cause, and WPMeta with another, give
    // "WebPages, WPLinks: <cause>; WPMeta: <cause>".
    cause = rt::errorCode();  // taken before the message: its box lets other windows run
    m.RaiseError(rt::failureMessage(cause));
    return Opening::Failed;
  }
  // The read-only cause is read before CloseFile, while the manager still has it.
  if (!m.keyedFile()->isReadOnly()) return Opening::Writable;
  cause = m.readOnlyCause();
  m.CloseFile();
  return Opening::Held;
}

}  // namespace

// A Failed open was already reported inside openForWriting; only Held gets its notice here.
bool OpenToWrite(rt::FileManager& m) {
  rt::ErrorCode cause = rt::ErrorCode::NoError;
  const Opening o = openForWriting(m, cause);
  if (o == Opening::Held) m.RaiseError(m.readOnlyNotice());
  return o == Opening::Writable;
}

OpenedFiles::OpenedFiles(std::initializer_list<rt::FileManager*> managers,
                         std::string_view notDone) {
  // Every file is tried, so that one message names all those another program holds.
  std::vector<rt::FileManager*> held;
  // Why, and the files it kept from being opened for writing ("WebPages, WPLinks").
  std::vector<std::pair<rt::ErrorCode, std::string>> failed;
  // Looks up an entry with the same cause, adding one if none exists, then appends the label after
  // a ", " separator.
  auto fail = [&failed](rt::ErrorCode cause, const std::string& label) {
    auto it = std::find_if(failed.begin(), failed.end(),
                           [cause](const auto& f) { return f.first == cause; });
    if (it == failed.end()) it = failed.insert(failed.end(), {cause, {}});
    it->second += (it->second.empty() ? "" : ", ") + label;
  };
  for (rt::FileManager* m : managers) {
    rt::ErrorCode cause = rt::ErrorCode::NoError;
    switch (openForWriting(*m, cause)) {
      case Opening::Writable:
        opened_.push_back(m);
        break;
      case Opening::Held:
        held.push_back(m);
        fail(cause, m->label());
        break;
      case Opening::Failed:
        fail(cause, m->label());
        break;
    }
  }
  // Held files also count in `failed`, so any held file makes ok_ false as well.
  if (!held.empty()) rt::reportNotWritable(held, notDone);
  ok_ = failed.empty();
  for (const auto& [cause, names] : failed)
    failed_ += (failed_.empty() ? "" : "; ") + names + ": " + std::string(rt::errorCodeText(cause));
  if (ok_) return;
  // On any failure the files this object did open are closed again, so a run that must not start
  // leaves nothing opened by it.
  for (rt::FileManager* m : opened_) m->CloseFile();
  opened_.clear();
}

OpenedFiles::~OpenedFiles() {
  for (rt::FileManager* m : opened_) m->CloseFile();
}

// With a name given, the manager's file-name source is swapped for one returning name_ only for
// the length of TryOpen, then restored, so later opens through the manager use the usual name
// again.
bool OpenFile::open() {
  if (name_.empty()) {
    open_ = manager_->TryOpen() == rt::Status::Ok;
    return open_;
  }
  const std::function<std::string()> usual = manager_->fileNameSource();
  manager_->SetFileName([this] { return name_; });
  open_ = manager_->TryOpen() == rt::Status::Ok;
  manager_->SetFileName(usual);
  return open_;
}

// Can be called more than once: the file is closed only while open_ is set, and open_ is false
// afterwards.
void OpenFile::close() {
  if (open_) manager_->CloseFile();
  open_ = false;
}

// Holds the ClockTempFile, whose lifetime is that of the temporary file on disk.
struct TempCopy::File {
  rt::ClockTempFile temp;
};

TempCopy::TempCopy() = default;
TempCopy::~TempCopy() = default;

// On the first call the file is created. tempfilename is set even when creation fails, to a
// clock-based name, so the Stop text can name it. Later calls keep the file and only empty the
// records held in memory.
bool TempCopy::prepare() {
  if (!file_) {
    std::optional<rt::ClockTempFile> temp = rt::ClockTempFile::create();
    tempfilename = temp ? temp->name() : std::to_string(rt::CLOCK()) + ".txt";
    if (!temp) return false;
    file_ = std::make_unique<File>(File{std::move(*temp)});
    return true;
  }
  // One file for the run: a new file per page costs more than the page's reading.
  tempfilename = file_->temp.name();
  text_.clear();
  ends_.clear();
  return true;
}

// Trailing blanks are stripped, and ends_ holds cumulative end offsets: adding "ab  " then "c"
// gives text "abc" and ends {2, 3}, so record(1) is substr(2, 1), "c".
void TempCopy::add(std::string_view record) {
  while (!record.empty() && record.back() == ' ') record.remove_suffix(1);
  text_ += record;
  ends_.push_back(text_.size());
}

// The view points into text_, so it is valid only until the next add or prepare.
std::string_view TempCopy::record(std::size_t i) const {
  const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

// The transaction covers the page file, when one is given, and all five detail files; if it does
// not become active, failed_ names the manager of the file that refused.
PageChange::PageChange(rt::FileManager* pages) : pages_(pages) {
  std::vector<rt::KeyedFile*> files;
  if (pages_) files.push_back(pages_->keyedFile());
  for (const PageDetailFile& d : kDetails) files.push_back(d.file);
  tx_ = std::make_unique<rt::Transaction>(files);
  if (!tx_->active()) failed_ = managerOf(tx_->failedFile());
}

PageChange::~PageChange() = default;

rt::FileManager* PageChange::commit() {
  if (tx_->commit()) return nullptr;
  return managerOf(tx_->failedFile());
}

// A file that is not a detail file maps to pages_, or to the links manager when there is no page
// file.
rt::FileManager* PageChange::managerOf(const rt::KeyedFile* file) const {
  for (const PageDetailFile& d : kDetails)
    if (d.file == file) return *d.manager;
  return pages_ ? pages_ : *kDetails.front().manager;
}

// Each group gets a new PageChange and starts its 50 ms slice now; when a file refuses, the change
// is dropped and FileAccessError is raised on that file.
bool PageGroup::begin() {
  change_ = std::make_unique<PageChange>(pages_);
  started_ = std::chrono::steady_clock::now();
  rt::FileManager* refused = change_->failed();
  if (!refused) return true;
  failed_ = true;
  change_.reset();
  refused->RaiseError(rt::MessageId::FileAccessError);
  return false;
}

bool PageGroup::due() const {
  // Also how often the other windows are let in.
  return std::chrono::steady_clock::now() - started_ >= std::chrono::milliseconds(50);
}

// A commit with no change (never begun, or abandoned) counts as success. The failure text is taken
// before RaiseError, whose message box can let other code run.
bool PageGroup::commit() {
  rt::FileManager* refused = change_ ? change_->commit() : nullptr;
  change_.reset();
  if (!refused) return true;
  failed_ = true;
  failure_ = rt::errors().text;
  refused->RaiseError(notCommitted_);
  return false;
}

// The PageChange opens before the old records are cleared, so the deletions and the new records
// commit together or not at all. Every failure returns Ended without committing.
PageResult ReplacePageDetails(OpenFile& page, TempCopy& temp, Progress& progress, RunView& view,
                              const std::function<bool(long lines)>& store,
                              rt::FileManager* pages) {
  // Blanked first, so only the kinds found in this reading set their flags again.
  for (auto* flag : {&WEB.DATA1, &WEB.DATA2, &WEB.DATA3, &WEB.DATA4, &WEB.DATA5}) flag->clear();
  statustext = kClearing;
  view.page();
  PageChange change(pages);
  if (rt::FileManager* failed = change.failed()) {
    failed->RaiseError(rt::MessageId::FileAccessError);
    return {};
  }
  // Cleared in kDetails order; the first file that fails is named in the RecordNotDeleted message.
  for (std::size_t i = 0; i < kDetails.size(); ++i) {
    if (!ClearDetailRecords(kDetails[i], WEB.PAGEPATH.clip(), [&progress] { progress.add(); })) {
      report(static_cast<Detail>(i), rt::MessageId::RecordNotDeleted);
      return {};
    }
  }
  progress.add();
  statustext.clear();
  view.page();

  if (!temp.prepare()) return {Outcome::Stop, std::string(tempfilename.raw()) + "not open", 0};

  // The copy holds one record per line file record; the records that continue a longer line
  // are remembered so that the tag rules keep that line's number.
  std::vector<long> continued;
  long records = 0;
  bool cut = false;
  // Records are numbered from 1 after the increment. `cut` comes from the previous record, so when
  // record 1 was cut, record 2 goes into `continued`.
  while (!DOS.eof() && DOS.next()) {
    temp.add(std::string_view(DOS.LINE.data, static_cast<std::size_t>(DOS.lastLength())));
    ++records;
    if (cut) continued.push_back(records);
    cut = DOS.lastCut();
    progress.add();
  }
  // The line file is released before parsing, which then reads only the copy in memory.
  page.close();
  progress.add();

  DetailWriter writer;
  HtmlTagRules rules(writer);
  rules.startPage(WEB.LOCALDEFAULTDIRECTORY.clip());
  // Progress during parsing is the count reached after copying plus the rules' own count.
  const long base = progress.value();
  long read = 0;
  std::size_t nextContinued = 0;
  // Example with continued {2, 3}: record 1 has continues false and cutAfter true; record 2 has
  // both true; record 3 has continues true and cutAfter false.
  while (!writer.failed() && static_cast<std::size_t>(read) < temp.records()) {
    const std::string_view record = temp.record(static_cast<std::size_t>(read));
    ++read;
    const bool continues = nextContinued < continued.size() && continued[nextContinued] == read;
    if (continues) ++nextContinued;
    const bool cutAfter = nextContinued < continued.size() && continued[nextContinued] == read + 1;
    rules.lineRecord(record, continues, cutAfter);
    htmllinecount = static_cast<double>(rules.lineNumber());
    progress.set(base + rules.progress());
    view.line();
  }
  // finish runs only when every append succeeded.
  if (!writer.failed()) rules.finish();
  if (writer.failed()) {
    // Restores the error captured at the failed append, so the report shows that append's error.
    rt::errors() = writer.error();
    report(writer.failedFile(), rt::MessageId::RecordNotAdded);
    return {};
  }

  // File data and the read date are set only when the page gave at least one record; the size is
  // clamped to INT32_MAX.
  if (read > 0) {
    const std::vector<rt::DirEntry> entries = rt::ListDirectory(WEB.LOCALPATH.clip());
    if (!entries.empty()) {
      WEB.FILEDATETIME = DateTimeText(entries.front().DATE, entries.front().TIME);
      WEB.FILESIZE =
          static_cast<std::int32_t>(std::min<std::int64_t>(entries.front().SIZE, INT32_MAX));
    }
    WEB.PAGEREADDATE = DateTimeText(rt::TODAY(), rt::CLOCK());
    view.page();
  }
  // `store` gets the record count; false returns Ended before the commit.
  if (!store(read)) return {};

  if (rt::FileManager* failed = change.commit()) {
    failed->RaiseError(rt::MessageId::RecordNotAdded);
    return {};
  }
  return {Outcome::Done, {}, read};
}

namespace {

// Blanks the page's file globals on every way out of a run that found its file.
struct PageGlobals {
  // Runs on every return from ReadPageFile, because the object is declared right after
  // htmlfilename is set.
  ~PageGlobals() {
    counttext.clear();
    htmlfilename.clear();
  }
};

}  // namespace

// A page is read only when its file exists and opens through DOSManager; a missing file is told
// through the view.
PageResult ReadPageFile(Progress& progress, RunView& view) {
  htmlfilename = WEB.LOCALPATH;
  PageGlobals globals;
  OpenFile page(DOSManager);
  if (!rt::FileExists(htmlfilename.clip()) || !page.ok()) {
    view.tell("File not found", htmlfilename.clip());
    return {};
  }

  const WebPagesRecord before = WEB;
  TempCopy copy;
  PageResult read = ReplacePageDetails(page, copy, progress, view, [](long) { return true; });
  if (read.outcome != Outcome::Done) {
    // Assigns through the record type, so any outcome other than Done puts back the buffer's
    // fields as they were before the reading.
    static_cast<WebPagesRecord&>(WEB) = before;
    return read;
  }
  // build runs on each detail file after the change is committed; the first one that fails is
  // reported and Ended comes back, with the new details already stored.
  for (const PageDetailFile& d : kDetails) {
    if (!d.file->build()) {
      (*d.manager)->RaiseError(rt::MessageId::FileAccessError);
      return {};
    }
  }
  return read;
}

}  // namespace pagereading
