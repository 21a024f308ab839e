// The file manager over real files in a temporary working directory: the opening rule
// with its fallbacks, the messages of failed writes, the delete confirmation and the
// reservation of auto-numbered keys.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DataTestSupport.h"
#include "runtime/data/FileManager.h"
#include "runtime/data/Messages.h"

namespace rt::testing {
namespace {

// Each test gets its own WorkDir, TestFile and FileManager. dir is declared first, so it is built
// before tf and fm and destroyed after them.
class FileManagerTest : public ::testing::Test {
 protected:
  // Shared reporter state is reset for every test. Messages are cleared and the answer is Yes, so
  // a delete confirmation goes ahead unless a test sets No. "UpdateTests" is the name the
  // procedure-provider test expects back.
  void SetUp() override {
    defaultReporter().clear();
    defaultReporter().answer = Answer::Yes;
    setErrorReporter(nullptr);
    setCurrentProcedure("UpdateTests");
    fm.Init(*tf.file, "Tests");
    fm.SetLockRecover(10);
    // The count of 1 lets PrimeRecord number the name key. The kHostDate test passes 2 and numbers
    // the date within the leading host.
    fm.AddKey(kName, "TST:name", 1);
    fm.AddKey(kHost, "TST:host");
  }
  void TearDown() override { fm.Kill(); }
  RecordingReporter& shown() { return defaultReporter(); }
  // Counts through a second, read-only, deny-none TestFile, so the result is what is stored on
  // disk, not what fm's open file sees. A result of -1 means that open failed.
  std::int64_t countOnDisk() {
    TestFile other;
    if (!other->open({Access::ReadOnly, Share::DenyNone})) return -1;
    const auto n = other->records();
    other->close();
    return n;
  }

