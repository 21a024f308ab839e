/*
 * Reads a report's records into pages and then lays out, draws or writes those pages to PDF.
 * Document resolves every band's controls once (compiled conditions, field bindings, pictures,
 * fonts). read then walks the report view in slices, decides which detail bands each record prints
 * and where pages break, and keeps only record ids and band indexes. layoutPage reloads those
 * records by id to give each control its place and text, drawPage paints that layout in
 * thousandths of an inch, and writePdf does the same for the chosen pages; both reading and layout
 * restore the file's buffers through BufferKeeper.
 */
#include "runtime/ui/Report.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "runtime/data/FileRelations.h"
#include "runtime/expr/Expression.h"
#include "runtime/text/Dates.h"
#include "runtime/text/FixedString.h"
#include "runtime/text/Picture.h"
#include "runtime/ui/FilterConditions.h"
#include "runtime/ui/Jpeg.h"
#include "runtime/ui/ListBrowser.h"
#include "runtime/ui/QtText.h"
#include "runtime/ui/ReportRead.h"

namespace rt {

namespace {

constexpr std::size_t kSlice = 256;  // records read between two progress steps
// A point is 1/72 inch, so 12 points are 12 * 1000 / 72 = 166.7 thousandths, which qtFont rounds
// to 167 pixels.
constexpr double kPointsToThousandths = 1000.0 / 72.0;

// Every naming or compile error in a report is thrown as a logic_error reading "procedure: what
// name".
[[noreturn]] void bad(std::string_view procedure, std::string_view what, std::string_view name) {
  throw std::logic_error(std::string(procedure) + ": " + std::string(what) + " " +
                         std::string(name));
}

// The part before the first ':' names the file, so "ORD:DATE" looks up "ORD"; a name without ':'
// is used whole.
TableFile fileOf(const TableContext& c, std::string_view procedure, std::string_view name) {
  const TableFile f = c.file(name.substr(0, name.find(':')));
  if (!f.desc) bad(procedure, "no file for field", name);
  return f;
}

int fieldOf(std::string_view procedure, const FileDesc& desc, std::string_view name) {
  // The whole name, prefix included, is what the field index is searched for.
  const int i = desc.fieldIndex(name);
  if (i < 0) bad(procedure, "no such field", name);
  return i;
}

using Condition = std::shared_ptr<Compiled<Expression>>;

// Empty text means no condition and yields null, which callers test before use; compile errors
// throw with the compiler's message. Shared so that copies, such as the filter lambda in
// makeReportView, use one compiled expression.
Condition condition(const TableContext& c, std::string_view procedure, const std::string& text) {
  if (text.empty()) return nullptr;
  auto e = std::make_shared<Compiled<Expression>>(compile(text, c.names()));
  if (!e->ok()) bad(procedure, "expression " + e->error().message + ":", text);
  return e;
}

// The low byte is red, then green, then blue: 0x0000FF gives red and 0xFF0000 gives blue.
QColor qtColor(long bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

QFont qtFont(const ReportFont& f) {
  QFont font;
  if (const QString fam = fontFamily(f.name); !fam.isEmpty()) font.setFamily(fam);
  // The weight comes from the style's weight bits, except that this family name forces the
  // heaviest weight.
  if (clipView(f.name.data(), f.name.size()) == "Arial Black")
    font.setWeight(QFont::Black);
  else
    font.setWeight(static_cast<QFont::Weight>(f.style & fontstyle::WeightMask));
  font.setItalic(f.style & fontstyle::Italic);
  font.setUnderline(f.style & fontstyle::Underline);
  font.setStrikeOut(f.style & fontstyle::Strikeout);
  // The painter draws in thousandths of an inch, so the size is given in those units.
  font.setPixelSize(std::max(1, static_cast<int>(f.points * kPointsToThousandths + 0.5)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// A control with its names resolved.
struct Control {
  const ReportControl* desc;
  // Left unbound when the control names no field.
  Binding binding;
  // Null when the control has no expression; shown() prefers it to the binding.
  Condition expression;
  Picture picture;
  QFont font;
  // Stays black unless the control's or band's font sets a colour.
  QColor color;
};

struct Band {
  const ReportBand* desc;
  std::vector<Control> controls;
  // Only detail bands get a condition; a null condition prints the band for every record.
  Condition when;
};

// A detail band placed on a page: the record it prints and which band.
struct Placed {
  // The record is reloaded by this id at layout time, so it prints the values it holds then.
  std::int64_t rowid;
  std::int32_t band;  // index into the detail bands
};

// Saves the record buffer, memos and file position that drawing a page loads rows into, so a
// page drawn on any thread leaves that thread's buffers as they were.
class BufferKeeper {
 public:
  // Copies the record bytes and, for each memo, its buffer or an empty placeholder when the file
  // has none, so the memo indexes match the file's.
  explicit BufferKeeper(KeyedFile& file)
      : file_(file),
        record_(static_cast<const char*>(file.record()),
                static_cast<const char*>(file.record()) + file.desc().recordSize),
        cursor_(file.cursorState()) {
    for (std::size_t m = 0; m < file.memoBuffers().size(); ++m)
      if (char* b = file.memoBuffers()[m])
        memos_.emplace_back(b, b + file.desc().memos[m].size);
      else
        memos_.emplace_back();
  }
  // Writes everything back on scope exit, including when reading stops early or throws; a memo
  // buffer that is null by then is skipped.
  ~BufferKeeper() {
    std::memcpy(file_.record(), record_.data(), record_.size());
    for (std::size_t m = 0; m < memos_.size(); ++m)
      if (char* b = file_.memoBuffers()[m]) std::memcpy(b, memos_[m].data(), memos_[m].size());
    file_.setCursorState(cursor_);
  }
  // Not copyable, because two keepers would each write the same state back.
  BufferKeeper(const BufferKeeper&) = delete;
  BufferKeeper& operator=(const BufferKeeper&) = delete;

 private:
  KeyedFile& file_;
  std::vector<char> record_;
  std::vector<std::vector<char>> memos_;
  KeyedFile::CursorState cursor_;
};

class Document final : public ReportDocument {
 public:
  explicit Document(const ReportTable& table);

  const ReportTable& table() const override { return table_; }
  int pageCount() const override { return static_cast<int>(pageStarts_.size()); }
  std::vector<DrawnControl> layoutPage(int page) const override;
  void drawPage(int page, QPainter& painter) const override;
  bool writePdf(const std::string& path, const std::vector<int>& pages, std::string* why,
                const PdfStep& step) const override;

  bool read(const std::function<bool(int)>& step);

 private:
  Band resolve(const ReportBand& b) const;
  void place(std::vector<DrawnControl>& out, const Band& band, int x, int y, int page) const;
  std::string shown(const Control& c, int page) const;
  void paint(QPainter& p, const DrawnControl& d, const Control& c) const;
  const Control& controlOf(const DrawnControl& d) const;

  const ReportTable& table_;
  std::string procedure_;
  std::vector<Band> headers_, details_, footers_;
  std::string today_;
  std::vector<Placed> placed_;           // every detail band of every page, in order
  std::vector<std::size_t> pageStarts_;  // the first of placed_ on each page
  // Points into the band vectors, so those vectors must not change once the constructor has filled
  // the map.
  std::unordered_map<const ReportControl*, const Control*> controls_;
  mutable std::unique_ptr<View> view_;
};

// Throws at once when the table lacks a context or a file, or when any name, expression or picture
// in it cannot be resolved.
Document::Document(const ReportTable& t) : table_(t), procedure_(t.procedure) {
  if (!t.context) bad(procedure_, "no context for report", t.title);
  if (!t.view.file) bad(procedure_, "no file for report", t.title);
  view_ = makeReportView(*t.context, procedure_, t.view);
  for (const ReportBand& b : t.bands) {
    // Bands that are neither page headers nor details go to the footers.
    auto& into = b.kind == BandKind::PageHeader ? headers_
                 : b.kind == BandKind::Detail   ? details_
                                                : footers_;
    into.push_back(resolve(b));
  }
  // The map is filled only after every band has been pushed, because pushing can move the Controls
  // it points to.
  for (const auto* group : {&headers_, &details_, &footers_})
    for (const Band& b : *group)
      for (const Control& c : b.controls) controls_[c.desc] = &c;
}

Band Document::resolve(const ReportBand& b) const {
  Band band{&b,
            {},
            b.kind == BandKind::Detail ? condition(*table_.context, procedure_, b.when) : nullptr};
  // The font falls back from the control to the band to the table's font, and the colour comes
  // from the same font.
  const ReportFont& bandFont = b.font ? *b.font : table_.font;
  for (const ReportControl& c : b.controls) {
    Control r{&c,
              {},
              condition(*table_.context, procedure_, c.expression),
              Picture(c.picture),
              qtFont(c.font ? *c.font : bandFont),
              Qt::black};
    const long colour = c.font ? c.font->color : bandFont.color;
    // kColorNone keeps the colour black.
    if (colour != kColorNone) r.color = qtColor(colour);
    if (!c.field.empty()) {
      const TableFile f = fileOf(*table_.context, procedure_, c.field);
      // A binding failure is rethrown with this report's procedure and field name.
      try {
        r.binding = FieldBinding(f, c.field);
      } catch (const std::logic_error&) {
        bad(procedure_, "no such field", c.field);
      }
    }
    // An empty picture is allowed; a non-empty one must parse.
    if (!c.picture.empty() && !r.picture.valid()) bad(procedure_, "not a picture", c.picture);
    band.controls.push_back(std::move(r));
  }
  return band;
}

bool Document::read(const std::function<bool(int)>& step) {
  // Everything is reset, so a document can be read again; one page starting at 0 always exists, so
  // a view with no records still has a page of headers and footers.
  today_.clear();
  placed_.clear();
  pageStarts_.assign(1, 0);
  KeyedFile& file = view_->file();
  BufferKeeper keep(file);
  const ProgressMeasure measure(*table_.context, procedure_, table_.view);
  const int room = table_.page.bodyHeight;
  int used = 0;
  long count = 0;
  auto rows = view_->first(kSlice);
  while (!rows.empty()) {
    for (const RecordImage& row : rows) {
      view_->load(row);
      for (std::size_t i = 0; i < details_.size(); ++i) {
        const Band& d = details_[i];
        // Each record prints every detail band whose condition holds, in band order, and may print
        // none.
        if (d.when && !(**d.when).test()) continue;
        const int h = d.desc->height;
        // A band taller than the body still gets a page of its own rather than none.
        if (used > 0 && used + h > room) {
          // Worked: with a body of 9000, 8000 already used and a band of 1500, the total of 9500
          // overflows, so a new page starts with this band.
          pageStarts_.push_back(placed_.size());
          used = 0;
        }
        placed_.push_back({row.rowid, static_cast<std::int32_t>(i)});
        used += h;
      }
      // Counts records, not bands, for the progress measure.
      ++count;
    }
    // Progress is reported once per slice; a false return from step stops reading, and read
    // returns false.
    if (step && !step(measure.percent(count))) return false;
    // The next slice starts after the last record of this one.
    rows = view_->after(rows.back(), kSlice);
  }
  // A failed read ends the report with the pages read so far; the file manager has told.
  view_->takeReadError();
  // The date is fixed here, so every page laid out later shows the day of reading; a later
  // date-stamp control overwrites an earlier one.
  for (const auto* group : {&headers_, &footers_})
    for (const Band& b : *group)
      for (const Control& c : b.controls)
        if (c.desc->kind == ReportControlKind::DateStamp)
          today_ = c.picture.format(DateValue{TODAY()});
  return true;
}

// Page numbers and dates come from the page and the reading, text from the control itself, and
// boxes and lines have no text. Every other kind takes its value from the expression, else from
// the bound field, else from the control's own text.
std::string Document::shown(const Control& c, int page) const {
  const ReportControl& d = *c.desc;
  switch (d.kind) {
    case ReportControlKind::PageNumber:
      return c.picture.format(Value(static_cast<double>(page)));
    case ReportControlKind::DateStamp:
      // When read fixed no date (there is none in headers or footers, or no read yet), today's
      // date is formatted on each call.
      return today_.empty() ? c.picture.format(DateValue{TODAY()}) : today_;
    case ReportControlKind::Text:
      return d.text;
    case ReportControlKind::Box:
    case ReportControlKind::Line:
      return {};
    default:
      break;
  }
  Value v;
  if (c.expression) {
    const Expression& e = **c.expression;
    v = e.isText() ? Value(std::string(e.text())) : Value(e.number());
  } else if (c.binding.bound()) {
    v = c.binding.get();
  } else {
    v = d.text;
  }
  // Check text is "[X]" or "[ ]", followed by a space and the label when there is one; paint
  // relies on that three-letter prefix and on the label starting at the fifth character.
  if (d.kind == ReportControlKind::Check) {
    const std::string t = textOf(v);
    // The check is on only when the clipped value equals trueValue exactly.
    const bool on = clipView(t.data(), t.size()) == d.trueValue;
    return (on ? "[X]" : "[ ]") + (d.text.empty() ? "" : " " + d.text);
  }
  // Only String controls use the picture; the others print the value's text through clipView.
  if (d.kind == ReportControlKind::String && c.picture.valid()) return c.picture.format(v);
  const std::string t = textOf(v);
  return std::string(clipView(t.data(), t.size()));
}

void Document::place(std::vector<DrawnControl>& out, const Band& band, int x, int y,
                     int page) const {
  for (const Control& c : band.controls) {
    const ReportControl& d = *c.desc;
    // Control offsets are added to the band's origin; width and height are the control's own.
    out.push_back({&d, x + d.x, y + d.y, d.width, d.height, shown(c, page)});
  }
}

std::vector<DrawnControl> Document::layoutPage(int page) const {
  std::vector<DrawnControl> out;
  // Pages count from 1; any other number gives an empty layout.
  if (page < 1 || page > pageCount()) return out;
  // Headers and footers sit at their own coordinates on every page; only detail bands stack down
  // the body.
  for (const Band& b : headers_) place(out, b, b.desc->x, b.desc->y, page);
  const std::size_t from = pageStarts_[static_cast<std::size_t>(page - 1)];
  const std::size_t to =
      page < pageCount() ? pageStarts_[static_cast<std::size_t>(page)] : placed_.size();
  if (from < to) {
    KeyedFile& file = view_->file();
    BufferKeeper keep(file);
    int y = table_.page.bodyY;
    std::int64_t loaded = 0;
    for (std::size_t i = from; i < to; ++i) {
      const Placed& p = placed_[i];
      const Band& b = details_[static_cast<std::size_t>(p.band)];
      // Consecutive bands of the same record load it only once; a record that cannot be positioned
      // sets loaded to 0.
      if (p.rowid != loaded) loaded = file.getPosition(p.rowid) ? p.rowid : 0;
      // A record deleted since the reading leaves its place empty.
      if (loaded) place(out, b, table_.page.bodyX + b.desc->x, y, page);
      // The space is kept even for a skipped record, so the rest of the page stays where read
      // placed it.
      y += b.desc->height;
    }
  }
  for (const Band& b : footers_) place(out, b, b.desc->x, b.desc->y, page);
  return out;
}

const Control& Document::controlOf(const DrawnControl& d) const {
  // Throws std::out_of_range for a DrawnControl that this document did not lay out.
  return *controls_.at(d.control);
}

int alignOf(ReportAlign a) {
  switch (a) {
    case ReportAlign::Center:
      return Qt::AlignHCenter;
    case ReportAlign::Right:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

// One line kept inside its box: what does not fit is cut after a whole letter, with "...", so
// that no column runs into the next or off the page and the reader sees the cut.
void drawOneLine(QPainter& p, const QRectF& box, int align, std::string_view text) {
  // The width is the box's in painter units, which under drawPage's scale are thousandths of an
  // inch.
  const QString shown =
      QFontMetricsF(p.font()).elidedText(qtText(text), Qt::ElideRight, box.width());
  p.drawText(box, align | Qt::TextSingleLine, shown);
}

void Document::paint(QPainter& p, const DrawnControl& d, const Control& c) const {
  const ReportControl& rc = *c.desc;
  const QRectF box(d.x, d.y, d.width, d.height);
  // The pen width is in thousandths of an inch as well, under drawPage's scale.
  const QPen pen(Qt::black, rc.pen);
  switch (rc.kind) {
    case ReportControlKind::Box:
      p.setPen(pen);
      // kColorNone leaves the box unfilled.
      p.setBrush(rc.fill == kColorNone ? QBrush(Qt::NoBrush) : QBrush(qtColor(rc.fill)));
      p.drawRect(box);
      return;
    case ReportControlKind::Line:
      p.setPen(pen);
      // Drawn from the top-left to the opposite corner, so a height of 0 gives a horizontal line.
      p.drawLine(QPointF(d.x, d.y), QPointF(d.x + d.width, d.y + d.height));
      return;
    case ReportControlKind::Image: {
      // As an image control of a window reads it: "\" as a separator, JPEG through libjpeg.
      const QImage img = loadPicture(d.text);
      if (!img.isNull()) {
        // Scaled to fit the box without changing its proportions, and anchored at the top-left
        // rather than centred.
        const QSizeF size = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.topLeft(), size), img);
        return;
      }
      // A picture that cannot be read leaves its frame with the file's name in it.
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawRect(box);
      p.setFont(c.font);
      p.setPen(c.color);
      // Inset 30 thousandths on each side and wrapped at any letter, so a name with no spaces
      // still breaks.
      p.drawText(box.adjusted(30, 30, -30, -30), Qt::AlignCenter | Qt::TextWrapAnywhere,
                 qtText(d.text));
      return;
    }
    case ReportControlKind::Check: {
      // The tick box is as tall as the control, up to 120 thousandths (0.12 inch), and is centred
      // vertically.
      const double side = std::min<double>(d.height, 120);
      const QRectF tick(d.x, d.y + (d.height - side) / 2, side, side);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawRect(tick);
      // A check that shown() marked "[X]" is crossed by both diagonals.
      if (d.text.compare(0, 3, "[X]") == 0) {
        p.drawLine(tick.topLeft(), tick.bottomRight());
        p.drawLine(tick.topRight(), tick.bottomLeft());
      }
      // Text longer than the four-letter "[X] " prefix carries a label, which is drawn 40
      // thousandths to the right of the tick box.
      if (d.text.size() > 4) {
        p.setFont(c.font);
        p.setPen(c.color);
        drawOneLine(p, box.adjusted(side + 40, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    std::string_view(d.text).substr(4));
      }
      return;
    }
    default:
      break;
  }
  if (d.text.empty()) return;
  p.setFont(c.font);
  p.setPen(c.color);
  // Memo text wraps inside its box; every other kind is drawn as one line.
  if (rc.kind == ReportControlKind::Memo)
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qtText(d.text));
  else
    drawOneLine(p, box, alignOf(rc.align) | Qt::AlignTop, d.text);
}

void Document::drawPage(int page, QPainter& p) const {
  const auto drawn = layoutPage(page);
  p.save();
  const QPaintDevice* dev = p.device();
  // After scaling, one unit is a thousandth of an inch: at 1200 dpi each unit is 1.2 device
  // pixels. The save and restore leave the caller's painter as it was.
  p.scale(dev->logicalDpiX() / 1000.0, dev->logicalDpiY() / 1000.0);
  p.setRenderHint(QPainter::Antialiasing);
  for (const DrawnControl& d : drawn) paint(p, d, controlOf(d));
  p.restore();
}

bool Document::writePdf(const std::string& path, const std::vector<int>& pages, std::string* why,
                        const PdfStep& step) const {
  // Written under a temporary name beside it and renamed when whole, so a reader never
  // finds half a PDF under the name, and a failed write leaves nothing.
  QSaveFile out(qtText(path));
  // Discards the temporary file and, when why is given, reports the cause through it.
  auto fail = [&](const QString& cause) {
    out.cancelWriting();
    if (why) *why = cause.toStdString();
    return false;
  };
  if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
  {
    QPdfWriter pdf(&out);
    pdf.setTitle(qtText(table_.title));
    // The resolution is in dots per inch, so drawPage's scale here is 1200 / 1000 = 1.2.
    pdf.setResolution(1200);
    const ReportPage& pg = table_.page;
    // The page size is kept in thousandths of an inch: 8500 by 11000 gives 8.5 by 11 inches.
    pdf.setPageSize(QPageSize(QSizeF(pg.width / 1000.0, pg.height / 1000.0), QPageSize::Inch));
    pdf.setPageOrientation(pg.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // No margins, so the report's coordinates start at the corner of the paper.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&pdf)) return fail(out.errorString());
    std::vector<int> all;
    // An empty list means every page from 1 to pageCount; listed pages are drawn as given and in
    // that order, and a number out of range gives a blank page.
    if (pages.empty())
      for (int n = 1; n <= pageCount(); ++n) all.push_back(n);
    const std::vector<int>& chosen = pages.empty() ? all : pages;
    const int total = static_cast<int>(chosen.size());
    for (int i = 0; i < total; ++i) {
      if (i > 0) pdf.newPage();
      drawPage(chosen[static_cast<std::size_t>(i)], p);
      // A full disk shows at once, not after the rest has been drawn for nothing.
      if (out.error() != QFileDevice::NoError) break;
      // Called after each page with the number of pages done and the total.
      if (step) step(i + 1, total);
    }
    p.end();
  }
  // The writer's block has ended, so its output is in the file; commit fails if any write failed,
  // including one that caused the break above, and only a successful commit replaces the name.
  if (!out.commit()) return fail(out.errorString());
  return true;
}

}  // namespace

std::unique_ptr<View> makeReportView(const TableContext& context, std::string_view procedure,
                                     const ReportView& v) {
  KeyedFile& file = *v.file;
  const FileDesc& desc = file.desc();
  auto view = std::make_unique<View>(file);
  // A key name whose first character is nul means no key; a name the file does not have is an
  // error.
  const int key = *v.key ? desc.keyIndex(v.key) : -1;
  if (*v.key && key < 0) bad(procedure, "no such key", v.key);
  std::vector<OrderField> extra = parseOrderText(desc, v.appended);
  // There are three orders: the key with the appended fields passed along, a comparison of the
  // appended fields alone, or the file's record order.
  if (key >= 0) {
    view->setKeyOrder(key, std::move(extra));
  } else if (!extra.empty()) {
    // Fields are compared in turn and the first that differs decides; descending swaps the
    // comparison, and records equal on every field compare as not less.
    view->setCompareOrder([&desc, extra](const char* a, const char* b) {
      for (const OrderField& o : extra) {
        const SqlValue x = orderTermValue(desc, o.field, a);
        const SqlValue y = orderTermValue(desc, o.field, b);
        if (x == y) continue;
        return o.descending ? y < x : x < y;
      }
      return false;
    });
  } else {
    view->setRecordOrder();
  }
  if (!v.range.empty()) {
    // A range needs a key, and all its fields must belong to the file named by the first range
    // entry.
    if (key < 0) bad(procedure, "a range needs a key:", v.range.front());
    const TableFile from = fileOf(context, procedure, v.range.front());
    std::vector<int> fields;
    for (const char* r : v.range) fields.push_back(fieldOf(procedure, *from.desc, r));
    // rangeFromBuffer's result is called at once, so the range takes the values in that file's
    // record buffer now.
    view->setRange(rangeFromBuffer(*from.desc, from.record, std::move(fields))());
  }
  if (*v.filter) {
    Condition c = condition(context, procedure, v.filter);
    // The filter tests the same compiled condition for each record, and the text conditions drawn
    // from it go to the view as well.
    view->setFilter([c] { return (**c).test(); });
    view->setTextConditions(textConditions(**c, view->file()));
  }
  return view;
}

ProgressMeasure::ProgressMeasure(const TableContext& context, std::string_view procedure,
                                 const ReportView& v) {
  // With a progress field, progress is read from that text field's current value in its file's
  // record buffer; otherwise it is the number of records read out of the file's record count.
  if (v.progressField) {
    const TableFile f = fileOf(context, procedure, v.progressField);
    const FieldDesc& fd =
        f.desc->fields[static_cast<std::size_t>(fieldOf(procedure, *f.desc, v.progressField))];
    // Only a text field will do, because its first letters are read.
    if (fd.type != FieldType::String) bad(procedure, "not a text field", v.progressField);
    text_ = static_cast<const char*>(f.record) + fd.offset;
    width_ = fd.size;
  } else {
    total_ = v.file->records();
  }
}

int ProgressMeasure::percent(long read) const {
  // Worked: 256 of 400 records gives 64; more records read than counted is capped at 100, and a
  // file counted as empty gives 100.
  if (!text_) return total_ > 0 ? static_cast<int>(std::min<long>(100, read * 100 / total_)) : 100;
  // The first two letters as a place between "A" and "Z".
  auto at = [&](std::size_t i) {
    // Letters past the field's width count as 'A', lower case counts as upper case, and anything
    // before 'A' or after 'Z' is clamped to those letters.
    const int c = i < width_ ? std::toupper(static_cast<unsigned char>(text_[i])) : 'A';
    return std::clamp(c - 'A', 0, 25);
  };
  // Worked: "MA" gives (12 * 26 + 0) * 100 / 676 = 46, and "ZZ" gives 675 * 100 / 676 = 99.
  return std::clamp((at(0) * 26 + at(1)) * 100 / (26 * 26), 0, 100);
}

std::unique_ptr<ReportDocument> readReport(const ReportTable& table,
                                           const std::function<bool(int)>& step) {
  auto doc = std::make_unique<Document>(table);
  // Null when the step callback stopped the reading.
  if (!doc->read(step)) return nullptr;
  return doc;
}

void checkReport(const ReportTable& table) {
  // Building the document resolves every name, expression and picture and throws on the first that
  // fails, without reading a record.
  Document doc(table);
}

std::unique_ptr<ReportDocument> ReadReport(const ReportTable& table) {
  // Reads with no progress callback, so it returns null only if an exception is thrown.
  return readReport(table, nullptr);
}

// Parses lists such as "1-3, 5" into page numbers in ascending order with no duplicates; "-3"
// means 1 to 3, "7-" means 7 to the last page and "-" means all pages. Blank text, or only blank
// parts, selects every page; a malformed part, a 0, a backward range or a list that selects no
// existing page gives nothing.
std::optional<std::vector<int>> parsePageList(std::string_view text, int pageCount) {
  // Indexed by page number with slot 0 unused; a negative page count leaves only that slot.
  std::vector<bool> chosen(static_cast<std::size_t>(std::max(pageCount, 0)) + 1, false);
  bool any = false, blank = true;
  auto number = [](std::string_view& s) -> std::optional<int> {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    int n = 0;
    std::size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
      n = std::min(n * 10 + (s[i] - '0'), 1'000'000);
    if (i == 0) return std::nullopt;
    s.remove_prefix(i);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return n;
  };
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Empty or all-space parts, as in "1,,2", are skipped.
    if (clipView(part.data(), part.size()).find_first_not_of(' ') == std::string_view::npos)
      continue;
    blank = false;
    auto from = number(part);
    // Without a dash the part is a single page, so to equals from.
    int to = from.value_or(1);
    if (!part.empty() && part.front() == '-') {
      part.remove_prefix(1);
      auto end = number(part);
      to = end.value_or(pageCount);
      if (!from) from = 1;
    } else if (!from) {
      return std::nullopt;
    }
    // Anything left after the numbers, as in "3 4" or "2x", rejects the whole list.
    if (!part.empty() || *from < 1 || to < *from) return std::nullopt;
    // Pages past pageCount are ignored: with 10 pages, "8-12" selects 8 to 10, while "12" alone
    // selects nothing and rejects the list unless another part selects a page.
    for (int n = *from; n <= std::min(to, pageCount); ++n) {
      chosen[static_cast<std::size_t>(n)] = true;
      any = true;
    }
  }
  std::vector<int> pages;
  for (int n = 1; n <= pageCount; ++n)
    if (blank || chosen[static_cast<std::size_t>(n)]) pages.push_back(n);
  if (!blank && !any) return std::nullopt;
  return pages;
}

}  // namespace rt
