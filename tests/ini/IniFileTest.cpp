/*
 * Exercises IniFile on real files in a working directory. The tests cover defaults for a missing
 * file, section or key, names compared without letter case, and values written and read back
 * unchanged. They also cover writes that touch only the line they change, refusals that leave the
 * file as it was, and reads that see changes made by other instances or other writers. The
 * fixture's helpers read and write in binary, so expected texts compare byte for byte, CR/LF or LF
 * ends included. IniLayoutTest adds a hand-written file with mixed line ends, a duplicate key and
 * odd spacing.
 */
#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/WorkDir.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  std::string at(std::string_view name) const { return work_.at(name); }
  // Binary mode keeps '\r\n' as written. The temporary stream closes at the end of the statement,
  // so the file is complete before the next call.
  void write(std::string_view name, std::string_view content) const {
    std::ofstream(at(name), std::ios::binary) << content;
  }
  std::string read(std::string_view name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Counts the entries in the working directory; used to show that a write leaves no extra file
  // behind.
  std::size_t filesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  testing::WorkDir work_{testing::WorkDir::Stay};
  // Initialized after work_ because members are built in declaration order; declared before it, it
  // would read the path of a WorkDir not yet built.
  const std::string dir_ = work_.path();
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  IniFile missing(at("none.ini"));
  EXPECT_EQ(missing.getString("Main", "XPos", "10"), "10");
  EXPECT_EQ(missing.getNumber("Main", "XPos", 7), 7);
  EXPECT_FALSE(fs::exists(at("none.ini")));  // reading creates nothing
  write("a.ini", "[Main]\nXPos=5\n");
  IniFile ini(at("a.ini"));
  EXPECT_EQ(ini.getString("Other", "XPos", "d"), "d");
  EXPECT_EQ(ini.getString("Main", "YPos", "d"), "d");
  EXPECT_EQ(ini.getString("Main", "XPos", "d"), "5");
  // Without a default argument, a missing key reads as the empty string.
  EXPECT_EQ(ini.getString("Main", "YPos"), "");
}

// Section and key names are trimmed and compared without letter case, and a write keeps the
// spelling already in the file rather than the caller's.
TEST_F(IniFileTest, NamesAreComparedWithoutLetterCase) {
  write("a.ini", "[BrowseDomains]\nMaximize=No\n");
  IniFile ini(at("a.ini"));
  EXPECT_EQ(ini.getString("browsedomains", "MAXIMIZE"), "No");
  EXPECT_EQ(ini.getString(" BrowseDomains ", " Maximize "), "No");
  ASSERT_TRUE(ini.put("BROWSEDOMAINS", "maximize", "Yes"));
  EXPECT_EQ(read("a.ini"), "[BrowseDomains]\nMaximize=Yes\n");
}

// An existing file whose name differs only in letter case is used for both reads and writes, and
// resolvedPath reports the name that was found. No second file is created beside it.
TEST_F(IniFileTest, TheFileIsFoundInAnyLetterCase) {
  write("tarnwick.INI", "[cpanel]\nEditor=ed\n");
  IniFile ini(at("tarnwick.ini"));
  EXPECT_EQ(ini.getString("cpanel", "Editor"), "ed");
  ASSERT_TRUE(ini.put("cpanel", "Browser", "web"));
  EXPECT_FALSE(fs::exists(at("tarnwick.ini")));
  EXPECT_EQ(read("tarnwick.INI"), "[cpanel]\nEditor=ed\nBrowser=web\n");
  EXPECT_EQ(ini.resolvedPath(), at("tarnwick.INI"));
  IniFile created(at("New.ini"));
  ASSERT_TRUE(created.put("s", "k", "v"));
  EXPECT_TRUE(fs::exists(at("New.ini")));  // a new file takes the name as written
}

