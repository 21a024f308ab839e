/*
 * Implements a file manager that wraps either a keyed file or a line file and turns their boolean
 * results and error codes into Status values and messages for the user. An open is counted when
 * nested and first tries fallbacks: lock recovery, creating the file, rebuilding keys, or reading
 * only. AccessNotice scopes collect the read-only notices and show one message per cause when the
 * outermost scope ends. Auto-numbered keys reserve a number by inserting a placeholder record at
 * once and noting its position in a table of the file's own database. RemovePlaceholders uses
 * those notes on a later run to delete placeholders that were never filled in.
 */
#include "runtime/data/FileManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>

#include "runtime/data/SqlCore.h"
#include "runtime/text/FixedString.h"
#include "runtime/text/Paths.h"
#include "runtime/text/Strings.h"
#include "runtime/text/Unaligned.h"

namespace rt {

FileManager::~FileManager() {
  // Removes every entry for this manager from the pending notices, so a notice scope that ends
  // later never reaches a destroyed manager.
  std::erase(AccessNotice::held_, this);
}

// Shared by all managers: the number of live notice scopes, and the managers waiting to be told
// they opened for reading only.
int AccessNotice::depth_ = 0;
std::vector<FileManager*> AccessNotice::held_;

AccessNotice::AccessNotice() {
  // Scopes nest, and only the destructor that brings the depth back to zero shows anything.
  ++depth_;
}

namespace {

// The files by the notice of why each opens for reading only, in the order the causes came.
std::vector<std::pair<MessageId, std::vector<FileManager*>>> byNotice(
    const std::vector<FileManager*>& files) {
  // Groups the files in the order their causes first appear. For example, A (denied), B (disk
  // full) and C (denied) give [(AccessDenied, [A, C]), (DiskFull, [B])].
  std::vector<std::pair<MessageId, std::vector<FileManager*>>> causes;
  for (FileManager* fm : files) {
    auto it = std::find_if(causes.begin(), causes.end(),
                           [&](const auto& c) { return c.first == fm->readOnlyNotice(); });
    if (it == causes.end()) it = causes.insert(causes.end(), {fm->readOnlyNotice(), {}});
    it->second.push_back(fm);
  }
  return causes;
}

std::string labels(const std::vector<FileManager*>& files) {
  std::string names;
  // Joins the labels with ", ", for example "Customers, Orders".
  for (const FileManager* fm : files) names += (names.empty() ? "" : ", ") + fm->label();
  return names;
}

}  // namespace

AccessNotice::~AccessNotice() {
  // Inner scopes only count down, and the outermost scope stays silent when no file was held.
  if (--depth_ > 0 || held_.empty()) return;
  std::vector<FileManager*> held;
  // Taking the list out first leaves held_ empty for later scopes, even while these messages are
  // being shown.
  held.swap(held_);
  // One message per cause, naming every file it made read-only.
  for (const auto& [id, files] : byNotice(held)) {
    // The values come from the group's first file, and the joined labels then replace its file
    // name.
    MessageValues v = files.front()->valuesFor({}, {});
    v.file = labels(files);
    files.front()->ShowError(id, v);
  }
}

// Groups the files by cause as the notice scope does, but reports each group as a refusal, with
// notDone as the message text.
void reportNotWritable(const std::vector<FileManager*>& files, std::string_view notDone) {
  for (const auto& [id, held] : byNotice(files)) {
    MessageValues v = errorValues(labels(held), errors());
    v.message = std::string(notDone);
    reportRefusal(id, v);
  }
}

// Any cause not listed, including AccessDenied itself and NoError, gives the AccessDenied notice.
MessageId FileManager::readOnlyNotice() const {
  switch (readOnlyCause_) {
    case ErrorCode::ReadOnlyPlace:
      return MessageId::ReadOnlyPlace;
    case ErrorCode::DiskFull:
      return MessageId::DiskFull;
    case ErrorCode::Unsettled:
      return MessageId::Unsettled;
    case ErrorCode::Damaged:
      return MessageId::FileDamaged;
    default:
      return MessageId::AccessDenied;
  }
}

void FileManager::tellReadOnly() {
  // A silent open returns before setting readOnlyTold_, so a later open that shows messages can
  // still tell. The flag is reset only when a read-write open really gets write access.
  if (silent_ || readOnlyTold_) return;
  readOnlyTold_ = true;
  // Inside a notice scope the message waits for the scope's end. Outside a scope it is shown at
  // once.
  if (AccessNotice::depth_ > 0)
    AccessNotice::held_.push_back(this);
  else
    RaiseError(readOnlyNotice());
}

// Restores the Damaged state kept from the failed read-write round so the message carries its
// text. Otherwise it builds one from the path. After the message the error is cleared, because the
// open itself succeeded.
void FileManager::tellDamaged(const ErrorState& found) {
  if (found.code == ErrorCode::Damaged)
    errors() = found;
  else
    setError(ErrorCode::Damaged, label_, keyed_->path() + ": is damaged");
  RaiseError(MessageId::FileDamaged);
  clearError();
}

// Points the manager at exactly one kind of file. Later methods choose their branch by which
// pointer is set.
void FileManager::Init(KeyedFile& file, std::string label) {
  keyed_ = &file;
  line_ = nullptr;
  label_ = std::move(label);
}

void FileManager::Init(LineFile& file, std::string label) {
  line_ = &file;
  keyed_ = nullptr;
  label_ = std::move(label);
}

// autoNumber is the 1-based position, within the key's components, of the component to number.
// Zero means the key is not numbered.
void FileManager::AddKey(int key, std::string description, int autoNumber) {
  keys_.push_back(ManagedKey{key, std::move(description), autoNumber});
}

// Closes the file whatever the open count is, and forgets the reservation without deleting its
// placeholder.
void FileManager::Kill() {
  if (opened_ > 0) {
    if (keyed_) keyed_->close();
    if (line_) line_->close();
  }
  opened_ = 0;
  reserved_ = 0;
}

// A description given through AddKey comes first, then the key's name from the file description.
// An unknown key gives an empty string.
std::string FileManager::keyDescription(int key) const {
  for (const auto& k : keys_)
    if (k.key == key) return k.description;
  if (keyed_ && key >= 0 && key < static_cast<int>(keyed_->desc().keys.size()))
    return keyed_->desc().keys[key].name;
  return {};
}

// Only the first key marked for numbering is ever used.
const FileManager::ManagedKey* FileManager::autoNumberedKey() const {
  for (const auto& k : keys_)
    if (k.autoNumber > 0) return &k;
  return nullptr;
}

void* FileManager::recordBuffer() const {
  return keyed_ ? keyed_->record() : nullptr;
}

std::size_t FileManager::recordSize() const {
  return keyed_ ? keyed_->desc().recordSize : 0;
}

std::string FileManager::fileName() const {
  if (keyed_) return keyed_->path();
  if (line_) return line_->path();
  return {};
}

MessageValues FileManager::valuesFor(std::string_view field, std::string_view message) const {
  // A line file without a label is named by its file name. The message defaults to the advice for
  // the current error code.
  MessageValues v = errorValues(label_.empty() && line_ ? line_->name() : label_, errors());
  v.field = std::string(field);
  v.message = message.empty() ? causeAdvice(errors().code) : std::string(message);
  return v;
}

Answer FileManager::RaiseError(MessageId id, std::string_view field, std::string_view message) {
  // While silent, every question counts as answered No, so a delete that asks is cancelled and a
  // changed record is not reloaded.
  if (silent_) return Answer::No;
  return ShowError(id, valuesFor(field, message));
}

Answer FileManager::ShowError(MessageId id, const MessageValues& values) {
  return reportMessage(id, values);
}

Status FileManager::fail(MessageId id, std::string_view field) {
  // The general access message is swapped for the one failureMessage picks for the current error
  // code.
  if (id == MessageId::FileAccessError) id = failureMessage(errorCode());
  RaiseError(id, field);
  return Status::Failed;
}

void FileManager::BindFields(FieldBinder& binder) {
  if (keyed_) binder.bindFields(keyed_->desc(), keyed_->record());
}

// --- opening ---------------------------------------------------------------------------

Status FileManager::OpenFile() {
  // A nested open only counts up, so every OpenFile needs a matching CloseFile.
  if (opened_ > 0) {
    ++opened_;
    return Status::Ok;
  }
  return openOnce();
}

Status FileManager::TryOpen() {
  if (opened_ > 0) {
    ++opened_;
    return Status::Ok;
  }
  // Messages are suppressed only for this first real open.
  silent_ = true;
  const Status s = openOnce();
  silent_ = false;
  return s;
}

Status FileManager::openOnce() {
  if (!keyed_ && !line_) {
    setError(ErrorCode::NotOpen, label_, "the file manager has no file");
    return fail(MessageId::FileAccessError);
  }
  // A line file's name is computed again from the fileName_ callback on each real open.
  if (line_ && fileName_) line_->setName(fileName_());

  OpenMode mode = openMode_;
  bool recovered = false, created = false, rebuilt = false;
  ErrorState damage;
  // Each fallback is taken at most once, so the loop ends.
  for (int round = 0; round < 6; ++round) {
    clearError();
    const bool ok = keyed_ ? keyed_->open(mode) : line_->open();
    const ErrorCode code = errorCode();
    // A file that is already open counts as opened.
    if (ok || code == ErrorCode::AlreadyOpen) {
      clearError();
      // Only a read-write open that really got write access clears readOnlyTold_, so a later
      // fallback to reading only is told again.
      if (mode.access == Access::ReadWrite && keyed_ && !keyed_->isReadOnly())
        readOnlyTold_ = false;
      ++opened_;
      if (ok && keyed_ && keyed_->damaged()) tellDamaged(damage);
      return Status::Ok;
    }
    // Opened for reading only, and told once it is open.
    if (code == ErrorCode::Damaged && mode.access == Access::ReadWrite) {
      readOnlyCause_ = code;
      // The damage state is kept here because the next round starts with clearError.
      damage = errors();
      mode.access = Access::ReadOnly;
      continue;
    }
    // The recovery option is sent once and the open is tried again. For example, lockRecover_ 10
    // sends "Recover=10".
    if (code == ErrorCode::AccessDenied && !recovered && lockRecover_ > 0) {
      recovered = true;
      const std::string option = "Recover=" + std::to_string(lockRecover_);
      if (keyed_)
        keyed_->send(option);
      else
        line_->send(option);
      continue;
    }
    if (code == ErrorCode::FileNotFound || code == ErrorCode::PathNotFound) {
      // Without the create flag, or when the file is still missing after being created, the open
      // fails with FileNotFound.
      if (!create_ || created) return fail(MessageId::FileNotFound);
      created = true;
      if (!(keyed_ ? keyed_->create() : line_->create())) return fail(MessageId::FileCreationError);
      continue;
    }
    if (code == ErrorCode::KeyRebuildNeeded && keyed_ && !rebuilt) {
      rebuilt = true;
      // The user is told before the keys are rebuilt, and the error is cleared so that a build
      // failure reports its own code.
      RaiseError(MessageId::KeyRebuildNeeded);
      clearError();
      if (!keyed_->build()) return fail(MessageId::FileAccessError);
      continue;
    }
    // These causes still let the file be read: tell once, then retry for reading only.
    if ((code == ErrorCode::AccessDenied || code == ErrorCode::ReadOnlyPlace ||
         code == ErrorCode::DiskFull || code == ErrorCode::Unsettled) &&
        mode.access == Access::ReadWrite) {
      readOnlyCause_ = code;
      tellReadOnly();
      mode.access = Access::ReadOnly;
      continue;
    }
    // Any other code, or one of these codes when already reading only, ends the open.
    return fail(MessageId::FileAccessError);
  }
  return fail(MessageId::FileAccessError);
}

Status FileManager::CloseFile() {
  // Closing an unopened manager does nothing. Only the last close drops the reservation, and its
  // note stays in the table for RemovePlaceholders.
  if (opened_ == 0) return Status::Ok;
  if (--opened_ > 0) return Status::Ok;
  reserved_ = 0;
  const bool ok = keyed_ ? keyed_->close() : line_->close();
  return ok ? Status::Ok : fail(MessageId::FileAccessError);
}

// --- record operations -----------------------------------------------------------------

int clashingKey(const FileDesc& desc, std::string_view errorText) {
  // Looks for each unique key's index name, in single quotes, within the upper-cased error text.
  // If no name matches it returns the first key that allows no duplicates. If every key allows
  // duplicates it returns -1.
  const sql::Schema schema(desc);
  const std::string text = UPPER(errorText);
  int first = -1;
  for (std::size_t k = 0; k < desc.keys.size(); ++k) {
    if (desc.keys[k].duplicates) continue;
    if (first < 0) first = static_cast<int>(k);
    if (text.find(UPPER("'" + schema.indexNames[k] + "'")) != std::string::npos)
      return static_cast<int>(k);
  }
  return first;
}

std::vector<KeyClash> findKeyClashes(const FileDesc& desc, const std::string& path, int key,
                                     int limit) {
  std::vector<KeyClash> out;
  if (key < 0 || key >= static_cast<int>(desc.keys.size())) return out;
  const sql::Schema schema(desc);
  std::string terms, columns;
  for (const int c : desc.keys[key].components) {
    terms += (terms.empty() ? "" : ", ") + schema.term(desc, c);
    columns += ", " + schema.columns[c];
  }
  // Groups the rows by the key's terms and keeps groups of more than one row. Column 0 holds their
  // rowids joined by ", ", and the later columns hold the component values. NOT INDEXED makes
  // SQLite scan the table instead of using an index.
  const std::string text = "SELECT group_concat(rowid, ', ')" + columns + " FROM " + schema.table +
                           " NOT INDEXED WHERE " + schema.optCondition[key] + " GROUP BY " + terms +
                           " HAVING count(*) > 1 LIMIT " + std::to_string(limit);
  sqlite3* raw = nullptr;
  // A separate read-only connection to the path is used, not the manager's own.
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db(raw, &sqlite3_close_v2);
  sql::Stmt s(raw, text);
  while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
    auto column = [&s](int c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
      // A NULL column becomes an empty string.
      return std::string(t ? t : "");
    };
    KeyClash clash{column(0), {}};
    for (int c = 1; c < sqlite3_column_count(s.get()); ++c) clash.values.push_back(column(c));
    out.push_back(std::move(clash));
  }
  return out;
}

