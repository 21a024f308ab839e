/*
 * Drives a list control over a View of a keyed file. ListBrowser owns the View and a BrowseModel
 * that pages rows in, and the model's after-read hook keeps the highlighted row loaded in the
 * file's record buffer. applyOrder puts a sort order's key, appended fields, range, filter and the
 * query onto the View. Every repositioning ends in show, which sets the view's current index,
 * notes the file generation, reloads the buffer, enables the buttons and reports a read error once
 * per opening. ListKeys turns keys and double clicks into posted events that come back through
 * TakeEvent, and Open must have run in an open window before any moving works.
 */
#include "runtime/ui/ListBrowser.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/data/Messages.h"
#include "runtime/proc/Threads.h"
#include "runtime/text/Dates.h"
#include "runtime/text/FixedString.h"
#include "runtime/text/Picture.h"
#include "runtime/ui/FormCall.h"
#include "runtime/ui/QtText.h"
#include "runtime/ui/Window.h"

namespace rt {

namespace {

// Codes of the alert events a list posts to its own thread: typed characters and moves.
constexpr int kTypedBase = 0x10000;
// Move codes sit above every typed code, so onKey tests kMoveBase first. A typed character is
// kTypedBase plus a code below 0x7F, so it never reaches kMoveBase.
constexpr int kMoveBase = 0x20000;
// Column widths of the format are dialog units; the list draws them at this scale.
constexpr int kPixelsPerUnit = 2;

// Passed to showAt in place of a rowid when the list is placed by its anchor alone, as Locate and
// ResetFromBuffer do.
constexpr std::int64_t kBeforeAll = std::numeric_limits<std::int64_t>::min();

// The widest text a cell of a fixed-shape picture shows; text pictures are cut by their
// column as designed.
int measurePictureNeed(const QFontMetrics& fm, const Picture& p) {
  // Number and pattern pictures are measured as that many zeros. A date is measured over a day of
  // every month and every weekday, since month and day names differ in width. A time is measured
  // at one sample value. Any other kind returns 0, so only the heading and the designed width
  // count.
  switch (p.kind()) {
    case Picture::Kind::Number:
    case Picture::Kind::Pattern:
      // Example: a picture of width 7 is measured as the text "0000000".
      return fm.horizontalAdvance(QString(p.width(), QChar('0')));
    case Picture::Kind::Date: {
      int widest = 0;
      for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)  // every weekday's name
          widest = std::max(
              widest,
              fm.horizontalAdvance(qtText(p.format(DateValue{dateFromYmd(2026, month, day)}))));
      return widest;
    }
    case Picture::Kind::Time:
      return fm.horizontalAdvance(qtText(p.format(TimeValue{timeFromHms(12, 59)})));
    default:
      return 0;
  }
}

// Measured once per font and picture: a date picture alone shapes 84 texts, and every list
// opening and layout switch asks again. Widgets live on the GUI thread only.
int pictureNeed(const QWidget* w, std::string_view picture) {
  // Static, so one cache is shared by every list for the life of the program.
  static QHash<QString, int> needs;
  const Picture p{std::string(picture)};
  // The newline separates font, picture and date pattern so that different combinations cannot run
  // together into the same key.
  QString key = w->font().key() + QChar('\n') + qtText(picture);
  // Date texts follow the short date pattern, so a changed pattern gives a new key and is measured
  // again.
  if (p.kind() == Picture::Kind::Date) key += QChar('\n') + qtText(shortDatePattern());
  const auto it = needs.constFind(key);
  if (it != needs.constEnd()) return *it;
  const int need = measurePictureNeed(w->fontMetrics(), p);
  needs.insert(key, need);
  return need;
}

// Designed widths were made for another font than the desktop's: a column is drawn at least
// as wide as its heading and its picture need. The layout keeps the designed width.
void applyWidths(QTableView* v, const ColumnFormat& f) {
  // Blocks the header's signals so the widths set here never reach the sectionResized handler in
  // Open, which would otherwise write them back into the format as designed widths.
  const QSignalBlocker quiet(v->horizontalHeader());
  // Room around the text in pixels: the style's focus frame margin plus one, on each side, and the
  // frame width once.
  const int margins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) +
                      v->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, v);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const int section = static_cast<int>(i);
    const int need = std::max(v->horizontalHeader()->sectionSizeHint(section),
                              pictureNeed(v, f.column(i).picture) + margins);
    // Example: a designed width of 40 units draws 80 pixels, but if the heading's hint or the
    // picture need plus margins is 95, the column is drawn at 95. The format still holds 40.
    v->setColumnWidth(section, std::max(f.column(i).width * kPixelsPerUnit, need));
  }
}