  WorkDir dir;
  TestFile tf;
  FileManager fm;
};

TEST_F(FileManagerTest, MissingFileIsCreatedOnFirstOpenAndOpensNest) {
  EXPECT_FALSE(std::filesystem::exists(tf->path()));
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  EXPECT_TRUE(std::filesystem::exists(tf->path()));
  EXPECT_TRUE(shown().messages.empty());
  // Opens nest: the second OpenFile only raises openCount, and the file closes at the second,
  // outer CloseFile.
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  EXPECT_EQ(fm.openCount(), 2);
  EXPECT_EQ(fm.CloseFile(), Status::Ok);
  EXPECT_TRUE(tf->isOpen()) << "an inner close must leave the outer opener's file open";
  EXPECT_EQ(fm.CloseFile(), Status::Ok);
  EXPECT_FALSE(tf->isOpen());
  EXPECT_EQ(fm.CloseFile(), Status::Ok) << "a surplus close is harmless";
  // The surplus close leaves the count at 0, not below it.
  EXPECT_EQ(fm.openCount(), 0);
}

// With creation turned off, OpenFile fails with FileNotFound, shows its message and makes no file.
// TryOpen fails the same way without a message.
TEST_F(FileManagerTest, MissingFileNotCreatedWhenTheManagerMustNot) {
  fm.SetCreate(false);
  EXPECT_EQ(fm.OpenFile(), Status::Failed);
  EXPECT_EQ(errorCode(), ErrorCode::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(tf->path()));
  ASSERT_TRUE(shown().contains(MessageId::FileNotFound));
  EXPECT_EQ(fm.openCount(), 0);
  shown().clear();
  EXPECT_EQ(fm.TryOpen(), Status::Failed);
  EXPECT_TRUE(shown().messages.empty()) << "the quiet open shows nothing";
}

TEST_F(FileManagerTest, FileThatCannotBeCreatedGivesTheCreationMessage) {
  // The path lies under a directory the test never makes, so creating the file fails.
  TestFile nowhere("no-such-directory/TESTS");
  FileManager m;
  m.Init(*nowhere.file, "Tests");
  EXPECT_EQ(m.OpenFile(), Status::Failed);
  EXPECT_TRUE(shown().contains(MessageId::FileCreationError));
  EXPECT_FALSE(shown().contains(MessageId::FileAccessError)) << "one failure, one message";
  EXPECT_EQ(m.openCount(), 0);
}

TEST_F(FileManagerTest, MissingKeyIsRebuiltAfterTellingTheUser) {
  ASSERT_TRUE(tf->create());
  ASSERT_TRUE(tf->open());
  tf.addRec("b", "h1");
  tf.addRec("a", "h2");
  ASSERT_TRUE(tf->close());
  const auto indexes =
      columnOn(tf->path(), "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
  ASSERT_FALSE(indexes.empty());
  execOn(tf->path(), "DROP INDEX \"" + indexes[0] + "\"");

  // The walk gives a, b although b was added first, so after the KeyRebuildNeeded message the key
  // was built again from the stored records.
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  EXPECT_TRUE(shown().contains(MessageId::KeyRebuildNeeded));
  tf->setKeyOrder(kName);
  EXPECT_EQ(tf.walk(), (std::vector<std::string>{"a", "b"}));
}

// Another program holds the file for writing while this one opens it.
TEST_F(FileManagerTest, FileHeldByAnotherProgramOpensForReadingOnly) {
  ASSERT_TRUE(tf->create());
  // ready carries the child's one-byte result of its open ('y' or 'n'). The parent writes to
  // release to let the child exit.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports, waits to be released and leaves by _exit, which skips the exit handlers and
  // destructors it inherited from the parent.
  if (child == 0) {
    TestFile holder;
    const char ok = holder->open() ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  // The result is kept and checked only after the child is released and reaped, so a failed
  // assertion cannot return while the child still waits on the pipe.
  const Status s = fm.OpenFile();
  const char go = 'x';
  (void)!::write(release[1], &go, 1);
  int status = 0;
  ::waitpid(child, &status, 0);

  ASSERT_EQ(s, Status::Ok);
  EXPECT_TRUE(tf->isReadOnly());
  ASSERT_TRUE(shown().contains(MessageId::AccessDenied));
  // The notice names the file by the label given to Init.
  EXPECT_NE(shown().messages.back().text.find("Tests"), std::string::npos);
  shown().clear();
  tf.set("x");
  EXPECT_EQ(fm.InsertRecord(), Status::Failed);
  EXPECT_TRUE(shown().contains(MessageId::RecordNotAdded));
}

TEST_F(FileManagerTest, DuplicateInAnyLetterCaseIsRefusedWithTheKeyInTheMessage) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.set("Example.com");
  ASSERT_EQ(fm.InsertRecord(), Status::Ok);
  // The name differs only in letter case and the host differs, yet the unique name key still
  // refuses it.
  tf.set("EXAMPLE.COM", "other");
  EXPECT_EQ(fm.InsertRecord(), Status::Failed);
  ASSERT_EQ(shown().messages.size(), 1u);
  const auto& m = shown().messages[0];
  EXPECT_EQ(m.caption, "Duplicate Key Error");
  EXPECT_NE(m.text.find("TST:name"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("Tests"), std::string::npos) << m.text;
  // countOnDisk shows the refused insert wrote nothing.
  EXPECT_EQ(countOnDisk(), 1);
  shown().clear();
  // TryInsert repeats the same insert without a message but still sets DuplicateKey as the error
  // code.
  EXPECT_EQ(fm.TryInsert(), Status::Failed);
  EXPECT_EQ(errorCode(), ErrorCode::DuplicateKey);
  EXPECT_TRUE(shown().messages.empty());
}

TEST_F(FileManagerTest, UpdateToAnotherRecordsKeyLeavesBothRecordsAsTheyWere) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.addRec("alpha", "h");
  tf.addRec("beta", "h");
  // The buffer holds the last added record, beta, so the update tries to rename it onto alpha in
  // other letter case.
  tf.rec.name = "ALPHA";
  EXPECT_EQ(fm.UpdateRecord(), Status::Failed);
  EXPECT_TRUE(shown().contains(MessageId::DuplicateKey));
  tf->setKeyOrder(kName);
  EXPECT_EQ(tf.walk(), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(FileManagerTest, DeleteAsksAndKeepsTheRecordOnNo) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.addRec("keep");
  shown().answer = Answer::No;
  // Answering No returns Cancelled after exactly one Yes/No question, and the record stays.
  EXPECT_EQ(fm.DeleteRecord(), Status::Cancelled);
  ASSERT_EQ(shown().messages.size(), 1u);
  EXPECT_EQ(shown().messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(tf->records(), 1);
  shown().answer = Answer::Yes;
  EXPECT_EQ(fm.DeleteRecord(), Status::Ok);
  EXPECT_EQ(tf->records(), 0);
}

TEST_F(FileManagerTest, ReadsReportTheEndQuietly) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.addRec("one");
  tf->setKeyOrder(kName);
  EXPECT_EQ(fm.NextRecord(), Status::Ok);
  // With one record, the second read reports EndOfFile and shows no message.
  EXPECT_EQ(fm.NextRecord(), Status::EndOfFile);
  tf.set("none");
  EXPECT_EQ(fm.FetchByKey(kName), Status::EndOfFile);
  tf.set("ONE");
  // The key match ignores case and loads the stored spelling into the buffer.
  EXPECT_EQ(fm.FetchByKey(kName), Status::Ok);
  EXPECT_EQ(tf.rec.name.str(), "one");
  EXPECT_TRUE(shown().messages.empty());
}

TEST_F(FileManagerTest, AutoNumberStartsAtOneThenFollowsTheLastInKeyOrder) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  EXPECT_EQ(tf.rec.name.str(), "1");
  EXPECT_EQ(tf->records(), 1) << "the number is reserved by adding the record at once";
  tf.rec.host = "typed";
  ASSERT_EQ(fm.UpdateRecord(), Status::Ok) << "the form completes the reserved record";
  // UpdateRecord ends the reservation, which reservedPosition then reports as 0.
  EXPECT_EQ(fm.reservedPosition(), 0);
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  EXPECT_EQ(tf.rec.name.str(), "2");
  EXPECT_TRUE(tf.rec.host.blank()) << "a primed record starts blank";
  EXPECT_EQ(tf->records(), 2);
}

TEST_F(FileManagerTest, AutoNumberRetriesTakenNumbersThenGivesUp) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  // In text order "9" sorts last, though "10" and "11" are taken: two refusals, then 12.
  for (const char* n : {"9", "10", "11"}) tf.addRec(n);
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  EXPECT_EQ(tf.rec.name.str(), "12");
  // Refusals within the retry limit show nothing.
  EXPECT_TRUE(shown().messages.empty());
  // "9" still sorts last; 10, 11 and 12 are taken: the third refusal is reported.
  EXPECT_EQ(fm.PrimeRecord(), Status::Failed);
  EXPECT_TRUE(shown().contains(MessageId::DuplicateKey));
  // Three added records plus the reserved "12": the failed prime added none.
  EXPECT_EQ(tf->records(), 4);
}

TEST_F(FileManagerTest, AutoNumberCountsWithinTheLeadingComponents) {
  FileManager byHost;
  byHost.Init(*tf.file, "Tests");
  byHost.AddKey(kHostDate, "host, date", 2);
  ASSERT_EQ(byHost.OpenFile(), Status::Ok);
  // alpha and ALPHA are the same host once case is folded. beta and alphabet are other hosts, so
  // their dates 40 and 70 must not count.
  tf.addRec("a", "alpha", 5);
  tf.addRec("b", "ALPHA", 9);
  tf.addRec("c", "beta", 40);
  tf.addRec("d", "alphabet", 70);

  tf.rec = Rec{};
  tf.rec.host = "Alpha";
  tf.rec.name = "e";
  ASSERT_EQ(byHost.PrimeRecord(), Status::Ok);
  // Priming clears the buffer, so the leading component is blank: numbering starts at 1.
  EXPECT_EQ(+tf.rec.date, 1);

  // PrimeNewRecord sets the host after the buffer is cleared, so that host becomes the leading
  // component. Here alpha's dates 5 and 9 give 10.
  struct HostManager : FileManager {
    std::string host;
    void PrimeNewRecord() override { static_cast<Rec*>(recordBuffer())->host = host; }
  } prime;
  prime.Init(*tf.file, "Tests");
  prime.AddKey(kHostDate, "host, date", 2);
  prime.host = "alpha";
  ASSERT_EQ(prime.OpenFile(), Status::Ok);
  ASSERT_EQ(prime.PrimeRecord(), Status::Ok);
  EXPECT_EQ(+tf.rec.date, 10) << "after the last of the same host in any case";
  EXPECT_EQ(tf.rec.host.str(), "alpha");
  prime.host = "gamma";
  // gamma has no records, so its numbering starts again at 1.
  ASSERT_EQ(prime.PrimeRecord(), Status::Ok);
  EXPECT_EQ(+tf.rec.date, 1);
  // Managers made inside a test are killed by that test, because TearDown kills only fm.
  prime.Kill();
  byHost.Kill();
}

TEST_F(FileManagerTest, CancelledInsertDropsTheReservedRecord) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.addRec("zzz");
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  // The reservation is a second record beside zzz, and CancelAutoNumber deletes it again.
  EXPECT_EQ(tf->records(), 2);
  EXPECT_EQ(fm.CancelAutoNumber(), Status::Ok);
  EXPECT_EQ(tf->records(), 1);
  tf->setKeyOrder(kName);
  EXPECT_EQ(tf.walk(), (std::vector<std::string>{"zzz"}));
}

TEST_F(FileManagerTest, DuplicateNamesTheKeyThatClashesByItsDescriptionAndTheValue) {
  // The host key is made unique too, over a record and memo buffer of the test's own, so a clash
  // on a second key can be seen.
  FileDesc d = recDesc("UNIQUE");
  d.keys[kHost].duplicates = false;
  Rec rec{};
  char memo[30];
  KeyedFile f(d, &rec, {memo});
  FileManager m;
  m.Init(f, "Tests");
  m.AddKey(kName, "name of the test");
  m.AddKey(kHost, "host of the test");
  ASSERT_EQ(m.OpenFile(), Status::Ok);
  rec.name = "a";
  rec.host = "h1";
  ASSERT_EQ(m.InsertRecord(), Status::Ok);
  rec.name = "b";
  rec.host = "H1";
  // The name b is new, but host H1 clashes with h1 once case is ignored.
  EXPECT_EQ(m.InsertRecord(), Status::Failed);
  ASSERT_EQ(shown().messages.size(), 1u);
  const std::string& text = shown().messages[0].text;
  // The value is quoted as it was given, under the host key's description, and the name key goes
  // unmentioned.
  EXPECT_NE(text.find("\"H1\" under the key \"host of the test\""), std::string::npos) << text;
  EXPECT_EQ(text.find("name of the test"), std::string::npos) << text;
  m.Kill();
}

// The state a program killed with an insert form open leaves, and what the next start removes.
TEST_F(FileManagerTest, StartRemovesOnlyReservationsLeftAsPrimed) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  tf.addRec("5");  // a real record that holds only a number
  // Each prime takes the next number after the last in key order: 6, 7, 8, then 9.
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  ASSERT_EQ(fm.UpdateRecord(), Status::Ok);  // completed as it was primed: "6"
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  tf.rec.host = "typed";
  ASSERT_TRUE(tf->put());  // "7", written by a file statement, not through the manager
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  // Only the memo separates "8" from the state it was primed in.
  std::memcpy(tf.memo, "a note", 6);
  ASSERT_TRUE(tf->put());  // "8", only its memo typed
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  ASSERT_EQ(tf.rec.name.str(), "9");
  // "9" is still reserved, as a program stopped with its insert form open would leave it.
  fm.Kill();