std::string keyValueText(const FileDesc& desc, int key, const void* record) {
  std::string out;
  if (key < 0 || key >= static_cast<int>(desc.keys.size())) return out;
  for (const int c : desc.keys[key].components) {
    const FieldDesc& f = desc.fields[c];
    const char* p = static_cast<const char*>(record) + f.offset;
    out += out.empty() ? "" : ", ";
    // String components are clipped. Other components are shown as numbers, so a key of name and
    // number gives, for example, "Smith, 42".
    out += f.type == FieldType::String ? std::string(clipView(p, f.size))
                                       : std::to_string(autoNumberValue(f, record));
  }
  return out;
}

Status FileManager::failDuplicate(int key) {
  // The key's description goes in as the field and its values as the message.
  RaiseError(MessageId::DuplicateKey, keyDescription(key),
             keyValueText(keyed_->desc(), key, keyed_->record()));
  return Status::Failed;
}

Status FileManager::writeOutcome(bool ok, MessageId id) {
  if (ok) return Status::Ok;
  // The clashing key is read from the error text, because the failed write reports only the code.
  if (errorCode() == ErrorCode::DuplicateKey)
    return failDuplicate(clashingKey(keyed_->desc(), errors().text));
  if (errorCode() == ErrorCode::RecordChanged) return refuseChanged(id);
  return fail(id);
}

