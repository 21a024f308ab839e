/*
 * Tests how LineFile reads and writes text files as fixed-width records through a char buffer it
 * shares with the caller. Each test names a file with setName and then calls create, open, next,
 * append or appendPiece and close in that order. The tests check line splitting, how CR and LF are
 * handled, cutting of lines longer than the width, case-insensitive names with backslash
 * separators, and the error codes raised when a file is missing or reading is done.
 */
#include <fstream>
#include <string>
#include <vector>

#include "runtime/data/LineFile.h"
#include "runtime/text/FixedString.h"
#include "tests/data/DataTestSupport.h"

namespace rt::testing {
namespace {

class LineFileTest : public ::testing::Test {
 protected:
  WorkDir dir;
  // The record buffer that file reads into and appends from, so tests read and fill it directly.
  char line[LineFile::kLineWidth];
  LineFile file{"DOS", line};

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Reads every record with blanks trimmed by clipView, and expects RecordNotAvailable as the
  // normal end-of-file code.
  std::vector<std::string> readAll() {
    std::vector<std::string> out;
    EXPECT_TRUE(file.open()) << errors().text;
    while (file.next()) out.emplace_back(clipView(line, sizeof line));
    EXPECT_EQ(errorCode(), ErrorCode::RecordNotAvailable);
    EXPECT_TRUE(file.close());
    return out;
  }
};

TEST_F(LineFileTest, SplitsAtLineFeedAndDropsTheCarriageReturnBeforeIt) {
  // A CR is dropped only just before LF, so the lone CR in "four\rstill four" stays inside the
  // record.
  write("page.htm", "one\r\ntwo\n\nfour\rstill four\r\nlast");
  file.setName("page.htm");
  EXPECT_EQ(readAll(), (std::vector<std::string>{"one", "two", "", "four\rstill four", "last"}));
}

TEST_F(LineFileTest, LongLinesContinueAsFurtherRecords) {
  // A 513-byte line gives pieces of 255, 255 and 3 bytes.
  const std::string longLine = std::string(255, 'a') + std::string(255, 'b') + "ccc";
  write("long.htm", longLine + "\r\n" + std::string(255, 'd') + "\r\nend\n");
  file.setName("long.htm");
  EXPECT_EQ(readAll(), (std::vector<std::string>{std::string(255, 'a'), std::string(255, 'b'),
                                                 "ccc", std::string(255, 'd'), "end"}));

  // Only the pieces that a line continues after are marked as cut.
  ASSERT_TRUE(file.open());
  std::vector<bool> cut;
  while (file.next()) cut.push_back(file.lastCut());
  // The 255 d's fill the width exactly, but the line ends there, so that piece is not marked cut.
  EXPECT_EQ(cut, (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(LineFileTest, LongLinesAreSplitBeforeACharacterTheWidthWouldCut) {
  // 254 ASCII bytes then a two-byte character that straddles the 255-byte boundary.
  const std::string text = std::string(254, 'x') + "\xC3\xA9" + "tail";
  // The piece would end after the first of the two bytes, so it ends at 254 and the character
  // starts the next record.
  write("utf.htm", text + "\n");
  file.setName("utf.htm");
  const auto lines = readAll();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(254, 'x'));
  EXPECT_EQ(lines[1], "\xC3\xA9tail");
}

// Whatever a record holds, written and read again it is the same bytes (trailing blanks aside).
TEST_F(LineFileTest, AppendedRecordsReadBackByteForByte) {
  const std::vector<std::string> records = {
      std::string("a\0b <a href=\"x\">", 19), "\r", "\r\r", "x\r", "\rmid\r", "", "end"};
  file.setName("copy.txt");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.open());
  for (const std::string& r : records) {
    assignPadded(line, sizeof line, r);
    ASSERT_TRUE(file.append());
  }
  ASSERT_TRUE(file.close());
  ASSERT_TRUE(file.open());
  std::vector<std::string> back;
  while (file.next()) back.emplace_back(line, static_cast<std::size_t>(file.lastLength()));
  EXPECT_EQ(back, records);
}

TEST_F(LineFileTest, ManyLinesAcrossReadBuffers) {
  std::string text;
  // Lines alternate between LF and CRLF endings across enough text to need more than one buffer
  // fill.
  for (int i = 0; i < 50000; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  write("big.htm", text);
  file.setName("big.htm");
  const auto lines = readAll();
  ASSERT_EQ(lines.size(), 50000u);
  EXPECT_EQ(lines[0], "line 0");
  EXPECT_EQ(lines[12345], "line 12345");
  EXPECT_EQ(lines[49999], "line 49999");
}

TEST_F(LineFileTest, MissingFileIsNotFoundAndNotCreated) {
  // The trailing blanks in the name are expected to be ignored.
  file.setName("absent.htm  ");
  EXPECT_FALSE(file.open());
  EXPECT_EQ(errorCode(), ErrorCode::FileNotFound);
  EXPECT_NE(errors().text.find("absent.htm"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("absent.htm"));
  EXPECT_FALSE(file.remove());
  EXPECT_EQ(errorCode(), ErrorCode::FileNotFound);
}

TEST_F(LineFileTest, WrittenLinesReadBackAndNameMatchesAnyCase) {
  file.setName("Temp.TXT");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.open());
  for (const char* text : {"first  ", "", "third"}) {
    assignPadded(line, sizeof line, text);
    ASSERT_TRUE(file.append());
  }
  ASSERT_TRUE(file.close());
  // The file was created as Temp.TXT, so reopening it as temp.txt checks that name matching
  // ignores case.
  file.setName("temp.txt");
  EXPECT_EQ(readAll(), (std::vector<std::string>{"first", "", "third"}));
  ASSERT_TRUE(file.remove());
  EXPECT_FALSE(std::filesystem::exists("Temp.TXT"));
}

TEST_F(LineFileTest, CopyingPiecesKeepsLongLinesWhole) {
  const std::string longLine = std::string(200, 'a') + std::string(100, ' ') + "end";
  write("in.htm", longLine + "\r\nshort\n");
  file.setName("in.htm");
  char outLine[LineFile::kLineWidth];
  LineFile out("DOS1", outLine);
  out.setName("copy.txt");
  ASSERT_TRUE(out.create());
  ASSERT_TRUE(out.open());
  ASSERT_TRUE(file.open());
  while (file.next()) {
    std::memcpy(outLine, line, sizeof line);
    // The first piece is 200 a's plus 55 blanks and is cut, so appendPiece writes exactly those
    // 255 bytes with no line end. The remaining 45 blanks plus "end" then close the line.
    ASSERT_TRUE(file.lastCut() ? out.appendPiece(file.lastLength()) : out.append());
  }
  ASSERT_TRUE(out.close());
  std::ifstream copy("copy.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
  // Blanks at the cut survive; only the CR goes.
  EXPECT_EQ(text, longLine + "\nshort\n");
}

TEST_F(LineFileTest, EofLooksAheadWithoutConsuming) {
  write("two.txt", "a\nb");
  file.setName("two.txt");
  ASSERT_TRUE(file.open());
  // The file has no final newline, so eof is true only once "b" has been read.
  EXPECT_FALSE(file.eof());
  ASSERT_TRUE(file.next());
  EXPECT_FALSE(file.eof());
  ASSERT_TRUE(file.next());
  EXPECT_EQ(clipView(line, sizeof line), "b");
  EXPECT_TRUE(file.eof());
}

TEST_F(LineFileTest, BackslashesInTheNameAreDirectorySeparators) {
  std::filesystem::create_directory("sub");
  write("sub/Page.htm", "x\n");
  // Page.htm on disk is found as sub\page.htm, so backslashes act as separators and case is
  // ignored.
  file.setName("sub\\page.htm");
  EXPECT_EQ(readAll(), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace rt::testing