  TestFile again;
  FileManager next;
  next.Init(*again.file, "Tests");
  next.AddKey(kName, "TST:name", 1);
  // Removal runs without opening the manager, so openCount stays 0. The walk shows only "9"
  // removed, while "6", completed unchanged through UpdateRecord, is kept.
  EXPECT_EQ(next.RemovePlaceholders(), Status::Ok);
  EXPECT_EQ(next.openCount(), 0);
  again->open();
  again->setKeyOrder(kName);
  EXPECT_EQ(again.walk(), (std::vector<std::string>{"5", "6", "7", "8"}));
  again->close();
  EXPECT_TRUE(shown().messages.empty());
}

// Each cause that keeps a file from being written is told as itself, never as another
// program's use. In a child: without root's privileges, or with a file size limit.
TEST_F(FileManagerTest, EachCauseThatKeepsAFileFromBeingWrittenIsToldAsItself) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tf.addRec("kept" + std::to_string(i)));
  fm.Kill();
  // Anyone may write the file, so in each case below only the directory's mode or the file's own
  // mode refuses writing.
  ASSERT_EQ(::chmod(tf->path().c_str(), 0666), 0);
  // Returns 0 when the last message is the given notice, holds the given words and does not blame
  // another program. Otherwise it returns step 10, 11 or 12.
  auto toldAs = [&](MessageId id, const char* words) {
    if (!shown().contains(id)) return failedStep(10);
    const std::string& text = shown().messages.back().text;
    if (text.find(words) == std::string::npos) return failedStep(11);
    return text.find("another program") == std::string::npos ? 0 : failedStep(12);
  };
  // Applies the change, then opens in an unprivileged child, where permission bits are enforced.
  // The file must open read-only with all five records readable.
  auto readOnlyWith = [&](const std::function<void()>& make, const char* words) {
    make();
    return unprivileged([&] {
      if (fm.OpenFile() != Status::Ok || !tf->isReadOnly()) return failedStep(1);
      if (tf.walk().size() != 5) return failedStep(2);
      return toldAs(MessageId::ReadOnlyPlace, words);
    });
  };
  // Here the directory is read-only but the file is writable. The directory's mode is put back
  // right after.
  EXPECT_EQ(readOnlyWith([&] { ::chmod(dir.path().c_str(), 0555); }, "Read-only: Tests"), 0);
  ::chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(readOnlyWith([&] { ::chmod(tf->path().c_str(), 0444); }, "Read-only: Tests"), 0);
  ::chmod(tf->path().c_str(), 0666);

  // The size limit is set after OpenFile, so the opening is unaffected. Inserts run until one
  // fails, at most 5000, and that failure must be reported as a full disk.
  const int full = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG, as on a full disk
    if (fm.OpenFile() != Status::Ok) return failedStep(1);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Status s = Status::Ok;
    for (int i = 0; i < 5000 && s == Status::Ok; ++i) {
      tf.set("n" + std::to_string(i));
      tf.memo[0] = 'x';
      s = fm.InsertRecord();
    }
    // Reaching 5000 inserts without a failure counts as a failed step.
    if (s == Status::Ok || errorCode() != ErrorCode::DiskFull) return failedStep(2);
    return toldAs(MessageId::RecordNotAdded, "disk is full");
  });
  EXPECT_EQ(full, 0);
}