Status FileManager::refuseChanged(MessageId id) {
  // A delete cannot take the stored values, so it is only told.
  if (id == MessageId::RecordNotDeleted) {
    RaiseError(MessageId::RecordChangedShown);
    return Status::Failed;
  }
  // The position is read before the question. A Yes rereads the stored record there and returns
  // Reloaded, so the caller works from the stored values.
  const std::int64_t pos = keyed_->position();
  if (RaiseError(MessageId::RecordChanged) != Answer::Yes) return Status::Failed;
  if (!keyed_->getPosition(pos)) return fail(MessageId::FileAccessError);
  return Status::Reloaded;
}

Status FileManager::readOutcome(bool ok) {
  if (ok) return Status::Ok;
  const ErrorCode c = errorCode();
  // Running off the end and finding nothing both give EndOfFile, without a message.
  if (c == ErrorCode::RecordNotAvailable || c == ErrorCode::NoRecord) return Status::EndOfFile;
  return fail(MessageId::FileAccessError);
}

namespace {
// Maps results as readOutcome does, but never shows a message and returns Failed for other errors.
Status quiet(bool ok) {
  if (ok) return Status::Ok;
  const ErrorCode c = errorCode();
  return c == ErrorCode::RecordNotAvailable || c == ErrorCode::NoRecord ? Status::EndOfFile
                                                                        : Status::Failed;
}
}  // namespace