// One less than a rowid, passed to showAt when a kept row is to come back into view. kBeforeAll is
// returned as it is, because subtracting one from the minimum would overflow.
std::int64_t justBefore(std::int64_t rowid) {
  return rowid == kBeforeAll ? rowid : rowid - 1;
}

// Turns the list's keys into events of the window's thread, where the view is read.
class ListKeys : public QObject {
 public:
  // typedKeys tells whether the current order's locator takes typed text, and buttonOf maps a Qt
  // key to a button control, or 0 for none. The window and model are not owned by the filter.
  ListKeys(Window* w, int list, std::function<bool()> typedKeys, BrowseModel* model,
           std::function<int(int qtKey)> buttonOf)
      : w_(w),
        list_(list),
        typedKeys_(std::move(typedKeys)),
        model_(model),
        buttonOf_(std::move(buttonOf)) {}

  // Takes only what the view cannot handle on its own: double clicks, moves past the loaded rows,
  // Insert and Delete, and typed characters. Every other event goes on to the view.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) {
      // One accepted event per double click (the view would also report an activation).
      w_->post(EventKind::Accepted, list_);
      return true;
    }
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    auto* view = w_->listView(list_);
    // -1 when there is no view or no current index, which counts as being at the top for Up and
    // PageUp.
    const int row = view ? view->currentIndex().row() : -1;
    // With no rows, last is -1, so Down and PageDown at row -1 also count as being past the end.
    const int last = model_->rowCount() - 1;
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    int move = 0;
    switch (k->key()) {
      // Plain Home and End stay with the view (move 0). Only Ctrl+Home and Ctrl+End jump to the
      // file's ends.
      case Qt::Key_Home:
        move = ctrl ? toolbar::First : 0;
        break;
      case Qt::Key_End:
        move = ctrl ? toolbar::Last : 0;
        break;
      case Qt::Key_Up:
        // Up and PageUp are posted only at the first loaded row when there are more rows before
        // it. Anywhere else, the view moves within the rows it already holds.
        move = row <= 0 && model_->moreBefore() ? toolbar::PriorRecord : 0;
        break;
      case Qt::Key_PageUp:
        move = row <= 0 && model_->moreBefore() ? toolbar::PriorPage : 0;
        break;
      case Qt::Key_Down:
        move = row >= last && model_->moreAfter() ? toolbar::NextRecord : 0;
        break;
      case Qt::Key_PageDown:
        move = row >= last && model_->moreAfter() ? toolbar::NextPage : 0;
        break;
      default:
        break;
    }
    if (move) {
      // The move travels as kMoveBase plus the toolbar code, and onKey turns it back into an
      // accepted toolbar event.
      w_->post(EventKind::AlertKey, list_, kMoveBase + move);
      return true;
    }
    // Insert and Delete act as their buttons do, when those can act.
    if (const int b = k->modifiers() ? 0 : buttonOf_(k->key());
        b && w_->enabled(b) && !w_->hidden(b)) {
      // Posted as the button's own accepted event so that TakeEvent runs the same checks as a
      // click would. A disabled or hidden button lets the key fall through to the view.
      w_->post(EventKind::Accepted, b);
      return true;
    }
    const QString t = k->text();
    // Alt+letter is a button's mnemonic, never typing for the locator.
    const bool alt = k->modifiers() & Qt::AltModifier;
    // Only one printable ASCII character with neither Ctrl nor Alt is taken, and only when
    // typedKeys allows it. For example, 'a' is posted as kTypedBase + 0x61.
    if (!ctrl && !alt && t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() < 0x7F &&
        typedKeys_()) {
      w_->post(EventKind::AlertKey, list_, kTypedBase + t[0].unicode());
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  Window* w_;
  int list_;
  std::function<bool()> typedKeys_;
  BrowseModel* model_;
  std::function<int(int)> buttonOf_;
};

}  // namespace

