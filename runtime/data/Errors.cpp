/*
 * Keeps the file statements' error state behind a replaceable provider function. errors() calls
 * whichever provider is installed, and the default returns one function-local static state shared
 * by the whole program. setError and clearError write through errors(), so they change whatever
 * state the provider returns at that moment. errorCodeText maps a code to its short text by a
 * linear search of a fixed table.
 */
#include "runtime/data/Errors.h"

#include <array>
#include <utility>

namespace rt {

namespace {

// The state is a function-local static, built on the first call and shared by every caller of the
// default provider.
ErrorState& defaultProvider() {
  static ErrorState state;
  return state;
}

ErrorStateProvider currentProvider = &defaultProvider;

constexpr std::array<std::pair<ErrorCode, std::string_view>, 24> kTexts{{
    {ErrorCode::NoError, ""},
    {ErrorCode::FileNotFound, "File not found"},
    {ErrorCode::PathNotFound, "Path not found"},
    {ErrorCode::AccessDenied, "In use by another program"},
    {ErrorCode::NotOpen, "File not open"},
    {ErrorCode::RecordNotAvailable, "Record not available"},
    {ErrorCode::NoRecord, "No record found"},
    {ErrorCode::DuplicateKey, "Creates duplicate key"},
    {ErrorCode::KeyRebuildNeeded, "Keys need to be rebuilt"},
    {ErrorCode::InvalidFile, "Invalid data file"},
    {ErrorCode::AlreadyOpen, "File already open"},
    {ErrorCode::CreateError, "File could not be created"},
    {ErrorCode::WriteError, "Write error"},
    {ErrorCode::ReadOnly, "File opened for reading only"},
    {ErrorCode::InvalidKey, "Invalid key"},
    {ErrorCode::InvalidRequest, "Invalid request"},
    {ErrorCode::RecordChanged, "Record changed by another window or program"},
    {ErrorCode::FileSystemError, "File system error"},
    {ErrorCode::FileChanged, "File changed by another program"},
    {ErrorCode::DiskFull, "Disk full"},
    {ErrorCode::Unsettled, "An earlier change is not finished"},
    {ErrorCode::ReadOnlyPlace, "Directory or file is read-only"},
    {ErrorCode::Damaged, "File damaged"},
    {ErrorCode::LayoutDiffers, "File of another record layout"},
}};

}  // namespace

ErrorState& errors() {
  return currentProvider();
}

void setErrorStateProvider(ErrorStateProvider provider) {
  // A null argument falls back to the default, so currentProvider is never null and errors() can
  // always call it.
  currentProvider = provider ? provider : &defaultProvider;
}

bool setError(ErrorCode code, std::string_view file, std::string_view text) {
  ErrorState& e = errors();
  e.code = code;
  e.file = std::string(file);
  // An empty text takes the code's default text. For example, setError(ErrorCode::FileNotFound,
  // "Orders") stores the text "File not found".
  e.text = text.empty() ? std::string(errorCodeText(code)) : std::string(text);
  // True only for NoError; any real error returns false, so `return setError(...)` reports failure
  // to the caller.
  return code == ErrorCode::NoError;
}

void clearError() {
  ErrorState& e = errors();
  e.code = ErrorCode::NoError;
  e.text.clear();
  e.file.clear();
}

std::string_view errorCodeText(ErrorCode code) {
  for (const auto& [c, t] : kTexts)
    if (c == code) return t;
  // Reached only by a value outside the table, such as an integer cast to ErrorCode.
  return "Unknown error";
}

}  // namespace rt
