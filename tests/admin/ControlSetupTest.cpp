// The launcher's set-up: the one settings record, the globals and section "cpanel" it
// writes, the file dialogs of its program fields and the refusals while the launcher is open.
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "PanelGlobals.h"
#include "admin/ControlPanel.h"
#include "admin/ControlSetup.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/TableControls.h"

namespace {

const tabletest::Controls settings{"browsecpanel"}, setup{"controlpanel"};

using tabletest::boundTo;

// Pads with trailing blanks, or cuts, to exactly width characters, the fixed width each "cpanel"
// key is written at; padded("Backup", 10) gives "Backup" and four blanks.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// Section "cpanel" of the INI file as it stands on disk.
std::string panelSection() {
  // Opened relative to the working directory; a file that cannot be opened gives an empty string,
  // so the comparisons that use it fail instead of the test stopping.
  QFile f("tarnwick.INI");
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::string all = f.readAll().toStdString();
  const std::size_t at = all.find("[cpanel]");
  if (at == std::string::npos) return {};
  // Ends at the next line that opens a section; when "[cpanel]" is the last section, find gives
  // npos and substr then takes the rest of the file.
  return all.substr(at, all.find("\n[", at) - at);
}

using paneltest::blankPanelGlobals;

class ControlSetupTest : public domaintest::WindowsTest {
 protected:
  // The panel globals are blanked before each test, so values left by an earlier test cannot meet
  // this one's expectations.
  void SetUp() override {
    WindowsTest::SetUp();
    blankPanelGlobals();
  }
  // The globals are blanked again and cpanelopen is cleared after the base teardown, so the next
  // test starts without either.
  void TearDown() override {
    WindowsTest::TearDown();
    blankPanelGlobals();
    cpanelopen.clear();
  }

  rt::Window* openBrowse() { return open(&browsecpanel, "browsecpanel"); }

  // Inserts the settings record from the browse with a browser and a first user program.
  void insertSettings(rt::Window* browse) {
    // The form's fields are found through boundTo on the record buffer's field, not by their
    // labels. Waiting for the form to close means the record and the INI section are written
    // before callers read them.
    ASSERT_TRUE(driver.press(browse, settings("&Insert")));
    rt::Window* form = driver.waitForWindow("controlpanel");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "Record Will Be Added");
    ASSERT_TRUE(driver.type(form, boundTo(form, EDI.MYBROWSER.data), "/usr/bin/browse -new"));
    ASSERT_TRUE(driver.type(form, boundTo(form, EDI.MYEDITOR.data), "/opt/ed/edit"));
    ASSERT_TRUE(driver.type(form, boundTo(form, EDI.MYUSER1.data), "backup --all"));
    ASSERT_TRUE(driver.type(form, boundTo(form, EDI.MYUSER1TITLE.data), "Backup"));
    ASSERT_TRUE(driver.press(form, setup("OK")));
    ASSERT_TRUE(driver.waitForClose("controlpanel"));
  }
};

// The fourteen keys are expected in this order and at fixed widths: html 120, the other program
// paths 100, ubut1 to ubut3 10, and ubut4 20. Untyped fields still appear, as blanks.
TEST_F(ControlSetupTest, OkSetsTheGlobalsAndWritesTheFourteenKeysInOrder) {
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title(), "RuDerudoz Oridi Set Up");
  insertSettings(b);
  EXPECT_EQ(driver.rowCount(b, settings.list()), 1);
  // Column 3 of the single row shows the browser command that was typed.
  EXPECT_EQ(driver.cell(b, settings.list(), 1, 3), "/usr/bin/browse -new");
  EXPECT_EQ(brwsr.str(), "/usr/bin/browse -new");
  EXPECT_EQ(html.str(), "/opt/ed/edit");
  EXPECT_EQ(ubut1.str(), "Backup");
  EXPECT_TRUE(mail.blank());
  const std::string expected =
      "[cpanel]\nhtml=" + padded("/opt/ed/edit", 120) + "\ngrphx=" + padded("", 100) +
      "\nbrwsr=" + padded("/usr/bin/browse -new", 100) + "\ntxted=" + padded("", 100) +
      "\nmail=" + padded("", 100) + "\nusr1=" + padded("backup --all", 100) +
      "\nusr2=" + padded("", 100) + "\nusr3=" + padded("", 100) + "\nusr4=" + padded("", 100) +
      "\nfftp=" + padded("", 100) + "\nubut1=" + padded("Backup", 10) +
      "\nubut2=" + padded("", 10) + "\nubut3=" + padded("", 10) + "\nubut4=" + padded("", 20) +
      "\n";
  EXPECT_EQ(panelSection(), expected);
  const auto records = domaintest::readRecords<EditorRecord>(EditorDesc());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].CURRENTCONFIG.str(), "Y");
  driver.close(b);
}