TEST_F(FileManagerTest, PlaceholderOfAFileHeldByAnotherProgramWaitsForALaterStart) {
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  ASSERT_EQ(fm.PrimeRecord(), Status::Ok);
  fm.Kill();
  {
    OtherProgram other({"TESTS"});
    ASSERT_TRUE(other.holding());
    // While another program holds the file, removal still returns Ok but leaves the record and
    // shows nothing.
    EXPECT_EQ(fm.RemovePlaceholders(), Status::Ok);
    EXPECT_EQ(countOnDisk(), 1);
  }
  // Once the holder is gone, a later call removes the record.
  EXPECT_EQ(fm.RemovePlaceholders(), Status::Ok);
  EXPECT_EQ(countOnDisk(), 0);
  EXPECT_TRUE(shown().messages.empty());
}

// Each placeholder is filled in one pass. %Field becomes "%File", which is not expanded again, and
// the closing % after %Procedure names nothing and stays as it is.
TEST(Messages, PlaceholdersAreFilledOnceAndValuesAreNotReread) {
  MessageValues v;
  v.file = "Domains";
  v.field = "%File";  // a value that looks like a placeholder stays as it is
  v.procedure = "UpdateDomains";
  v.errorCode = "40";
  EXPECT_EQ(expandMessage("%Field in %File (%ErrorCode) %Procedure%", v),
            "%File in Domains (40) UpdateDomains%");
}