std::function<std::vector<SqlValue>()> rangeFromBuffer(const FileDesc& desc, const void* record,
                                                       std::vector<int> fields) {
  // desc is captured by reference and record as a pointer, so each call reads the field values the
  // buffer holds at that moment. Both must outlive the returned function.
  return [&desc, record, fields = std::move(fields)] {
    std::vector<SqlValue> out;
    for (int f : fields) out.push_back(orderTermValue(desc, f, record));
    return out;
  };
}

// Splits on commas and trims spaces from each part. A leading '-' means descending, and '+' or no
// sign means ascending. Only names that fieldIndex finds (>= 0) are kept. Example: "a:x, -a:y"
// gives a:x ascending then a:y descending. A trailing comma ends the loop, because nothing is left
// of the text.
std::vector<OrderField> parseOrderText(const FileDesc& desc, std::string_view text) {
  std::vector<OrderField> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    OrderField f;
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) {
      f.descending = part.front() == '-';
      part.remove_prefix(1);
    }
    f.field = desc.fieldIndex(part);
    if (f.field >= 0) out.push_back(f);
  }
  return out;
}

// ---------------------------------------------------------------------------------------

ListBrowser::ListBrowser(BrowseController& window, KeyedFile& file, int listControl)
    : window_(window),
      file_(file),
      list_(listControl),
      view_(file),
      model_(std::make_unique<BrowseModel>(view_, file)) {
  // Every row read passes through FillRow, the virtual hook that derived lists override.
  model_->setRowHook([this](RowLook& look) { FillRow(look); });
  model_->setAfterRead([this] {
    // Reads run on the main fiber too (the list asking for more rows while it scrolls);
    // only the window's own thread keeps the highlighted row in its buffer.
    if (window_.window() && currentThread() == window_.window()->thread()) loadCurrent();
  });
  // Registers with the controller, which hands the list its events; the destructor detaches it
  // again.
  window_.attach(*this);
}

ListBrowser::~ListBrowser() {
  // Closes first, so a select-mode list hands the caller's record back and the view lets go of the
  // model before the model is destroyed.
  if (open_) Close();
  window_.detach(*this);
}

void ListBrowser::SetRangeFrom(SortOrder& o, const FileDesc& from, const void* record,
                               std::vector<int> fromFields) {
  o.range = rangeFromBuffer(from, record, fromFields);
  // Record order has no key components to fill, so primeRange stays unset and Ask skips
  // primeInsert.
  if (o.key < 0) return;
  // Captures the order by reference. Orders are held through unique_ptr, so the order's address
  // stays fixed as more are added, and fromFields is copied into the lambda.
  o.primeRange = [this, &o, &from, record, fromFields] {
    const FileDesc& to = file_.desc();
    auto* dst = static_cast<char*>(file_.record());
    const auto* src = static_cast<const char*>(record);
    const auto& comps = to.keys[static_cast<std::size_t>(o.key)].components;
    // Pairs the i-th source field with the key's i-th component, stopping at the shorter list.
    // Strings are padded or clipped to the target's size. Other fields are copied only when type
    // and size match; otherwise the target keeps the value primeInsert cleared it to.
    for (std::size_t i = 0; i < fromFields.size() && i < comps.size(); ++i) {
      const FieldDesc& s = from.fields[static_cast<std::size_t>(fromFields[i])];
      const FieldDesc& t = to.fields[static_cast<std::size_t>(comps[i])];
      if (s.type == FieldType::String && t.type == FieldType::String)
        assignPadded(dst + t.offset, t.size, clipView(src + s.offset, s.size));
      else if (s.type == t.type && s.size == t.size)
        std::memcpy(dst + t.offset, src + s.offset, t.size);
    }
  };
}

// Clears every field (spaces for strings, zero bytes otherwise) and every memo to spaces, then
// writes the range fields. The new record therefore starts inside the current range. Ask calls
// this only when the current order has primeRange.
void ListBrowser::primeInsert() {
  const FileDesc& d = file_.desc();
  auto* rec = static_cast<char*>(file_.record());
  for (const FieldDesc& f : d.fields)
    std::memset(rec + f.offset, f.type == FieldType::String ? ' ' : 0, f.size);
  // Covers only as many memos as both the description and the file's buffers have.
  for (std::size_t m = 0; m < d.memos.size() && m < file_.memoBuffers().size(); ++m)
    std::memset(file_.memoBuffers()[m], ' ', d.memos[m].size);
  orders_[current_]->primeRange();
  setInsertPrimed(true);
}