// Values holding '=', ';', '#', brackets, quotes, tildes, non-ASCII bytes, inner blanks, nothing
// at all, or 5000 characters are written, then read back by a second instance that gives the
// section name in other letter case.
TEST_F(IniFileTest, OddKeysAndValuesRoundTripAsTheyStand) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"?Browse:1:ORIG", "80L(2)|M~Domain Name~@s50@#2#120L(2)|M~Registrar~@s30@"},
      {"?Browse:1:USER", "a=b=c; not a comment # nor this [x]"},
      {"Command", "\"/usr/bin/my editor\" --flag \"%1\""},
      {"Quoted", "\"whole\""},
      {"Tildes", "~~|@@|~"},
      {"Latin1", "caf\xe9 na\xefve"},
      {"Utf8", "Grüße, 東京"},
      {"Inner", "two  blanks  inside"},
      {"Empty", ""},
      {"Long", nullptr},
  };
  // Cases whose value is null use this 5000-character string.
  const std::string longValue(5000, 'x');
  {
    IniFile ini(at("odd.ini"));
    for (const Case& c : cases)
      ASSERT_TRUE(ini.put("Odd Section", c.key, c.value ? c.value : longValue));
  }
  IniFile again(at("odd.ini"));
  for (const Case& c : cases)
    EXPECT_EQ(again.getString("odd section", c.key, "missing"), c.value ? c.value : longValue)
        << c.key;
  // Keys are also matched without letter case.
  EXPECT_EQ(again.getString("Odd Section", "?browse:1:orig", "missing"), cases[0].value);
}

// Blanks around a value are dropped on reading, so a value written with them comes back without
// them.
TEST_F(IniFileTest, BlanksAroundAValueAreDropped) {
  write("a.ini", "[s]\n  key  =   spaced value   \n");
  IniFile ini(at("a.ini"));
  EXPECT_EQ(ini.getString("s", "key"), "spaced value");
  ASSERT_TRUE(ini.put("s", "padded", "  x  "));
  EXPECT_EQ(ini.getString("s", "padded"), "x");
}

// Splits at '\n' only, so any '\r' stays at the end of its line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Blank lines are left out of the comparison, so the test checks only the order and text of
// comments, headers and keys.
TEST_F(IniFileTest, AWriteKeepsEveryOtherSectionKeyAndComment) {
  write("t.ini",
        "; settings of the program\n[Main]\nXPos=10\nYPos=20\n\n; the control panel\n"
        "[cpanel]\nEditor=ed\nBrowser=web\n[UpdateDomains]\nMaximize=No\n");
  IniFile ini(at("t.ini"));
  ASSERT_TRUE(ini.put("cpanel", "Editor", "vi"));
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(read("t.ini")))
    if (!line.empty()) kept.push_back(line);
  EXPECT_EQ(kept,
            (std::vector<std::string>{"; settings of the program", "[Main]", "XPos=10", "YPos=20",
                                      "; the control panel", "[cpanel]", "Editor=vi", "Browser=web",
                                      "[UpdateDomains]", "Maximize=No"}));
  EXPECT_EQ(filesInDir(), 1u);  // no temporary file left beside it
}

// The first write happens before the snapshot, so any reformatting a write does is already in
// 'before'. The second write must then differ from it in the Editor line alone.
TEST_F(IniFileTest, ASecondWriteChangesExactlyOneLine) {
  write("t.ini", "; top\n[Main]\nXPos=10\n\n; panel\n[cpanel]\nEditor=ed\nBrowser=web\n");
  IniFile ini(at("t.ini"));
  ASSERT_TRUE(ini.put("Main", "XPos", "11"));
  const std::vector<std::string> before = linesOf(read("t.ini"));
  ASSERT_TRUE(ini.put("cpanel", "Editor", "vi"));
  const std::vector<std::string> after = linesOf(read("t.ini"));
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      ++changed;
      EXPECT_EQ(before[i], "Editor=ed");
      EXPECT_EQ(after[i], "Editor=vi");
    }
  EXPECT_EQ(changed, 1);
}

// Two instances named with different letter case share one file, and each sees what the other
// wrote. A change made outside any instance replaces the whole content, so key j is gone.
TEST_F(IniFileTest, SeesChangesMadeByOthers) {
  IniFile first(at("shared.ini"));
  IniFile second(at("SHARED.ini"));
  EXPECT_EQ(first.getString("s", "k", "none"), "none");
  ASSERT_TRUE(second.put("s", "k", "one"));
  EXPECT_EQ(first.getString("s", "k"), "one");
  ASSERT_TRUE(first.put("s", "j", "two"));  // keeps what second wrote
  EXPECT_EQ(second.getString("s", "k"), "one");
  EXPECT_EQ(second.getString("s", "j"), "two");
  write("shared.ini", "[s]\nk=edited by hand, longer\n");
  EXPECT_EQ(first.getString("s", "k"), "edited by hand, longer");
  EXPECT_EQ(first.getString("s", "j", "gone"), "gone");
}