Status FileManager::TryInsert() {
  return quiet(keyed_ ? keyed_->add() : line_->add());
}

Status FileManager::InsertRecord() {
  return writeOutcome(keyed_ ? keyed_->add() : line_->add(), MessageId::RecordNotAdded);
}

Status FileManager::UpdateRecord() {
  if (!keyed_) {
    setError(ErrorCode::InvalidRequest, label_, "PUT on a line file");
    return fail(MessageId::RecordNotUpdated);
  }
  // Writing the record reserved for an insert completes that insert: told as one.
  const bool inserting = reserved_ != 0 && keyed_->position() == reserved_;
  const Status s = writeOutcome(
      keyed_->put(), inserting ? MessageId::RecordNotAdded : MessageId::RecordNotUpdated);
  // A successful write ends the reservation, so the completed record is listed again and its note
  // removed.
  if (s == Status::Ok) releaseReservation(keyed_->position());
  return s;
}

Status FileManager::DeleteRecord(bool ask) {
  // The user is asked before the file kind is checked.
  if (ask && RaiseError(MessageId::ConfirmDelete) != Answer::Yes) return Status::Cancelled;
  if (!keyed_) {
    setError(ErrorCode::InvalidRequest, label_, "DELETE on a line file");
    return fail(MessageId::RecordNotDeleted);
  }
  // The position is read before the erase so the reservation for this record can be released
  // afterwards.
  const std::int64_t pos = keyed_->position();
  if (!keyed_->erase()) return writeOutcome(false, MessageId::RecordNotDeleted);
  releaseReservation(pos);
  return Status::Ok;
}