bool ListBrowser::SetFormat(std::string_view format) {
  auto f = ColumnFormat::parse(format);
  if (!f) return false;
  // The model takes the format even while the list is closed; Open applies the widths later.
  model_->setFormat(*f);
  if (open_) {
    if (auto* v = qobject_cast<QTableView*>(window_.window()->listView(list_))) {
      // Widths are applied again so that new columns are at least as wide as their heading and
      // picture. The layout is then redone at once, rather than on the view's timer.
      applyWidths(v, *f);
      v->doItemsLayout();
    }
  }
  return true;
}

void ListBrowser::AddField(std::string_view name) {
  AddField(file_.desc().fieldIndex(name));
}

void ListBrowser::AddField(int field) {
  // The whole field list is handed to the model on each addition, and columns follow the order of
  // the calls.
  fields_.push_back(field);
  model_->setFields(fields_);
}

SortOrder& ListBrowser::AddSortOrder(std::string_view keyName, std::string_view appendedOrder,
                                     int tab) {
  auto o = std::make_unique<SortOrder>();
  // An empty key name gives record order (-1).
  o->key = keyName.empty() ? -1 : file_.desc().keyIndex(keyName);
  o->extra = parseOrderText(file_.desc(), appendedOrder);
  o->tab = tab;
  // Held through unique_ptr so that the returned reference stays valid as more orders are added.
  orders_.push_back(std::move(o));
  return *orders_.back();
}

// The first order whose tab is the current tab of its sheet wins. An order with tab 0, or whose
// tab is not on the window, never matches. With no window or no match, current_ is returned
// unchanged.
std::size_t ListBrowser::ChooseSortOrder() {
  Window* w = window_.window();
  if (!w) return current_;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const int tab = orders_[i]->tab;
    if (tab != 0 && w->has(tab) && w->currentTabControl(w->parentOf(tab)) == tab) return i;
  }
  return current_;
}

void ListBrowser::applyOrder(const SortOrder& o) {
  if (o.key >= 0)
    view_.setKeyOrder(o.key, o.extra);
  else
    view_.setRecordOrder();
  // The range is evaluated here, so a range taken from another buffer reflects that buffer as it
  // is now. setRange is called only when there are values.
  range_ = o.range ? o.range() : std::vector<SqlValue>{};
  if (!range_.empty()) view_.setRange(range_);
  view_.setTextConditions(query_ ? queryConditions_ : std::vector<View::TextCondition>{});
  // With no query, the order's own filter is used. With a query and no filter of its own, the
  // query alone is used. With both, they are combined with &&, so the query is tested only on rows
  // the order's filter accepts.
  if (!query_)
    view_.setFilter(o.filter);
  else if (!o.filter)
    view_.setFilter(query_);
  else
    view_.setFilter([own = o.filter, query = query_] { return own() && query(); });
}

void ListBrowser::SetQuery(View::Filter query, std::vector<View::TextCondition> conditions) {
  query_ = std::move(query);
  queryConditions_ = std::move(conditions);
  // Adds a record-order entry when there is none, so applyOrder always has an order. An open list
  // then restarts at its first row.
  if (orders_.empty()) AddSortOrder();
  applyOrder(*orders_.at(current_));
  if (open_) show(model_->showFirst());
}

void ListBrowser::SelectSortOrder(std::size_t order) {
  if (orders_.empty()) AddSortOrder();
  // An index out of range falls back to the first order.
  if (order >= orders_.size()) order = 0;
  const bool sameOrder = order == current_;
  // The old range is kept to tell whether the rows now in view still belong to the list after the
  // change.
  const auto oldRange = range_;
  current_ = order;
  applyOrder(*orders_[order]);
  if (!open_) return;
  const RecordImage* row = current();
  // With the same order and range, the highlighted record comes back into view at its place;
  // otherwise the list starts from its first row. The row is copied before the model moves, since
  // current() points into the model's rows.
  if (row && sameOrder && oldRange == range_) {
    const RecordImage keep = *row;
    show(model_->showAt(view_.anchorOf(keep.record.data()), justBefore(keep.rowid)));
  } else {
    show(model_->showFirst());
  }
}