// The following are all refused, and the file and its value stay unchanged: a line break or CR in
// a value, '=' in a key, a key starting with ';', a blank key, and ']' or a line break in a
// section name.
TEST_F(IniFileTest, RefusesWhatCannotStandInALine) {
  write("a.ini", "[s]\nk=v\n");
  IniFile ini(at("a.ini"));
  EXPECT_FALSE(ini.put("s", "k", "two\nlines"));
  EXPECT_FALSE(ini.put("s", "k", "cr\r"));
  EXPECT_FALSE(ini.put("s", "a=b", "v"));
  EXPECT_FALSE(ini.put("s", ";k", "v"));
  EXPECT_FALSE(ini.put("s", "  ", "v"));
  EXPECT_FALSE(ini.put("s]", "k", "v"));
  EXPECT_FALSE(ini.put("s\n", "k", "v"));
  EXPECT_EQ(read("a.ini"), "[s]\nk=v\n");
  EXPECT_EQ(ini.getString("s", "k"), "v");
}

// A file the process may write but not read must give the default on reading and must refuse a
// write, so its content is never replaced.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  write("a.ini", "[s]\nk=v\n");
  ::chmod(at("a.ini").c_str(), 0200);
  // Permissions do not bind root: the reader runs as an unprivileged user, in a directory it
  // may write, so only the unreadable file itself stands in its way.
  ::chmod(dir_.c_str(), 0777);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which skips atexit handlers and stdio flushing. The forked
  // copy of the test process therefore reports only through its exit status.
  if (child == 0) {
    // When running as root, the child switches to group and user 65534 and exits with 90 if either
    // switch fails; otherwise it keeps its own identity.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    IniFile ini(at("a.ini"));
    if (ini.getString("s", "k", "d") != "d") ::_exit(1);
    if (ini.put("s", "x", "y")) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the unreadable value was read, 2: the file was written";
  ::chmod(at("a.ini").c_str(), 0600);
  // The mode was restored to 0600 on the line above so that the parent can read the bytes, which
  // must be untouched.
  EXPECT_EQ(read("a.ini"), "[s]\nk=v\n");
}

// A list of keys goes into one write. A single bad key refuses the whole list and leaves the file
// byte for byte. A good list updates XPos in place and adds the new keys after it, before the
// blank line, with the file's CR/LF ends.
TEST_F(IniFileTest, SeveralKeysOfASectionGoInOneWriteOrNotAtAll) {
  write("w.ini", "; kept\r\n[Main]\r\nXPos=1\r\n\r\n[Other]\r\nk=v\r\n");
  IniFile ini(at("w.ini"));
  EXPECT_FALSE(ini.put("Main", {{"XPos", "5"}, {"bad\nkey", "x"}}));
  EXPECT_EQ(read("w.ini"), "; kept\r\n[Main]\r\nXPos=1\r\n\r\n[Other]\r\nk=v\r\n");
  ASSERT_TRUE(ini.put("main", {{"XPos", "5"}, {"YPos", "7"}, {"Maximize", "No"}}));
  EXPECT_EQ(read("w.ini"),
            "; kept\r\n[Main]\r\nXPos=5\r\nYPos=7\r\nMaximize=No\r\n\r\n[Other]\r\nk=v\r\n");
  EXPECT_EQ(ini.getString("Main", "YPos"), "7");
}

// A file whose directory does not exist cannot be written, so put reports false and the value does
// not turn up on a later read either.
TEST_F(IniFileTest, AFailedWriteIsReported) {
  IniFile ini(at("missing-dir/a.ini"));
  EXPECT_FALSE(ini.put("s", "k", "v"));
  EXPECT_EQ(ini.getString("s", "k", "d"), "d");
}