// Returns one static string by reference, so the test can see setCurrentProcedure write through
// the provider.
std::string& otherThreadsName() {
  static std::string name = "BrowseNotes";
  return name;
}

TEST_F(FileManagerTest, MessagesNameTheProcedureOfTheCurrentThread) {
  char line[255];
  LineFile text("Lines", line, sizeof line);
  FileManager lines;
  lines.Init(text, "Lines");
  setProcedureNameProvider(otherThreadsName);
  // The failure's message takes its procedure name from the provider, BrowseNotes, at the moment
  // of the failure.
  EXPECT_EQ(lines.FetchByKey(0), Status::Failed) << "a line file has no keys";
  setCurrentProcedure("UpdateDomains");
  // While the provider is set, setCurrentProcedure writes into the provider's string.
  EXPECT_EQ(otherThreadsName(), "UpdateDomains");
  setProcedureNameProvider(nullptr);
  // Removing the provider brings back the name SetUp set, untouched by that write.
  EXPECT_EQ(currentProcedure(), "UpdateTests");
  ASSERT_EQ(shown().messages.size(), 1u);
  EXPECT_EQ(shown().messages[0].caption, "Invalid Request");
  EXPECT_NE(shown().messages[0].text.find("BrowseNotes"), std::string::npos)
      << shown().messages[0].text;
}