bool ListBrowser::editable() const {
  // Insert, Change and Delete need an open file that is not read-only and an update procedure to
  // run.
  return file_.isOpen() && !file_.isReadOnly() && buttons_.updateProcedure != 0;
}

void ListBrowser::UpdateButtons() {
  Window* w = window_.window();
  if (!w) return;
  const bool has = current() != nullptr;
  // Insert needs only an editable file, Change and Delete also need a highlighted row, Select
  // needs a row alone, and Print needs a print procedure and a row. Controls that are 0 or absent
  // from the window are skipped.
  const struct {
    int control;
    bool on;
  } states[] = {
      {buttons_.insert, editable()},
      {buttons_.change, has && editable()},
      {buttons_.remove, has && editable()},
      {buttons_.select, has},
      {buttons_.print, buttons_.printProcedure != 0 && has},
  };
  for (const auto& s : states)
    if (s.control && w->has(s.control)) w->setEnabled(s.control, s.on);
}

// Select positions the file on the row and closes the window with RequestCompleted. Clearing
// keepingCallers_ makes Close leave the chosen record in the buffer instead of restoring the
// caller's. Every other request needs an update procedure.
int ListBrowser::Ask(Request request) {
  const RecordImage* row = current();
  // Only Insert can run with no row highlighted.
  if (request != Request::Insert && !row) return RequestCancelled;
  if (request == Request::Select) {
    if (!file_.getPosition(row->rowid)) return RequestCancelled;
    keepingCallers_ = false;
    window_.CloseWithResponse(RequestCompleted);
    return RequestCompleted;
  }
  if (buttons_.updateProcedure == 0) return RequestCancelled;
  RecordImage before;
  if (row) {
    before = *row;
    // The form works on the file's current record: make it this row, fresh from disk.
    if (request != Request::Insert && !file_.getPosition(row->rowid)) {
      // The row could not be read from disk, so the rows are read again and the request is
      // dropped.
      Refresh();
      return RequestCancelled;
    }
    // A deletion is of the record the user saw: one changed since is not deleted unseen.
    if (request == Request::Delete) file_.holdRecord(before);
  }
  if (request == Request::Insert && current_ < orders_.size() && orders_[current_]->primeRange)
    primeInsert();
  const int response = window_.RunChild(buttons_.updateProcedure, request);
  setInsertPrimed(false);
  // After a completed insert or change, the record in the buffer is shown. After a completed
  // delete, the list resumes at the deleted row's place, using its anchor and the rowid before it.
  // A cancelled request re-reads the rows in view.
  if (response == RequestCompleted && request != Request::Delete) {
    ResetFromBuffer();
  } else if (response == RequestCompleted) {
    show(model_->showAt(view_.anchorOf(before.record.data()), justBefore(before.rowid)));
  } else {
    Refresh();
  }
  // The window refreshes its items after every request, whatever the response.
  window_.RefreshItems();
  return response;
}