// getNumber reads the number at the start of the value, after any blanks: '12abc' gives 12 and ' 7
// ' gives 7. 'abc', an empty value and 'nan' give the default.
TEST_F(IniFileTest, NumbersReadFromTheStartOfTheValue) {
  write("n.ini",
        "[n]\nint=42\nneg=-3.5\nblank= 7 \ntrail=12abc\nword=abc\nempty=\nhex=0x10\nnan=nan\n");
  IniFile ini(at("n.ini"));
  EXPECT_EQ(ini.getNumber("n", "int", -1), 42);
  EXPECT_EQ(ini.getNumber("n", "neg", -1), -3.5);
  EXPECT_EQ(ini.getNumber("n", "blank", -1), 7);
  EXPECT_EQ(ini.getNumber("n", "trail", -1), 12);
  EXPECT_EQ(ini.getNumber("n", "word", -1), -1);
  EXPECT_EQ(ini.getNumber("n", "empty", -1), -1);
  EXPECT_EQ(ini.getNumber("n", "nan", -1), -1);
  EXPECT_EQ(ini.getNumber("n", "missing", -1), -1);
  // putNumber writes plain decimal text: 300 without a fraction, and -0.25 as is.
  ASSERT_TRUE(ini.putNumber("n", "w", 300));
  ASSERT_TRUE(ini.putNumber("n", "f", -0.25));
  EXPECT_EQ(ini.getString("n", "w"), "300");
  EXPECT_EQ(ini.getString("n", "f"), "-0.25");
}