// With one settings record already there, each Insert shows closit instead of the form. The loop
// proves that each of its two buttons closes it.
TEST_F(ControlSetupTest, ASecondInsertShowsClositAndAddsNothing) {
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  insertSettings(b);
  const std::string written = panelSection();
  // Both of its buttons close it, and the form never shows.
  for (const char* button : {"OK", "Close"}) {
    ASSERT_TRUE(driver.press(b, settings("&Insert")));
    rt::Window* c = driver.waitForWindow("closit");
    ASSERT_TRUE(c) << button;
    EXPECT_EQ(c->title(), "You can only have One (1)Control Panel Setup");
    EXPECT_EQ(driver.find("controlpanel"), nullptr);
    // closit's buttons are pressed by control number because there is no label lookup for that
    // window here.
    ASSERT_TRUE(driver.press(c, button == std::string("OK") ? 2 : 3));
    ASSERT_TRUE(driver.waitForClose("closit")) << button;
  }
  // Still one record, and the section is byte for byte what the first insert wrote.
  EXPECT_EQ(domaintest::readRecords<EditorRecord>(EditorDesc()).size(), 1u);
  EXPECT_EQ(panelSection(), written);
  driver.close(b);
}

// The caption field takes at most 10 characters. "Nightly backup" has 14, so typing stops after
// "Nightly ba", and that is what reaches the global and the INI key.
TEST_F(ControlSetupTest, ACaptionLongerThanTenCharactersCannotBeTyped) {
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  insertSettings(b);
  ASSERT_TRUE(driver.press(b, settings("&Change")));
  rt::Window* f = driver.waitForWindow("controlpanel");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Record Will Be Changed");
  const int caption = boundTo(f, EDI.MYUSERTITLE3.data);
  // Tab 10 of the form's sheet holds the third caption; the field must be on a shown tab before it
  // can take the focus.
  ASSERT_TRUE(driver.selectTab(f, setup.sheet(), 10));
  f->selectControl(caption);
  ASSERT_EQ(driver.focusedControl(), caption);
  ASSERT_TRUE(driver.hitKey(Qt::Key_End));
  ASSERT_TRUE(driver.typeKeys("Nightly backup"));
  EXPECT_EQ(f->text(caption), "Nightly ba");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitForClose("controlpanel"));
  EXPECT_EQ(ubut3.str(), "Nightly ba");
  // Ten characters fill the key exactly, so the line ends right after them, with no padding.
  EXPECT_NE(panelSection().find("\nubut3=Nightly ba\n"), std::string::npos);
  driver.close(b);
}

// Answering No to the delete confirmation leaves the record, the globals and the section
// untouched. Answering Yes removes the record and rewrites every key blank, at the same widths as
// before.
TEST_F(ControlSetupTest, DeleteBlanksTheSettingsOnlyWhenTheRecordGoes) {
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  insertSettings(b);
  const std::string written = panelSection();
  rt::defaultReporter().answer = rt::Answer::No;
  ASSERT_TRUE(driver.press(b, settings("&Delete")));
  driver.pump();
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::ConfirmDelete));
  EXPECT_EQ(driver.rowCount(b, settings.list()), 1);
  EXPECT_EQ(brwsr.str(), "/usr/bin/browse -new");
  EXPECT_EQ(ubut1.str(), "Backup");
  EXPECT_EQ(panelSection(), written);

  rt::defaultReporter().answer = rt::Answer::Yes;
  ASSERT_TRUE(driver.press(b, settings("&Delete")));
  driver.pump();
  EXPECT_EQ(driver.rowCount(b, settings.list()), 0);
  EXPECT_TRUE(brwsr.blank());
  EXPECT_TRUE(html.blank());
  EXPECT_TRUE(ubut1.blank());
  const std::string blankSection =
      "[cpanel]\nhtml=" + padded("", 120) + "\ngrphx=" + padded("", 100) +
      "\nbrwsr=" + padded("", 100) + "\ntxted=" + padded("", 100) + "\nmail=" + padded("", 100) +
      "\nusr1=" + padded("", 100) + "\nusr2=" + padded("", 100) + "\nusr3=" + padded("", 100) +
      "\nusr4=" + padded("", 100) + "\nfftp=" + padded("", 100) + "\nubut1=" + padded("", 10) +
      "\nubut2=" + padded("", 10) + "\nubut3=" + padded("", 10) + "\nubut4=" + padded("", 20) +
      "\n";
  EXPECT_EQ(panelSection(), blankSection);
  driver.close(b);
}

