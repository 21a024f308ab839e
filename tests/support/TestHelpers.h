// Small readings the tests of several folders make: a field without its blank padding, a
// file's bytes, a PDF's text, a field's column in its table.
#pragma once

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/data/Layout.h"

namespace rt::testing {

inline std::string trimmed(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Through pdftotext; `layout` keeps the columns where the page has them.
inline std::string pdfText(const std::string& path, bool layout = true) {
  QStringList args{QString::fromStdString(path), "-"};
  if (layout) args.prepend("-layout");
  QProcess p;
  p.start("pdftotext", args);
  p.waitForFinished(20000);
  return p.readAllStandardOutput().toStdString();
}

// The name of a field as a column of its table: "WPM:WEBPAGEPATH" is WEBPAGEPATH.
inline std::string columnOf(const FileDesc& desc, int field) {
  const std::string& name = desc.fields[field].name;
  return name.substr(name.find(':') + 1);
}

}  // namespace rt::testing