// Needs an open window whose list control is a QTableView; otherwise nothing is built and open_
// stays false.
void ListBrowser::Open() {
  Window* w = window_.window();
  if (!w) return;
  auto* v = qobject_cast<QTableView*>(w->listView(list_));
  if (!v) return;
  open_ = true;
  // A file found damaged at its opening was told of then.
  readErrorReported_ = file_.damaged();
  if (orders_.empty()) AddSortOrder();
  // A window asked to select puts the list into select mode, and Close never clears selectMode_.
  if (window_.request() == Request::Select) selectMode_ = true;
  if (selectMode_ && !keepingCallers_) {
    // The highlight moves rows through the buffer; closed without a choice, the caller
    // gets its own record back.
    callers_ = file_.bufferImage();
    keepingCallers_ = true;
  }
  // A stretched last column would rewrite the layout's last width at every opening. Before
  // the model: a stretching header lays its new columns out again on a timer, after the
  // rows' first paint.
  v->horizontalHeader()->setStretchLastSection(false);
  v->setModel(model_.get());
  v->horizontalHeader()->show();
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  const ColumnFormat& f = model_->format();
  // Told of each width the view would repaint the column on a timer, after its first
  // paint; the rows are laid out once they are in.
  applyWidths(v, f);
  // User resizes are written back into the format in dialog units, rounded to the nearest unit: 83
  // pixels gives (83+1)/2 = 42. Unchanged widths and sections beyond the format are ignored.
  QObject::connect(v->horizontalHeader(), &QHeaderView::sectionResized, model_.get(),
                   [this](int section, int, int size) {
                     ColumnFormat f = model_->format();
                     if (section < 0 || static_cast<std::size_t>(section) >= f.size()) return;
                     const int width = (size + kPixelsPerUnit / 2) / kPixelsPerUnit;
                     if (f.column(static_cast<std::size_t>(section)).width == width) return;
                     f.setWidth(static_cast<std::size_t>(section), width);
                     model_->setFormat(f);
                   });
  QScrollBar* bar = v->verticalScrollBar();
  // With per-item scrolling, the scroll value counts rows. When the model adds rows above, it
  // moves the bar by their count so the visible rows stay where they are. Close removes this hook.
  model_->setTopShift([bar](int n) { bar->setValue(bar->value() + n); });
  QObject::connect(bar, &QScrollBar::valueChanged, model_.get(), [this, bar](int value) {
    // Reaching the very top of the scroll bar fetches earlier rows, when there are more.
    if (value == bar->minimum() && model_->moreBefore()) model_->fetchBefore();
  });
  keys_ = std::make_unique<ListKeys>(
      w, list_,
      [this] {
        return current_ < orders_.size() && orders_[current_]->locator &&
               orders_[current_]->locator->typed('A');
      },
      model_.get(),
      [this](int qtKey) {
        return qtKey == Qt::Key_Insert   ? buttons_.insert
               : qtKey == Qt::Key_Delete ? buttons_.remove
                                         : 0;
      });
  // Installed on the view for key presses and on its viewport for mouse double clicks.
  v->installEventFilter(keys_.get());
  v->viewport()->installEventFilter(keys_.get());
  // Sets current_ past the end so that SelectSortOrder sees a different order and starts from the
  // first row.
  current_ = orders_.size();  // forces the first order to be applied afresh
  // ChooseSortOrder returns current_, which is now out of range, when no tab matches, so order 0
  // is the fallback.
  SelectSortOrder(ChooseSortOrder() < orders_.size() ? ChooseSortOrder() : 0);
  // Laid out before its first paint rather than on the view's timer after it.
  if (v->isVisible()) v->doItemsLayout();
}

bool ListBrowser::inView() const {
  Window* w = window_.window();
  // A list on a tab that has not shown yet is not made yet either.
  if (w && w->has(list_) && !w->built(list_)) return false;
  QAbstractItemView* v = w ? w->listView(list_) : nullptr;
  // With no window or no view yet, the list counts as in view.
  if (!v) return true;
  // Only the pages of sheets count: a list hidden on its own is still filled.
  for (QWidget* p = v; p && !p->isWindow(); p = p->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
        stack && stack->currentWidget() != p)
      return false;
  return true;
}

// Restores the caller's record unless Ask(Select) cleared keepingCallers_, and drops the key
// filter and the scroll hook. The view lets go of the model only if the list is built and still
// shows this model.
void ListBrowser::Close() {
  if (keepingCallers_) file_.loadBuffer(callers_);
  keepingCallers_ = false;
  open_ = false;
  keys_.reset();
  model_->setTopShift(nullptr);
  Window* w = window_.window();
  QAbstractItemView* v = w && w->built(list_) ? w->listView(list_) : nullptr;
  if (v && v->model() == model_.get()) v->setModel(nullptr);
}

// Returns -1 when the list is not built, shows another model, or has no current row within the
// model's rows.
int ListBrowser::currentRow() const {
  Window* w = window_.window();
  QAbstractItemView* v = w && w->built(list_) ? w->listView(list_) : nullptr;
  if (!v || v->model() != model_.get()) return -1;
  const int r = v->currentIndex().row();
  return r >= 0 && r < model_->rowCount() ? r : -1;
}

const RecordImage* ListBrowser::current() const {
  return model_->row(currentRow());
}

void ListBrowser::loadCurrent() {
  if (const RecordImage* r = current()) view_.load(*r);
}