// A write through a symbolic link changes the target's content, leaves the link a link, and keeps
// the target's 0640 mode.
TEST_F(IniFileTest, WritesThroughALinkAndKeepsThePermissions) {
  write("real.ini", "[s]\nk=v\n");
  ::chmod(at("real.ini").c_str(), 0640);
  fs::create_symlink(at("real.ini"), at("link.ini"));
  IniFile ini(at("link.ini"));
  ASSERT_TRUE(ini.put("s", "k", "w"));
  EXPECT_TRUE(fs::is_symlink(at("link.ini")));
  EXPECT_EQ(read("real.ini"), "[s]\nk=w\n");
  struct stat st;
  ASSERT_EQ(::stat(at("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A relative name with trailing blanks is trimmed and tied to the directory that is current when
// the object is made. Changing directory later does not move the file.
TEST_F(IniFileTest, ThePathIsFixedWhenTheFileIsOpened) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  IniFile ini("tarnwick.ini  ");
  fs::create_directory(at("elsewhere"));
  fs::current_path(at("elsewhere"));
  // The result is kept and checked only after the directory is restored, so a failing ASSERT
  // cannot leave the process in the other directory.
  const bool ok = ini.put("Main", "XPos", "1");
  fs::current_path(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read("tarnwick.ini"), "[Main]\nXPos=1\n");
  EXPECT_EQ(ini.path(), at("tarnwick.ini"));
}

// The text with the one value replaced, everything around it byte for byte.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  // A missing 'from' fails the test and the text comes back unchanged, so a wrong expectation
  // shows up as a failure of its own.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Two seconds back, so that the file counts as settled and may be taken from memory.
void dateBack(const std::string& path) {
  // Moves the file's modification time ten seconds into the past.
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(10));
}

class IniLayoutTest : public IniFileTest {
 protected:
  // CR/LF and LF ends mixed, comments, blanks, a line without "=", a key twice, odd spacing,
  // no line end after the last line.
  static constexpr std::string_view kMessy =
      "; written by hand\r\n"
      "\r\n"
      "[ Main ]\r\n"
      "  XPos =  10  \r\n"
      "YPos=20\n"
      "not a setting\r\n"
      "XPOS=99\r\n"
      "\r\n"
      "\r\n"
      "; the control panel\r\n"
      "[cpanel]\r\n"
      "Editor=ed\t\r\n"
      "# other comment\r\n"
      "Browser = web";
};

// Of the two XPos lines in Main, only the first counts. A write replaces just the text after its
// '=', so '  XPos =  10  ' becomes '  XPos =11', keeping the key spelling, the blanks before '='
// and the CR/LF end. The Browser line had no line end and still has none.
TEST_F(IniLayoutTest, AWriteToAKeyChangesOnlyItsValue) {
  write("m.ini", kMessy);
  IniFile ini(at("m.ini"));
  EXPECT_EQ(ini.getString("main", "xpos"), "10");  // the first of the two
  ASSERT_TRUE(ini.put("MAIN", "xpos", "11"));
  EXPECT_EQ(read("m.ini"), replaced(std::string(kMessy), "  XPos =  10  \r\n", "  XPos =11\r\n"));
  ASSERT_TRUE(ini.put("cpanel", "browser", "w|~@=x"));
  EXPECT_EQ(read("m.ini"),
            replaced(replaced(std::string(kMessy), "  XPos =  10  \r\n", "  XPos =11\r\n"),
                     "Browser = web", "Browser =w|~@=x"));
  EXPECT_EQ(ini.getString("Main", "XPos"), "11");
  EXPECT_EQ(ini.getString("cpanel", "Browser"), "w|~@=x");
  EXPECT_EQ(ini.getString("cpanel", "Editor"), "ed");
}

TEST_F(IniLayoutTest, ANewKeyEndsItsSectionBeforeTheBlankLines) {
  write("m.ini", kMessy);
  IniFile ini(at("m.ini"));
  // The new key goes after XPOS=99, the last key line of Main, and before the blank lines, with
  // the file's CR/LF end.
  ASSERT_TRUE(ini.put("Main", "?Browse:1:ORIG", "80L(2)|M~Name~@s50@"));
  // The comment set off by blank lines heads the next section and stays with it.
  EXPECT_EQ(read("m.ini"), replaced(std::string(kMessy), "XPOS=99\r\n",
                                    "XPOS=99\r\n?Browse:1:ORIG=80L(2)|M~Name~@s50@\r\n"));
  EXPECT_EQ(ini.getString("main", "?browse:1:orig"), "80L(2)|M~Name~@s50@");
  // The last line had no line end: it gets one, the new line does not.
  ASSERT_TRUE(ini.put("cpanel", "Help", "on"));
  EXPECT_TRUE(read("m.ini").ends_with("\r\nBrowser = web\r\nHelp=on"));
}

// A new section is appended after one blank line. A file already ending in a blank line gets no
// further one, a file without a final line end gets one first, and the new lines use the file's
// line end. An empty value is written as 'k=' and reads back empty, not as the default.
TEST_F(IniLayoutTest, ANewSectionGoesAtTheEndAfterABlankLine) {
  write("a.ini", "[s]\nk=v\n");
  IniFile a(at("a.ini"));
  ASSERT_TRUE(a.put("New One", "k", "1"));
  EXPECT_EQ(read("a.ini"), "[s]\nk=v\n\n[New One]\nk=1\n");
  write("b.ini", "[s]\r\nk=v\r\n\r\n");
  IniFile b(at("b.ini"));
  ASSERT_TRUE(b.put("t", "k", "2"));
  EXPECT_EQ(read("b.ini"), "[s]\r\nk=v\r\n\r\n[t]\r\nk=2\r\n");
  write("c.ini", "[s]\nk=v");
  IniFile c(at("c.ini"));
  ASSERT_TRUE(c.put("t", "k", "3"));
  EXPECT_EQ(read("c.ini"), "[s]\nk=v\n\n[t]\nk=3\n");
  write("d.ini", "[s]\nk=v\n");
  IniFile d(at("d.ini"));
  ASSERT_TRUE(d.put("Empty", "k", ""));
  EXPECT_EQ(read("d.ini"), "[s]\nk=v\n\n[Empty]\nk=\n");
  EXPECT_EQ(d.getString("empty", "k", "default"), "");
}

// For a key, the first matching line wins. A later header differing only in case ('[S]') continues
// the same section for keys not found earlier, and lines before any header belong to the empty
// section name. A key new to [t] is added at the end of [t], before [S].
TEST_F(IniLayoutTest, ReadsAndWritesAgreeOnWhichLineIsTheKey) {
  write("a.ini",
        "top=before any section\n"
        "[s]\nk=first\nk=second\n"
        "[t]\nk=other\n"
        "[S]\nlater=in the second part\nk=third\n");
  IniFile ini(at("a.ini"));
  EXPECT_EQ(ini.getString("s", "k"), "first");
  EXPECT_EQ(ini.getString("s", "later"), "in the second part");
  EXPECT_EQ(ini.getString("", "top"), "before any section");
  EXPECT_EQ(ini.getString("s", "top", "none"), "none");
  ASSERT_TRUE(ini.put("s", "k", "1"));
  ASSERT_TRUE(ini.put("s", "later", "2"));
  ASSERT_TRUE(ini.put("", "top", "3"));
  ASSERT_TRUE(ini.put("t", "top", "4"));
  EXPECT_EQ(read("a.ini"),
            "top=3\n"
            "[s]\nk=1\nk=second\n"
            "[t]\nk=other\ntop=4\n"
            "[S]\nlater=2\nk=third\n");
  EXPECT_EQ(ini.getString("s", "k"), "1");
  EXPECT_EQ(ini.getString("s", "later"), "2");
  EXPECT_EQ(ini.getString("", "top"), "3");
  EXPECT_EQ(ini.getString("t", "top"), "4");
  // What the reader does not take for a key, a write does not take either.
  // A header without its "]" ends the section, and what follows it is in none.
  write("b.ini", "[s]\n=v\nk\n;k=c\n[broken\nk=lost\n[t]\nk=t\n");
  IniFile b(at("b.ini"));
  EXPECT_EQ(b.getString("s", "k", "none"), "none");
  EXPECT_EQ(b.getString("broken", "k", "none"), "none");
  // '=v', 'k' and ';k=c' are not keys, so the new key is appended after them, ahead of the broken
  // header, and the k after '[broken' stays where it is.
  ASSERT_TRUE(b.put("s", "k", "new"));
  EXPECT_EQ(read("b.ini"), "[s]\n=v\nk\n;k=c\nk=new\n[broken\nk=lost\n[t]\nk=t\n");
  EXPECT_EQ(b.getString("s", "k"), "new");
  EXPECT_EQ(b.getString("t", "k"), "t");
}

// The three bytes before the first header stay first, and the new key goes between them and the
// header.
TEST_F(IniLayoutTest, AKeyBeforeAnySectionIsAddedAtTheTop) {
  write("a.ini", "\xEF\xBB\xBF[s]\nk=v\n");
  IniFile ini(at("a.ini"));
  ASSERT_TRUE(ini.put("", "top", "1"));
  EXPECT_EQ(read("a.ini"), "\xEF\xBB\xBFtop=1\n[s]\nk=v\n");
  EXPECT_EQ(ini.getString("", "top"), "1");
  EXPECT_EQ(ini.getString("s", "k"), "v");
}

// After the first read, the file is rewritten in place without changing its size or time: 'one',
// at offset 6 just past '[s]\nk=', becomes 'two'.
TEST_F(IniLayoutTest, AChangeByAnotherWriterIsSeenEvenWithinOneClockTick) {
  write("a.ini", "[s]\nk=one\n");
  const auto stamp = fs::last_write_time(at("a.ini"));
  IniFile ini(at("a.ini"));
  EXPECT_EQ(ini.getString("s", "k"), "one");
  // Same size, same inode, same time: only the content tells.
  {
    std::fstream f(at("a.ini"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(6);
    f << "two";
  }
  fs::last_write_time(at("a.ini"), stamp);
  EXPECT_EQ(ini.getString("s", "k"), "two");
  dateBack(at("a.ini"));
  write("a.ini", "[s]\nk=three, longer\n");
  dateBack(at("a.ini"));
  // A fresh instance given the path, section and key in upper case reads the new content.
  EXPECT_EQ(IniFile(at("A.INI")).getString("S", "K"), "three, longer");
}

// Ten sections of ten keys, where key k of section ws holds s times k; each fresh instance reads
// key ki of section wi and must get i * i.
TEST_F(IniLayoutTest, ManyReadsParseTheFileOnce) {
  std::string text;
  for (int s = 0; s < 10; ++s) {
    text += "[w" + std::to_string(s) + "]\n";
    for (int k = 0; k < 10; ++k)
      text += "k" + std::to_string(k) + "=" + std::to_string(s * k) + "\n";
  }
  write("a.ini", text);
  // The file now counts as settled, so the following reads may share one parsed copy.
  dateBack(at("a.ini"));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(IniFile(at("a.ini")).getNumber("w" + std::to_string(i), "k" + std::to_string(i)),
              i * i);
  // The reads share one parsed copy: a change that keeps the file's size and time is not
  // read again, one that moves its time is.
  std::string changed = text;
  // Searching from [w1] picks that section's k1=1. Only four characters are replaced, so the
  // newline and the file size stay the same.
  changed.replace(changed.find("k1=1\n", changed.find("[w1]")), 4, "k1=7");
  const auto time = fs::last_write_time(at("a.ini"));
  write("a.ini", changed);
  fs::last_write_time(at("a.ini"), time);
  // Same size and restored time, so the shared copy still answers 1.
  EXPECT_EQ(IniFile(at("a.ini")).getNumber("w1", "k1"), 1);
  dateBack(at("a.ini"));
  // Once the time has moved, the file is read again and gives 7.
  EXPECT_EQ(IniFile(at("a.ini")).getNumber("w1", "k1"), 7);
  // A write keeps what it wrote as the copy; reads after it, while the file is fresh, find it.
  ASSERT_TRUE(IniFile(at("a.ini")).put("w1", "k1", "x"));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IniFile(at("a.ini")).getString("w1", "k1"), "x");
}

}  // namespace
}  // namespace rt