Status FileManager::TryFetch(int key) {
  // setError returns false, so quiet sees a failure with InvalidRequest and returns Failed.
  if (!keyed_) return quiet(setError(ErrorCode::InvalidRequest, label_, "GET on a line file"));
  return quiet(keyed_->get(key));
}

Status FileManager::FetchByKey(int key) {
  if (!keyed_) {
    setError(ErrorCode::InvalidRequest, label_, "GET on a line file");
    return fail(MessageId::InvalidRequest);
  }
  return readOutcome(keyed_->get(key));
}

Status FileManager::TryNext() {
  return quiet(keyed_ ? keyed_->next() : line_->next());
}

Status FileManager::NextRecord() {
  return readOutcome(keyed_ ? keyed_->next() : line_->next());
}

// --- new records -----------------------------------------------------------------------

void FileManager::clearBuffer() {
  if (!keyed_) return;
  auto* rec = static_cast<char*>(keyed_->record());
  for (const auto& f : keyed_->desc().fields)
    std::memset(rec + f.offset, f.type == FieldType::String ? ' ' : 0, f.size);
  const auto& memos = keyed_->desc().memos;
  for (std::size_t m = 0; m < memos.size() && m < keyed_->memoBuffers().size(); ++m)
    if (keyed_->memoBuffers()[m]) std::memset(keyed_->memoBuffers()[m], ' ', memos[m].size);
}