// A row outside the model leaves the view's index as it is. The generation, buffer, buttons and
// error report are still updated.
void ListBrowser::show(int row) {
  Window* w = window_.window();
  QAbstractItemView* v = w ? w->listView(list_) : nullptr;
  if (v && row >= 0 && row < model_->rowCount()) {
    const QModelIndex i = model_->index(row, 0);
    v->setCurrentIndex(i);
    v->scrollTo(i);
  }
  // Remembers the file's generation, so RefreshIfChanged reads the rows again only after a later
  // write.
  seen_ = file_.generation();
  loadCurrent();
  UpdateButtons();
  reportReadError();
}

void ListBrowser::reportReadError() {
  const ErrorState e = view_.takeReadError();
  // A damaged page fails every read that crosses it: one message per opening is enough.
  if (e.code == ErrorCode::NoError || readErrorReported_) return;
  readErrorReported_ = true;
  const FileDesc& d = file_.desc();
  // The message names the file by its label, or by its disk name when it has no label.
  reportFileFailure(d.label.empty() ? d.diskName : d.label, e);
}

void ListBrowser::RefreshIfChanged() {
  if (open_ && file_.generation() != seen_) Refresh();
}

void ListBrowser::Top() {
  show(model_->showFirst());
}

void ListBrowser::Bottom() {
  show(model_->showLast());
}

void ListBrowser::Up() {
  backward(1);
}

void ListBrowser::Down() {
  forward(1);
}

void ListBrowser::PageUp() {
  backward(model_->pageSize());
}

void ListBrowser::PageDown() {
  forward(model_->pageSize());
}

// Fetches earlier rows until the target lies inside the model, moving the target down by the rows
// added above it. Example: at row 1, PageUp by 10 gives -9, and a fetch of 20 rows makes it 11. If
// a fetch adds nothing, the target is clamped to 0.
void ListBrowser::backward(int by) {
  const int r = currentRow();
  if (r < 0) return;
  int target = r - by;
  while (target < 0 && model_->moreBefore()) {
    const int added = model_->fetchBefore();
    if (added == 0) break;
    target += added;
  }
  show(std::max(target, 0));
}

// Follows the highlighted rowid because fetching later rows can drop rows at the top, and the
// target moves up by as far as that row moved. Example: at row 18, Down by 5 gives 23; if a fetch
// moves the row to 8, the target becomes 13.
void ListBrowser::forward(int by) {
  const RecordImage* row = current();
  if (!row) return;
  const std::int64_t rowid = row->rowid;
  int target = currentRow() + by;
  while (target >= model_->rowCount() && model_->moreAfter()) {
    const int was = model_->rowOf(rowid);
    if (model_->fetchAfter() == 0) break;
    target -= was - model_->rowOf(rowid);  // rows dropped at the top
  }
  show(std::min(target, model_->rowCount() - 1));
}

// Only keyed orders can be located. The field is the locator's own, or else the key's first
// component. The list then starts at the anchor that seekAnchor finds.
void ListBrowser::Locate(const Value& typed) {
  if (current_ >= orders_.size()) return;
  SortOrder& o = *orders_[current_];
  if (o.key < 0) return;
  const int field = o.locator
                        ? o.locator->field()
                        : file_.desc().keys[static_cast<std::size_t>(o.key)].components.front();
  if (o.locator) o.locator->setText(textOf(typed));
  show(model_->showAt(view_.seekAnchor(field, typed), kBeforeAll));
}

void ListBrowser::ResetFromBuffer() {
  const std::int64_t pos = file_.position();
  // Works like justBefore on the file position, but a position of 0 or below is taken as
  // kBeforeAll.
  show(model_->showAt(view_.anchorOf(file_.record()), pos > 0 ? pos - 1 : kBeforeAll));
}

// With no highlighted row, the list starts over. Otherwise a copy of the row is kept and the rows
// are read again at its order value.
void ListBrowser::Refresh() {
  const RecordImage* row = current();
  if (!row) return show(model_->showFirst());
  const RecordImage keep = *row;
  show(model_->showAt(keep.order, justBefore(keep.rowid)));
}

// Decodes the keys that ListKeys posts. Moves become accepted toolbar events through TakeEvent. A
// typed character goes to the locator, and any text the locator returns is located.
void ListBrowser::onKey(int key) {
  if (key >= kMoveBase) {
    bool handled = false;
    TakeEvent(Event{EventKind::Accepted, key - kMoveBase, 0, 0}, handled);
    return;
  }
  if (key < kTypedBase || current_ >= orders_.size() || !orders_[current_]->locator) return;
  if (auto text = orders_[current_]->locator->typed(static_cast<char>(key - kTypedBase)))
    Locate(*text);
}