// Each "..." button beside a program field opens a file dialog titled for that field. Picking a
// file fills the field; a cancelled dialog leaves the field as it was. The titles must match
// exactly, including the leading blank in " FTP Program".
TEST_F(ControlSetupTest, EachChooserFillsItsFieldAndACancelKeepsIt) {
  const struct {
    const char* title;
    const char* field;
  } choosers[] = {
      {"Browser", "EDI:MYBROWSER"},
      {"EMail Program", "EDI:CMAIL"},
      {" FTP Program", "EDI:MYFTP"},
      {"Graphics Program", "EDI:MYGRAPHICSED"},
      {"HTML Editor", "EDI:MYEDITOR"},
      {"Text Editor", "EDI:MYTEXTED"},
      {"User Defined Action 1", "EDI:MYUSER1"},
      {"User Defined Action 2", "EDI:MYUSER2"},
      {"User Defined Action 3", "EDI:MYUSER3"},
  };
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  ASSERT_TRUE(driver.press(b, settings("&Insert")));
  rt::Window* f = driver.waitForWindow("controlpanel");
  ASSERT_TRUE(f);
  // An empty file is created first so the dialog has an existing file to pick.
  const std::string program = (dir.path() + "/tool").toStdString();
  QFile tool(QString::fromStdString(program));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.close();
  for (std::size_t i = 0; i < std::size(choosers); ++i) {
    const int button = setup.beside(choosers[i].field, "...");
    const int field = setup(choosers[i].field);
    // The choosers sit on tabs 2 to 10, in the order of the table.
    ASSERT_TRUE(driver.selectTab(f, setup.sheet(), static_cast<int>(i) + 2));
    ASSERT_TRUE(driver.press(f, button)) << choosers[i].title;
    QFileDialog* d = driver.waitForFileDialog();
    ASSERT_TRUE(d) << choosers[i].title;
    EXPECT_EQ(d->windowTitle().toStdString(), choosers[i].title);
    ASSERT_TRUE(driver.chooseFiles({program}));
    // The field is filled after the dialog closes, so the test polls for it instead of checking at
    // once.
    ASSERT_TRUE(driver.waitUntil([&] { return f->text(field) == program; })) << choosers[i].title;
    ASSERT_TRUE(driver.press(f, button));
    ASSERT_TRUE(driver.waitForFileDialog());
    ASSERT_TRUE(driver.cancelFileDialog());
    driver.pump();
    EXPECT_EQ(f->text(field), program) << choosers[i].title;
  }
  driver.close(f);
  driver.close(b);
}

// The launcher reads the field back as the one path picked; quoted, switches may follow it.
TEST_F(ControlSetupTest, APickedPathWithABlankIsWrittenToBeReadBackWhole) {
  // The folder name has a blank in it, so the picked path must be quoted to be read back as one
  // path.
  ASSERT_TRUE(QDir(dir.path()).mkdir("my tools"));
  const std::string folder = (dir.path() + "/my tools/").toStdString();
  // Under 90 characters, the quoted path to "tool" still fits the 100-character field.
  ASSERT_LT(folder.size(), 90u);
  const std::string tool = folder + "tool";
  // Quoted it would not fit the field: as it stands, the whole of it still names the file.
  const std::string longest = folder + std::string(100 - folder.size(), 'x');
  const struct {
    std::string picked;
    std::string written;
  } cases[] = {{tool, "\"" + tool + "\""}, {longest, longest}};
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  ASSERT_TRUE(driver.press(b, settings("&Insert")));
  rt::Window* f = driver.waitForWindow("controlpanel");
  ASSERT_TRUE(f);
  const int field = boundTo(f, EDI.MYUSER1.data);
  // Tab 8 holds the first user program field, the same tab the chooser test reaches for it.
  ASSERT_TRUE(driver.selectTab(f, setup.sheet(), 8));
  for (const auto& c : cases) {
    QFile file(QString::fromStdString(c.picked));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(driver.press(f, setup.beside("EDI:MYUSER1", "...")));
    ASSERT_TRUE(driver.waitForFileDialog());
    ASSERT_TRUE(driver.chooseFiles({c.picked}));
    ASSERT_TRUE(driver.waitUntil([&] { return f->text(field) == c.written; })) << f->text(field);
  }
  driver.close(f);
  driver.close(b);
}

// With the launcher window open, configuring shows cpwarn and never the settings browse, not even
// after OK. Once the launcher is closed, the same call opens the browse.
TEST_F(ControlSetupTest, ConfiguringWhileTheLauncherIsOpenShowsCpwarn) {
  rt::Window* launcher = open(&cpanel2, "cpanel2");
  ASSERT_TRUE(launcher);
  driver.start(&ConfigureControlPanel, 25000, "ConfigureControlPanel");
  rt::Window* warn = driver.waitForWindow("cpwarn");
  ASSERT_TRUE(warn);
  const tabletest::Controls cpwarn{"cpwarn"};
  const char said[] = "You must CLOSE the Control Panel before configuring it.  Thank you.";
  EXPECT_EQ(driver.text(warn, cpwarn(said)), said);
  EXPECT_EQ(driver.find("browsecpanel"), nullptr);
  ASSERT_TRUE(driver.press(warn, cpwarn("OK")));
  ASSERT_TRUE(driver.waitForClose("cpwarn"));
  EXPECT_EQ(driver.find("browsecpanel"), nullptr);

  driver.close(launcher);
  ASSERT_TRUE(driver.waitForClose("cpanel2"));
  driver.start(&ConfigureControlPanel, 25000, "ConfigureControlPanel");
  rt::Window* b = driver.waitForWindow("browsecpanel");
  ASSERT_TRUE(b);
  driver.close(b);
}

}  // namespace