Status FileManager::PrimeRecord(bool suppressClear) {
  if (!suppressClear) clearBuffer();
  // The PrimeNewRecord hook fills the defaults after the clear, and a number is reserved only when
  // a key is auto-numbered.
  PrimeNewRecord();
  return autoNumberedKey() ? ReserveAutoNumber() : Status::Ok;
}

namespace {

// The highest value a key component can hold, so a backward read from it finds the last
// entry with the components before it.
void fillHighest(const FieldDesc& f, char* rec) {
  switch (f.type) {
    case FieldType::String:
      // A string of 0xFF bytes sorts above any text in byte order.
      std::memset(rec + f.offset, '\xFF', f.size);
      break;
    case FieldType::Real:
      storeUnaligned(rec + f.offset, std::numeric_limits<double>::max());
      break;
    case FieldType::Byte:
      std::memset(rec + f.offset, 0xFF, 1);
      break;
    default: {
      // Signed integers of 2 or 4 bytes, little-endian: all ones but the sign bit.
      std::memset(rec + f.offset, 0xFF, f.size);
      // For example, a 2-byte field becomes FF 7F, which is 32767.
      rec[f.offset + f.size - 1] = 0x7F;
      break;
    }
  }
}

bool sameComponent(const FieldDesc& f, const char* a, const char* b) {
  if (f.type == FieldType::String)
    return UPPER(clipView(a + f.offset, f.size)) == UPPER(clipView(b + f.offset, f.size));
  return std::memcmp(a + f.offset, b + f.offset, f.size) == 0;
}

}  // namespace

std::int64_t autoNumberValue(const FieldDesc& f, const void* record) {
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::String: {
      std::string_view s = clipView(p, f.size);
      // Skips leading spaces, reads an optional sign, then digits up to the first non-digit. For
      // example, "  -42x" gives -42.
      std::size_t i = 0;
      while (i < s.size() && s[i] == ' ') ++i;
      bool negative = false;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
      std::int64_t v = 0;
      for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        // Stops before the next step could overflow, keeping the digits read so far.
        if (v > std::numeric_limits<std::int64_t>::max() / 10 - 10) break;
        v = v * 10 + (s[i] - '0');
      }
      return negative ? -v : v;
    }
    case FieldType::Byte:
      // Read as unsigned, so a byte ranges from 0 to 255.
      return static_cast<unsigned char>(*p);
    case FieldType::Short:
      return loadUnaligned<std::int16_t>(p);
    case FieldType::Real:
      // The fraction is truncated toward zero.
      return static_cast<std::int64_t>(loadUnaligned<double>(p));
    default:
      return loadUnaligned<std::int32_t>(p);
  }
}

void setAutoNumberValue(const FieldDesc& f, void* record, std::int64_t value) {
  char* p = static_cast<char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::String:
      // Writes the decimal digits into the fixed-size string field.
      assignPadded(p, f.size, std::to_string(value));
      break;
    case FieldType::Byte:
      *p = static_cast<char>(value);
      break;
    case FieldType::Short:
      storeUnaligned(p, static_cast<std::int16_t>(value));
      break;
    case FieldType::Real:
      storeUnaligned(p, static_cast<double>(value));
      break;
    default:
      storeUnaligned(p, static_cast<std::int32_t>(value));
      break;
  }
}

