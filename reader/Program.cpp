/*
 * Runs the reader program: starts the system windows, program errors, repair advice, the reader's
 * ini file, its dictionary files and temporary-file handling, calls reader::Main, then undoes that
 * setup in nearly reverse order.
 */
#include "reader/Program.h"

#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "reader/Main.h"
#include "runtime/data/Messages.h"
#include "runtime/text/Paths.h"

IniManager ReaderIni;

void ReaderDictionaryInit() {
  DictionaryInitFiles(
      {"Domains", "WPMeta", "DOS1", "DOS", "WebPages", "WPLinks", "WPScripts", "WPForm", "WPIMG"});
}

void ReaderDictionaryKill() {
  DictionaryKill();
}

void ReaderProgramMain() {
  StartSystemWindows("sondrel");
  ProgramErrors.Init();
  rt::setRepairAdvice(
      "Close this program and choose \"File Fixer Utility\" from the Utilities menu of "
      "Tarnwick to repair the file.");
  ReaderIni.Init(kReaderIniFile);
  ReaderDictionaryInit();
  rt::setTempFileOwner("sondrel");
  rt::removeLeftoverTempFiles();
  reader::Main();
  // Saved before Kill, while the ini manager is still set up.
  ReaderIni.Save();
  ReaderIni.Kill();
  ReaderDictionaryKill();
  ProgramErrors.Kill();
  rt::setRepairAdvice({});
  StopSystemWindows();
}