// Checks the list's own events first, then accepted events for the locator control, toolbar moves,
// request buttons, Print and Locate, and finally tab changes on a sheet. handled is false for
// anything else, and for tab changes.
Flow ListBrowser::TakeEvent(const Event& ev, bool& handled) {
  handled = true;
  Window* w = window_.window();
  if (ev.control == list_) {
    switch (ev.kind) {
      case EventKind::NewSelection:
        loadCurrent();
        UpdateButtons();
        return Flow::Continue;
      case EventKind::Accepted:
        if (selectMode_)
          Ask(Request::Select);
        else if (buttons_.change && w && w->enabled(buttons_.change))
          Ask(Request::Change);
        return Flow::Cycle;
      case EventKind::AlertKey:
        // Keys below kTypedBase are not the list's own. break leaves the switch, and the code
        // below leaves them unhandled.
        if (ev.key < kTypedBase) break;  // the window's own alert keys (F9, ...)
        onKey(ev.key);
        return Flow::Cycle;
      default:
        handled = false;
        return Flow::Continue;
    }
  }
  if (ev.kind == EventKind::Accepted) {
    const bool locatorControl = current_ < orders_.size() && orders_[current_]->locator &&
                                orders_[current_]->locator->control() == ev.control;
    if (locatorControl && w) {
      Locate(w->value(ev.control));
      return Flow::Cycle;
    }
    using Move = void (ListBrowser::*)();
    // Maps each toolbar move code to its moving method through a member pointer.
    static constexpr struct {
      int code;
      Move move;
    } moves[] = {
        {toolbar::First, &ListBrowser::Top},         {toolbar::PriorPage, &ListBrowser::PageUp},
        {toolbar::PriorRecord, &ListBrowser::Up},    {toolbar::NextRecord, &ListBrowser::Down},
        {toolbar::NextPage, &ListBrowser::PageDown}, {toolbar::Last, &ListBrowser::Bottom},
    };
    for (const auto& m : moves)
      if (ev.control == m.code) {
        (this->*m.move)();
        return Flow::Cycle;
      }
    // Each request has the browse's own button and the toolbar's button. Entries whose button is 0
    // are skipped.
    const struct {
      int control;
      Request request;
    } asks[] = {
        {buttons_.insert, Request::Insert}, {toolbar::Insert, Request::Insert},
        {buttons_.change, Request::Change}, {toolbar::Change, Request::Change},
        {buttons_.remove, Request::Delete}, {toolbar::Delete, Request::Delete},
        {buttons_.select, Request::Select}, {toolbar::Select, Request::Select},
    };
    for (const auto& a : asks) {
      if (a.control == 0 || a.control != ev.control) continue;
      // Toolbar codes start at toolbar::First, so they count as no button and skip the enabled
      // check. Insert, Change and Delete from the toolbar still need an editable file.
      const int button = a.control >= toolbar::First ? 0 : a.control;
      if (button == 0 && a.request != Request::Select && !editable()) return Flow::Cycle;
      if (button == 0 || !w || w->enabled(button)) Ask(a.request);
      return Flow::Cycle;
    }
    if (buttons_.print && ev.control == buttons_.print) {
      window_.RunChild(buttons_.printProcedure, Request::None);
      return Flow::Cycle;
    }
    // The toolbar's Locate moves focus to the current order's locator control, when it has one.
    if (ev.control == toolbar::Locate && w && current_ < orders_.size() &&
        orders_[current_]->locator && orders_[current_]->locator->control()) {
      w->selectControl(orders_[current_]->locator->control());
      return Flow::Cycle;
    }
  }
  // A tab change on a sheet can pick another sort order.
  if (ev.kind == EventKind::NewSelection && w && w->controlKind(ev.control) == ControlKind::Sheet) {
    const std::size_t chosen = ChooseSortOrder();
    if (chosen != current_) SelectSortOrder(chosen);
    handled = false;  // the window may colour its tabs too
    return Flow::Continue;
  }
  handled = false;
  return Flow::Continue;
}

}  // namespace rt