Status FileManager::ReserveAutoNumber() {
  const ManagedKey* mk = autoNumberedKey();
  if (!mk || !keyed_) return Status::Ok;
  const FileDesc& desc = keyed_->desc();
  const KeyDesc& kd = desc.keys.at(mk->key);
  // The components before the marked one form the prefix. For key (Region, Number) with autoNumber
  // 2, the number is counted within the primed Region.
  const std::size_t marked = static_cast<std::size_t>(mk->autoNumber - 1);
  const FieldDesc& counted = desc.fields.at(kd.components.at(marked));
  auto* rec = static_cast<char*>(keyed_->record());

  // Reading the last entry overwrites the buffer: keep the primed record.
  const std::string primed(rec, desc.recordSize);
  // The memo buffers are saved as well, since the backward read also fills them.
  std::vector<std::string> memos;
  for (std::size_t m = 0; m < desc.memos.size() && m < keyed_->memoBuffers().size(); ++m)
    memos.emplace_back(keyed_->memoBuffers()[m], desc.memos[m].size);

  // With the marked component and every later one set to the highest value, a backward read lands
  // on the last entry of the same prefix, if there is one.
  for (std::size_t c = marked; c < kd.components.size(); ++c)
    fillHighest(desc.fields[kd.components[c]], rec);
  std::int64_t last = 0;
  keyed_->setKeyFrom(mk->key);
  if (keyed_->previous()) {
    // The entry found may belong to another prefix, or no entry exists at all. Then last stays 0
    // and numbering starts at 1.
    bool samePrefix = true;
    for (std::size_t c = 0; c < marked && samePrefix; ++c)
      samePrefix = sameComponent(desc.fields[kd.components[c]], rec, primed.data());
    if (samePrefix) last = autoNumberValue(counted, rec);
  }
  // Clears the end-of-file error an empty file leaves behind.
  clearError();
  std::memcpy(rec, primed.data(), primed.size());
  for (std::size_t m = 0; m < memos.size(); ++m)
    std::memcpy(keyed_->memoBuffers()[m], memos[m].data(), memos[m].size());

  constexpr int kRefusals = 3;
  std::int64_t value = last + 1;
  // Tries three rising numbers. For example, with last 41 it tries 42, 43 and 44, then reports the
  // duplicate.
  for (int refused = 0;; ++value) {
    setAutoNumberValue(counted, rec, value);
    if (keyed_->add()) {
      // The placeholder is inserted first, then its position is noted.
      noteReservation(keyed_->position());
      return Status::Ok;
    }
    if (errorCode() != ErrorCode::DuplicateKey) return fail(MessageId::RecordNotAdded);
    if (++refused == kRefusals) return failDuplicate(mk->key);
  }
}

Status FileManager::CancelAutoNumber() {
  if (!keyed_ || reserved_ == 0) return Status::Ok;
  const std::int64_t pos = reserved_;
  // Takes the placeholder out again. If that fails, its note stays in the table, so a later
  // RemovePlaceholders can still remove it while it matches a primed record.
  if (!keyed_->getPosition(pos) || !keyed_->erase()) {
    reserved_ = 0;
    keyed_->relist(pos);  // still in the file: no longer anyone's
    return fail(MessageId::RecordNotDeleted);
  }
  releaseReservation(pos);
  return Status::Ok;
}

// --- reservations that outlive their program ---------------------------------------------
//
// Each reserved position is noted in a table of the file's own database, so that the next
// start can tell a placeholder from a real record that happens to hold only a number: only
// a noted position is ever removed.

namespace {

constexpr const char* kReservedTable = "\"ReservedNumbers\"";

// Binds the position to ?1. Returns true only when the step finishes with SQLITE_DONE.
bool runWithPosition(sqlite3* db, const std::string& text, std::int64_t position) {
  sql::Stmt s(db, text);
  if (!s) return false;
  sqlite3_bind_int64(s.get(), 1, position);
  return sqlite3_step(s.get()) == SQLITE_DONE;
}

}  // namespace