TEST(Messages, EveryEntryHasItsCaptionAndTheDeleteQuestionAsksYesNo) {
  const std::pair<MessageId, const char*> captions[] = {
      {MessageId::RecordNotAdded, "Record Was Not Added"},
      {MessageId::RecordNotUpdated, "Record Was Not Updated"},
      {MessageId::RecordNotDeleted, "Record Was Not Deleted"},
      {MessageId::DuplicateKey, "Duplicate Key Error"},
      {MessageId::FileAccessError, "File Access Error"},
      {MessageId::FileNotFound, "File Not Found"},
      {MessageId::FileCreationError, "File Creation Error"},
      {MessageId::KeyRebuildNeeded, "Key Rebuild Needed"},
      {MessageId::AccessDenied, "Access Denied"},
      {MessageId::InvalidRequest, "Invalid Request"},
      {MessageId::FileDamaged, "File Access Error"},
  };
  // Each captioned entry in the table uses the Ok button, and FileDamaged shares the File Access
  // Error caption.
  for (const auto& [id, caption] : captions) {
    EXPECT_STREQ(messageEntry(id).caption, caption);
    EXPECT_EQ(messageEntry(id).buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(messageEntry(MessageId::ConfirmDelete).buttons, MessageButtons::YesNo);
}

TEST_F(FileManagerTest, ADamagedFileIsToldAtOpeningAndRefusesWritesWithTheAdvice) {
  setRepairAdvice("Run the fixer.");
  ASSERT_TRUE(tf->create());
  // 2000 records keep the file small, and the keyed-file tests show such a file is checked for
  // damage at opening.
  fillTests(tf->path(), 2000);
  spoilMiddle(tf->path());
  // The damaged bytes are kept to show later that neither the refused update nor Kill wrote to the
  // file.
  const std::string damaged = bytesOf(tf->path());
  ASSERT_EQ(fm.OpenFile(), Status::Ok);
  EXPECT_TRUE(tf->isReadOnly());
  ASSERT_EQ(shown().messages.size(), 1u);
  EXPECT_EQ(shown().messages.back().id, MessageId::FileDamaged);
  EXPECT_NE(shown().messages.back().text.find("Run the fixer."), std::string::npos);
  // Reading in record order still works on the damaged file.
  tf->setRecordOrder();
  ASSERT_EQ(fm.NextRecord(), Status::Ok);
  tf.rec.host = "changed";
  EXPECT_EQ(fm.UpdateRecord(), Status::Failed);
  ASSERT_EQ(shown().messages.size(), 2u);
  EXPECT_EQ(shown().messages.back().id, MessageId::RecordNotUpdated);
  EXPECT_NE(shown().messages.back().text.find("Run the fixer."), std::string::npos)
      << shown().messages.back().text;
  fm.Kill();
  EXPECT_EQ(bytesOf(tf->path()), damaged);
  // Repair advice is shared state, so it is cleared to keep it out of later tests.
  setRepairAdvice({});
}

TEST(Messages, AFileFailureSaysWhetherTheFileIsDamagedAndWhatToDo) {
  // A plain TEST has no fixture, so it clears the shared reporter itself.
  defaultReporter().clear();
  setRepairAdvice("Run the fixer.");
  const struct {
    ErrorCode code;
    MessageId id;
    bool advised;
  } cases[] = {
      {ErrorCode::Damaged, MessageId::FileDamaged, true},
      {ErrorCode::InvalidFile, MessageId::NotADataFile, false},
      {ErrorCode::LayoutDiffers, MessageId::OtherLayout, false},
      {ErrorCode::AccessDenied, MessageId::FileAccessError, false},
      {ErrorCode::DiskFull, MessageId::FileAccessError, false},
      {ErrorCode::FileSystemError, MessageId::FileAccessError, false},
  };
  for (const auto& c : cases) {
    // Each message must start with the label, carry the error's own text, and add the advice only
    // for damage.
    reportFileFailure("Tests", ErrorState{c.code, "it broke", "TESTS.db"});
    ASSERT_FALSE(defaultReporter().messages.empty());
    const ReportedMessage& m = defaultReporter().messages.back();
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.text.find("Tests"), 0u) << m.text;
    EXPECT_NE(m.text.find("it broke"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("Run the fixer.") != std::string::npos, c.advised) << m.text;
  }
  setRepairAdvice({});
  defaultReporter().clear();
}

TEST(Messages, ARefusalOfSeveralFilesNamesItsOwnCause) {
  defaultReporter().clear();
  const struct {
    MessageId notice;
    const char* headline;
  } cases[] = {
      {MessageId::AccessDenied, "In use by another program: "},
      {MessageId::ReadOnlyPlace, "Read-only: "},
      {MessageId::DiskFull, "The disk is full: "},
      {MessageId::FileDamaged, "Damaged: "},
      {MessageId::Unsettled, "An earlier change is not finished: "},
  };
  MessageValues v;
  v.file = "Domains, WebPages";
  v.message = "The pages were not read.";
  for (const auto& c : cases) {
    // Each notice's headline must come first, followed by the file list, with the message text
    // after them.
    reportRefusal(c.notice, v);
    ASSERT_FALSE(defaultReporter().messages.empty());
    const ReportedMessage& m = defaultReporter().messages.back();
    EXPECT_EQ(m.id, c.notice);
    EXPECT_EQ(m.text.find(std::string(c.headline) + "Domains, WebPages"), 0u) << m.text;
    EXPECT_NE(m.text.find("The pages were not read."), std::string::npos) << m.text;
  }
  defaultReporter().clear();
}

}  // namespace
}  // namespace rt::testing
