/*
 * Presents a sliding window of records from a View as table rows. It loads a page from the start,
 * the end or around an anchor row, then grows at either end while never keeping more than
 * kMaxRows. Each row holds its RecordImage, and cells are formatted on demand from those bytes
 * through the column's field index, field descriptor and picture. Every read runs under a
 * KeepBuffer, so the file's record and memo buffers are restored once the View and the row hook
 * are done with them; afterRead_ runs only after that. moreBefore_ and moreAfter_ record whether a
 * fetch in each direction may still find rows.
 */
#include "runtime/ui/BrowseModel.h"

#include <QColor>
#include <QIcon>
#include <cstring>
#include <optional>

#include "runtime/text/FixedString.h"
#include "runtime/text/Unaligned.h"
#include "runtime/ui/QtText.h"

namespace rt {

namespace {

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// Red sits in the low byte, then green, then blue, so 0x0000FF gives (255, 0, 0).
QColor colourOf(long bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// 'R' and 'D' right-align and 'C' centres. Any other letter, including zero, left-aligns.
Qt::Alignment alignmentOf(char a) {
  switch (a) {
    case 'R':
    case 'D':
      return Qt::AlignRight | Qt::AlignVCenter;
    case 'C':
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

// An unknown field type yields an empty string.
Value recordFieldValue(const FieldDesc& f, const char* record) {
  const char* p = record + f.offset;
  switch (f.type) {
    case FieldType::String:
      return std::string(clipView(p, f.size));
    case FieldType::Date:
      return DateValue{loadUnaligned<std::int32_t>(p)};
    case FieldType::Time:
      return TimeValue{loadUnaligned<std::int32_t>(p)};
    case FieldType::Byte:
      return static_cast<double>(loadUnaligned<std::uint8_t>(p));
    case FieldType::Short:
      return static_cast<double>(loadUnaligned<std::int16_t>(p));
    case FieldType::Long:
      return static_cast<double>(loadUnaligned<std::int32_t>(p));
    case FieldType::Real:
      return loadUnaligned<double>(p);
    case FieldType::Decimal:
      return loadUnaligned<Decimal>(p);
  }
  return std::string();
}

BrowseModel::BrowseModel(View& view, KeyedFile& file, QObject* parent)
    : QAbstractTableModel(parent), view_(view), file_(file), desc_(file.desc()) {}

namespace {

// Filters and the row hook judge rows in the record buffer; whoever reads the list (the
// window's thread, or the list itself while it scrolls) finds the buffer as it left it.
class KeepBuffer {
 public:
  explicit KeepBuffer(KeyedFile& f) : f_(f) {
    record_.assign(static_cast<const char*>(f.record()), f.desc().recordSize);
    // Memo buffers are saved only up to the smaller of the buffer count and the described memo
    // count, so the destructor restores exactly those.
    for (std::size_t m = 0; m < f.memoBuffers().size() && m < f.desc().memos.size(); ++m)
      memos_.emplace_back(f.memoBuffers()[m], f.desc().memos[m].size);
  }
  ~KeepBuffer() {
    // Everything the View or the hook loaded into the buffers during the read is undone here, when
    // the KeepBuffer leaves its scope.
    std::memcpy(f_.record(), record_.data(), record_.size());
    for (std::size_t m = 0; m < memos_.size(); ++m)
      std::memcpy(f_.memoBuffers()[m], memos_[m].data(), memos_[m].size());
  }
  KeepBuffer(const KeepBuffer&) = delete;
  KeepBuffer& operator=(const KeepBuffer&) = delete;

 private:
  KeyedFile& f_;
  std::string record_;
  std::vector<std::string> memos_;
};

}  // namespace

void BrowseModel::setFormat(const ColumnFormat& format) {
  const bool sameColumns = format.size() == format_.size();
  // A changed column count needs a model reset, since attached views cache it. With the same
  // count, only headers and cells are refreshed.
  if (!sameColumns) beginResetModel();
  format_ = format;
  pictures_.clear();
  // pictures_ is rebuilt in column order, so pictures_[c] always formats column c.
  for (const ColumnSpec& c : format_.columns()) pictures_.emplace_back(c.picture);
  if (!sameColumns) {
    endResetModel();
  } else {
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(format_.size()) - 1);
    // Skipped with no rows: index(rowCount() - 1, ...) would then be invalid.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

void BrowseModel::setFields(std::vector<int> fields) {
  fields_ = std::move(fields);
  // The row images stay as they are; only the record field each column reads changes.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

BrowseModel::Row BrowseModel::makeRow(RecordImage&& img) {
  Row r{std::move(img), {}};
  if (hook_) {
    // Icons are sized to the column count before the hook runs, so the hook can set one per
    // column. view_.load puts the row into the record buffer for the hook to read, which is why
    // callers hold a KeepBuffer.
    r.look.icons.resize(format_.size());
    view_.load(r.image);
    hook_(r.look);
  }
  return r;
}

void BrowseModel::finishRead() {
  if (afterRead_) afterRead_();
}

void BrowseModel::replace(std::vector<RecordImage> rows) {
  beginResetModel();
  rows_.clear();
  // rowsRead_ keeps counting across reads; nothing here resets it.
  rowsRead_ += rows.size();
  for (auto& img : rows) rows_.push_back(makeRow(std::move(img)));
  endResetModel();
}

void BrowseModel::clear() {
  beginResetModel();
  rows_.clear();
  moreBefore_ = moreAfter_ = false;
  endResetModel();
}

int BrowseModel::showFirst() {
  {
    KeepBuffer keep(file_);
    auto rows = view_.first(static_cast<std::size_t>(page_));
    moreBefore_ = false;
    // A full page suggests more rows may follow: with page_ 20, 20 rows keeps moreAfter_ true,
    // while 13 means the end was reached. The return value is the row to select, or -1 when empty.
    moreAfter_ = rows.size() == static_cast<std::size_t>(page_);
    replace(std::move(rows));
  }
  finishRead();
  return rows_.empty() ? -1 : 0;
}

int BrowseModel::showLast() {
  {
    KeepBuffer keep(file_);
    auto rows = view_.last(static_cast<std::size_t>(page_));
    moreAfter_ = false;
    moreBefore_ = rows.size() == static_cast<std::size_t>(page_);
    replace(std::move(rows));
  }
  finishRead();
  return rows_.empty() ? -1 : rowCount() - 1;
}

int BrowseModel::showAt(std::vector<SqlValue> anchor, std::int64_t rowid) {
  int target = -1;
  {
    KeepBuffer keep(file_);
    RecordImage from;
    from.rowid = rowid;
    from.order = std::move(anchor);
    auto rows = view_.after(from, static_cast<std::size_t>(page_));
    if (!rows.empty()) {
      const bool more = rows.size() == static_cast<std::size_t>(page_);
      // Some rows above the target, so it does not sit on the list's first line.
      const std::size_t above = static_cast<std::size_t>(page_ / 2);
      auto before = view_.before(rows.front(), above);
      moreBefore_ = before.size() == above;
      moreAfter_ = more;
      target = static_cast<int>(before.size());
      for (auto& r : rows) before.push_back(std::move(r));
      replace(std::move(before));
    }
  }
  // When nothing lies at or after the anchor, the list shows the end instead. This happens outside
  // the block, so the first KeepBuffer has already restored the buffer before showLast takes its
  // own.
  if (target < 0) return showLast();
  finishRead();
  return target;
}

int BrowseModel::fetchAfter() {
  if (!moreAfter_ || rows_.empty()) return 0;
  // Held in an optional so the buffer is restored by reset() before finishRead, while rows stays
  // alive for the returned count.
  std::optional<KeepBuffer> keep(std::in_place, file_);
  auto rows = view_.after(rows_.back().image, static_cast<std::size_t>(page_));
  moreAfter_ = rows.size() == static_cast<std::size_t>(page_);
  rowsRead_ += rows.size();
  if (!rows.empty()) {
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (auto& img : rows) rows_.push_back(makeRow(std::move(img)));
    endInsertRows();
    // Rows dropped from the top keep the list at kMaxRows.
    trimTop();
  }
  keep.reset();
  finishRead();
  return static_cast<int>(rows.size());
}

int BrowseModel::fetchBefore() {
  if (!moreBefore_ || rows_.empty()) return 0;
  std::optional<KeepBuffer> keep(std::in_place, file_);
  auto rows = view_.before(rows_.front().image, static_cast<std::size_t>(page_));
  moreBefore_ = rows.size() == static_cast<std::size_t>(page_);
  rowsRead_ += rows.size();
  const int n = static_cast<int>(rows.size());
  if (n > 0) {
    beginInsertRows({}, 0, n - 1);
    // Pushing the last row first and earlier rows after it leaves the new rows at the top in the
    // same order they came from the View.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      rows_.push_front(makeRow(std::move(*it)));
    endInsertRows();
    // The holder of topShift_ learns that n rows now sit above its old positions. trimTop reports
    // removals with a negative count.
    if (topShift_) topShift_(n);
    trimBottom();
  }
  keep.reset();
  finishRead();
  return n;
}

void BrowseModel::trimTop() {
  const int excess = rowCount() - kMaxRows;
  if (excess <= 0) return;
  beginRemoveRows({}, 0, excess - 1);
  rows_.erase(rows_.begin(), rows_.begin() + excess);
  endRemoveRows();
  // The dropped rows can be read again, so the list is marked as having more above.
  moreBefore_ = true;
  if (topShift_) topShift_(-excess);
}

void BrowseModel::trimBottom() {
  const int excess = rowCount() - kMaxRows;
  if (excess <= 0) return;
  // Removing rows at the bottom moves nothing above, so topShift_ is not called here.
  beginRemoveRows({}, rowCount() - excess, rowCount() - 1);
  rows_.erase(rows_.end() - excess, rows_.end());
  endRemoveRows();
  moreAfter_ = true;
}

const RecordImage* BrowseModel::row(int i) const {
  if (i < 0 || i >= rowCount()) return nullptr;
  return &rows_[static_cast<std::size_t>(i)].image;
}

int BrowseModel::rowOf(std::int64_t rowid) const {
  // This is a linear search over the rows held, comparing rowid only.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].image.rowid == rowid) return static_cast<int>(i);
  return -1;
}

int BrowseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(format_.size());
}

std::string BrowseModel::cellText(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
  const std::size_t c = static_cast<std::size_t>(column);
  // A column with no field, or a field index outside the descriptor, shows empty.
  if (c >= fields_.size() || fields_[c] < 0 || fields_[c] >= static_cast<int>(desc_.fields.size()))
    return {};
  const Value v = recordFieldValue(desc_.fields[static_cast<std::size_t>(fields_[c])],
                                   rows_[static_cast<std::size_t>(row)].image.record.data());
  // trimmed strips the leading and trailing spaces the picture's output may contain.
  return trimmed(pictures_[c].format(v));
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Row& r = rows_[static_cast<std::size_t>(index.row())];
  const std::size_t c = static_cast<std::size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return qtText(cellText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignmentOf(format_.column(c).align));
    case Qt::DecorationRole:
      // Icons come from the Qt resource system under ":/". An empty name shows no icon.
      if (c < r.look.icons.size() && !r.look.icons[c].empty())
        return QIcon(qtText(":/" + r.look.icons[c]));
      return {};
    case Qt::ForegroundRole:
      // A negative colour means none, leaving the view's default.
      return r.look.fontColor >= 0 ? QVariant(colourOf(r.look.fontColor)) : QVariant();
    case Qt::BackgroundRole:
      return r.look.fillColor >= 0 ? QVariant(colourOf(r.look.fillColor)) : QVariant();
    default:
      return {};
  }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ColumnSpec& c = format_.column(static_cast<std::size_t>(section));
  if (role == Qt::DisplayRole) return qtText(c.header);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(alignmentOf(c.headerAlign ? c.headerAlign : c.align));
  return {};
}

bool BrowseModel::canFetchMore(const QModelIndex& parent) const {
  // Qt's automatic fetching only grows the list downward; moreBefore_ is not consulted here.
  return !parent.isValid() && moreAfter_;
}

void BrowseModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) fetchAfter();
}

}  // namespace rt