void FileManager::noteReservation(std::int64_t position) {
  // The reservation is kept in memory even if the table cannot be created or written.
  reserved_ = position;
  // Only the form that reserved it shows the placeholder: no list offers it to be chosen.
  keyed_->unlist(position);
  sqlite3* db = keyed_->connection();
  // A placeholder without its note is only ever left visible, never removed.
  if (sql::exec(db, (std::string("CREATE TABLE IF NOT EXISTS ") + kReservedTable +
                     " (position INTEGER PRIMARY KEY)")
                        .c_str()) == SQLITE_OK)
    runWithPosition(db, std::string("INSERT OR REPLACE INTO ") + kReservedTable + " VALUES (?1)",
                    position);
}

void FileManager::releaseReservation(std::int64_t position) {
  // Position 0 and any position other than the current reservation are ignored, so writing other
  // records never releases it.
  if (position == 0 || position != reserved_) return;
  reserved_ = 0;
  keyed_->relist(position);
  runWithPosition(keyed_->connection(),
                  std::string("DELETE FROM ") + kReservedTable + " WHERE position = ?1", position);
}

// Whether the current record is what PrimeRecord made of a blank buffer and its number.
bool FileManager::asPrimed() {
  // Called only when a key is auto-numbered, so mk is not null here. On return the buffer holds
  // the rebuilt primed record, not the stored one.
  const FileDesc& desc = keyed_->desc();
  const ManagedKey* mk = autoNumberedKey();
  const FieldDesc& counted =
      desc.fields.at(desc.keys.at(mk->key).components.at(mk->autoNumber - 1));
  auto* rec = static_cast<char*>(keyed_->record());
  const std::string stored(rec, desc.recordSize);
  std::vector<std::string> storedMemos;
  // Null memo buffers are kept as empty strings and skipped in the comparison.
  for (std::size_t m = 0; m < desc.memos.size() && m < keyed_->memoBuffers().size(); ++m)
    storedMemos.emplace_back(keyed_->memoBuffers()[m] ? keyed_->memoBuffers()[m] : "",
                             keyed_->memoBuffers()[m] ? desc.memos[m].size : 0);
  const std::int64_t number = autoNumberValue(counted, rec);
  clearBuffer();
  PrimeNewRecord();
  setAutoNumberValue(counted, rec, number);
  // The record matches only if it carries a positive number and is byte-for-byte what priming a
  // blank buffer with that number gives.
  bool same = number > 0 && stored.compare(0, stored.size(), rec, desc.recordSize) == 0;
  for (std::size_t m = 0; same && m < storedMemos.size(); ++m)
    same = !keyed_->memoBuffers()[m] ||
           storedMemos[m].compare(0, storedMemos[m].size(), keyed_->memoBuffers()[m],
                                  storedMemos[m].size()) == 0;
  return same;
}

Status FileManager::RemovePlaceholders() {
  // Only an existing file with an auto-numbered key is checked. The silent open shows no messages.
  if (!keyed_ || !autoNumberedKey() || !FileExists(keyed_->path())) return Status::Ok;
  if (TryOpen() != Status::Ok) return Status::Failed;
  Status result = Status::Ok;
  sqlite3* db = keyed_->connection();
  std::vector<std::int64_t> noted;
  {
    sql::Stmt s(db, std::string("SELECT position FROM ") + kReservedTable);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
      noted.push_back(sqlite3_column_int64(s.get(), 0));
  }
  // A read-only file keeps its placeholders and notes.
  if (!noted.empty() && !keyed_->isReadOnly()) {
    for (const std::int64_t pos : noted)
      if (keyed_->getPosition(pos) && asPrimed() && !keyed_->erase()) result = Status::Failed;
    clearError();
    // The whole table is emptied only when every erase succeeded. This also drops the notes of
    // records that were kept.
    if (result == Status::Ok) sql::exec(db, (std::string("DELETE FROM ") + kReservedTable).c_str());
  }
  // Balances the TryOpen above.
  CloseFile();
  return result;
}

}  // namespace rt
