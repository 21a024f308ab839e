/*
 * One adapter per control kind, each a const object handed out by ControlAdapter::of and keeping
 * its per-control state in the Control record. The window calls make to build the widget and
 * attach to connect its signals, then reads and writes it through text, value, setText and
 * setValue. Group, option, sheet and tab adapters build the controls standing on them from inside
 * make, so a whole tree of widgets comes from the top control. User actions reach the program as
 * Accepted or NewSelection events posted with the control's number. Colours arrive as 0BBGGRR
 * longs, and tab colours are painted by a tab bar of their own.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "runtime/text/FixedString.h"
#include "runtime/ui/ControlAdapter.h"
#include "runtime/ui/Help.h"
#include "runtime/ui/Jpeg.h"
#include "runtime/ui/QtText.h"
#include "runtime/ui/Window.h"

namespace rt::detail {
namespace {

std::string_view clipped(std::string_view s) {
  return clipView(s.data(), s.size());
}

// Red is the low byte and blue is bits 16 to 23, so 0x0000FF gives pure red and 0xFF0000 gives
// pure blue.
QColor colorOf(long c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

void applyStyle(QFont& f, long style) {
  // The weight bits hold a font weight, where 0 means regular (400). The result is clamped to
  // 1..1000 before the cast, so 700 gives bold, while a stray 2000 becomes 1000.
  const long weight = style & fontstyle::WeightMask;
  f.setWeight(static_cast<QFont::Weight>(std::clamp<long>(weight == 0 ? 400 : weight, 1, 1000)));
  f.setItalic(style & fontstyle::Italic);
  f.setUnderline(style & fontstyle::Underline);
  f.setStrikeOut(style & fontstyle::Strikeout);
}

// Splits on '|' and keeps empty pieces, so "a||b" gives "a", "" and "b", and "a|" gives "a" and
// "". An empty string gives no items at all rather than one empty item.
std::vector<std::string> splitItems(std::string_view items) {
  std::vector<std::string> out;
  if (items.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = items.find('|', start);
    // When no bar is left, the length is npos and substr takes the rest of the string.
    out.emplace_back(items.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

// A tab bar whose tabs each have their own fill, text colour and weight.
class ColorTabBar : public QTabBar {
 public:
  // kColorNone in a field means that part keeps the style's default.
  struct Look {
    long fill = kColorNone, text = kColorNone, style = fontstyle::Regular;
  };
  std::vector<Look> looks;

  // Tabs beyond the end of looks get the default look, so looks grows only as
  // TabAdapter::applyLook styles tabs.
  Look look(int i) const { return i < static_cast<int>(looks.size()) ? looks[i] : Look{}; }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize s = QTabBar::tabSizeHint(index);
    // The base hint is measured in the bar's plain font, while paintEvent may draw the text bold.
    return s + QSize(fontMetrics().averageCharWidth() * 2, 0);  // room for bold text
  }
  // The style draws each visible tab's shape with its palette tinted to the fill. The fill is then
  // painted again just inside the shape, so the colour shows however the style uses the palette.
  // Finally the text is drawn centred in the tab's own weight and colour, with mnemonics
  // underlined.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
      if (!isTabVisible(i)) continue;
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      const Look l = look(i);
      if (l.fill != kColorNone) {
        opt.palette.setColor(QPalette::Button, colorOf(l.fill));
        opt.palette.setColor(QPalette::Window, colorOf(l.fill));
      }
      p.drawControl(QStyle::CE_TabBarTabShape, opt);
      if (l.fill != kColorNone) p.fillRect(opt.rect.adjusted(2, 2, -2, -1), colorOf(l.fill));
      QFont f = font();
      applyStyle(f, l.style);
      p.setFont(f);
      p.setPen(l.text != kColorNone ? colorOf(l.text) : opt.palette.color(QPalette::WindowText));
      p.drawText(opt.rect, Qt::AlignCenter | Qt::TextShowMnemonic, opt.text);
      // The tabs can have the focus at opening, where no key has moved it yet: the mark
      // shows all the same, or the user would not know where the keys go.
      if (hasFocus() && i == currentIndex()) {
        QStyleOptionFocusRect mark;
        mark.initFrom(this);
        // Styles that draw the focus frame only after keyboard navigation draw it here too.
        mark.state |= QStyle::State_KeyboardFocusChange;
        mark.rect = opt.rect.adjusted(3, 3, -3, -3);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, mark);
      }
    }
  }
};

// A list that reports its current row whatever model it is given later.
class ListWidget : public QTableView {
 public:
  std::function<void()> onCurrentChanged;

 protected:
  // This is a virtual slot of the view itself, so it fires for any model set later; a connection
  // to a selection model would be lost when setModel replaces that model. Moving between cells of
  // the same row posts nothing.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    if (onCurrentChanged && current.row() != previous.row()) onCurrentChanged();
  }
};

class SheetWidget : public QTabWidget {
 public:
  // TabAdapter::applyLook casts the sheet's tab bar to ColorTabBar, so every sheet must be made
  // through this class.
  SheetWidget() { setTabBar(new ColorTabBar); }
};

}  // namespace

bool ControlAdapter::enabled(const Window& w, const Control& c) const {
  // A field inside a disabled group reads as disabled here, even though its own flag is still on.
  return c.widget->isEnabledTo(w.widget());
}
void ControlAdapter::setEnabled(Control& c, bool on) const {
  c.widget->setEnabled(on);
}
bool ControlAdapter::hidden(const Control& c) const {
  // Only the widget's own hidden flag is read; a widget under a hidden parent still reads as
  // shown.
  return c.widget->isHidden();
}
void ControlAdapter::setHidden(Control& c, bool on) const {
  c.widget->setHidden(on);
}

void ControlAdapter::applyLook(Control& c) const {
  QWidget* w = c.widget;
  QPalette pal = w->palette();
  // Window and Button colour the background and buttons. Base colours the area a field is typed
  // into, which display-only fields leave alone.
  if (c.fill != kColorNone) {
    // A field the program only shows keeps the plain window colour it was given, so that
    // on a coloured tab too it looks apart from the fields the user types into.
    const bool shows = onlyShows(c.desc);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
      if (role != QPalette::Base || !shows) pal.setColor(role, colorOf(c.fill));
    // Without auto fill, a plain widget would not paint its Window colour behind itself.
    w->setAutoFillBackground(true);
  }
  if (c.font != kColorNone) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(role, colorOf(c.font));
  }
  w->setPalette(pal);
  QFont f = w->font();
  applyStyle(f, c.style);
  w->setFont(f);
  w->update();
}

namespace {

class PromptAdapter : public ControlAdapter {
 public:
  QWidget* make(Window&, Control& c) const override {
    auto* l = new QLabel(qtText(c.desc.text));
    // Plain text keeps a program's text containing angle brackets from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(c.desc.wordWrap);
    return l;
  }
  std::string text(const Window&, const Control& c) const override {
    return storedText(static_cast<QLabel*>(c.widget)->text());
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    static_cast<QLabel*>(c.widget)->setText(qtText(t));
  }
};

class EntryAdapter : public ControlAdapter {
 public:
  bool userValue() const override { return true; }
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override {
    auto* e = new QLineEdit;
    e->setReadOnly(c.desc.readOnly);
    const std::optional<Picture>& p = c.picture;
    // Every picture that is not text (numbers, dates and the like) is right-aligned.
    if (p && p->kind() != Picture::Kind::Text) e->setAlignment(Qt::AlignRight);
    if (p && p->width() > 0) {
      // A text picture limits typing to its width. Other pictures take the widget's largest
      // length, since their formatted text may be longer than the picture's width. The minimum
      // width is the width capped at 60, plus 2 characters: a 10-wide picture asks for 12 average
      // characters, a 100-wide one for 62.
      e->setMaxLength(p->kind() == Picture::Kind::Text ? p->width() : 32767);
      const int chars = std::min(p->width(), 60) + 2;
      e->setMinimumWidth(e->fontMetrics().averageCharWidth() * chars);
    }
    if (c.desc.link) {
      e->setCursor(Qt::PointingHandCursor);
      QFont f = e->font();
      f.setUnderline(true);
      e->setFont(f);
    }
    return e;
  }
  void attach(Window& w, Control& c) const override {
    auto* e = static_cast<QLineEdit*>(c.widget);
    const int n = c.desc.number;
    // textEdited fires only for the user's typing, never for setText. editingFinished fires on
    // Enter or when the focus leaves, and posts Accepted only after such an edit. Leaving an
    // untouched field posts nothing, and one edit posts once.
    QObject::connect(e, &QLineEdit::textEdited, &w, [&c] { c.edited = true; });
    QObject::connect(e, &QLineEdit::editingFinished, &w, [&w, &c, n] {
      if (!c.edited) return;
      c.edited = false;
      w.post(EventKind::Accepted, n);
    });
  }
  std::string text(const Window&, const Control& c) const override {
    return c.shown.read(static_cast<QLineEdit*>(c.widget)->text());
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    auto* e = static_cast<QLineEdit*>(c.widget);
    // The user's Tab may arrive before the program fills the field (an accepted field
    // before it fills this one): the new text stays selected, so typing replaces it.
    const bool selected =
        e->hasFocus() && !c.edited && (e->text().isEmpty() || e->selectedText() == e->text());
    e->setText(c.shown.show(t));
    if (selected) e->selectAll();
  }
  Value value(const Window& w, const Control& c) const override {
    const std::string t = text(w, c);
    if (c.picture) {
      // Text the picture cannot parse comes back as the plain string, not as an error.
      if (ParseResult r = c.picture->parse(t)) return *r.value;
    }
    return t;
  }
  void setValue(Window& w, Control& c, const Value& v) const override {
    std::string shown = c.picture ? c.picture->format(v) : textOf(v);
    // Pictures pad to their width; the entry aligns the text itself.
    const auto first = shown.find_first_not_of(' ');
    // An all-blank result becomes the empty string rather than a field full of spaces.
    shown = first == std::string::npos ? std::string() : std::string(clipped(shown.substr(first)));
    setText(w, c, shown);
  }
};

class MemoAdapter : public ControlAdapter {
 public:
  bool userValue() const override { return true; }
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override {
    auto* t = new QPlainTextEdit;
    t->setReadOnly(c.desc.readOnly);
    // Tab leaves the box as it leaves every field; a tab typed into a note is never meant.
    t->setTabChangesFocus(true);
    return t;
  }
  void attach(Window& w, Control& c) const override {
    QObject::connect(static_cast<QPlainTextEdit*>(c.widget), &QPlainTextEdit::textChanged, &w,
                     [&c] { c.edited = true; });
  }
  std::string text(const Window&, const Control& c) const override {
    return c.shown.read(static_cast<QPlainTextEdit*>(c.widget)->toPlainText());
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    static_cast<QPlainTextEdit*>(c.widget)->setPlainText(c.shown.show(t));
  }
};

// Buttons, check boxes and radios: their caption is the button's text.
class CaptionedAdapter : public ControlAdapter {
 public:
  std::string text(const Window&, const Control& c) const override {
    return storedText(static_cast<QAbstractButton*>(c.widget)->text());
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    static_cast<QAbstractButton*>(c.widget)->setText(qtText(t));
  }

 protected:
  // clicked comes from the user's click or key, not from setChecked. It posts Accepted with the
  // control's number, captured by value.
  static void acceptOnClick(Window& w, const Control& c) {
    const int n = c.desc.number;
    QObject::connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::clicked, &w,
                     [&w, n] { w.post(EventKind::Accepted, n); });
  }
};

class ButtonAdapter : public CaptionedAdapter {
 public:
  QWidget* make(Window&, Control& c) const override {
    const ControlDesc& d = c.desc;
    auto* b = new QPushButton(qtText(d.text));
    // Auto default off keeps a focused button from taking Enter; only the default or OK button
    // does.
    b->setAutoDefault(false);
    b->setDefault(d.defaultButton || d.okButton);
    if (!d.icon.empty()) {
      const QImage img = loadPicture(d.icon);
      // An icon that fails to load leaves the button with its caption alone.
      if (!img.isNull()) b->setIcon(QIcon(QPixmap::fromImage(img)));
    }
    return b;
  }
  void attach(Window& w, Control& c) const override {
    // A help button shows the help for the window's procedure, and the program never sees its
    // click.
    if (!c.desc.helpButton) {
      acceptOnClick(w, c);
      return;
    }
    QObject::connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::clicked, &w,
                     [&w] { showHelp(w.procedure()); });
  }
};

class CheckAdapter : public CaptionedAdapter {
 public:
  bool userValue() const override { return true; }
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override { return new QCheckBox(qtText(c.desc.text)); }
  void attach(Window& w, Control& c) const override { acceptOnClick(w, c); }
  Value value(const Window&, const Control& c) const override {
    return static_cast<QCheckBox*>(c.widget)->isChecked() ? c.desc.trueValue : c.desc.falseValue;
  }
  void setValue(Window&, Control& c, const Value& v) const override {
    // Only a value matching the true value, once both are clipped, checks the box; any other
    // value, the false one included, clears it.
    static_cast<QCheckBox*>(c.widget)->setChecked(clipped(textOf(v)) == clipped(c.desc.trueValue));
  }
};

class RadioAdapter : public CaptionedAdapter {
 public:
  QWidget* make(Window& w, Control& c) const override {
    auto* r = new QRadioButton(qtText(c.desc.text));
    // Joining the option's button group makes the radios of one option exclusive. This relies on
    // OptionAdapter creating the group before its children are built.
    if (Control* opt = find(w, c.desc.parent); opt && opt->radios) opt->radios->addButton(r);
    return r;
  }
};

// Groups and option groups: a titled box around the controls that stand on it.
class GroupAdapter : public ControlAdapter {
 public:
  QWidget* make(Window& w, Control& c) const override {
    auto* g = new QGroupBox(qtText(c.desc.text));
    // The widget is set before the children are built, because building them may look this control
    // up.
    c.widget = g;
    buildChildren(w, g, c.desc.number);
    return g;
  }
  std::string text(const Window&, const Control& c) const override {
    return storedText(static_cast<QGroupBox*>(c.widget)->title());
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    static_cast<QGroupBox*>(c.widget)->setTitle(qtText(t));
  }
};

class OptionAdapter : public GroupAdapter {
 public:
  bool userValue() const override { return true; }
  QWidget* make(Window& w, Control& c) const override {
    // The radios find their group as they are made.
    c.radios = new QButtonGroup;
    QWidget* g = GroupAdapter::make(w, c);
    // The box exists only now, so the group is given its parent afterwards and is deleted with it.
    c.radios->setParent(g);
    return g;
  }
  void attach(Window& w, Control& c) const override {
    const int n = c.desc.number;
    QObject::connect(c.radios, &QButtonGroup::buttonClicked, &w,
                     [&w, n](QAbstractButton*) { w.post(EventKind::Accepted, n); });
  }
  Value value(const Window& w, const Control& c) const override {
    // Only radios standing directly on the option count. With none checked the value is the empty
    // string.
    for (const Control* r : children(w, c.desc.number))
      if (r->desc.kind == ControlKind::Radio && static_cast<QRadioButton*>(r->widget)->isChecked())
        return r->desc.value;
    return std::string();
  }
  void setValue(Window& w, Control& c, const Value& v) const override {
    const std::string want(clipped(textOf(v)));
    // The group is exclusive, so if several radios share a value the last one ends up checked. A
    // value that matches none leaves the current radio as it was.
    for (Control* r : children(w, c.desc.number))
      if (r->desc.kind == ControlKind::Radio && clipped(r->desc.value) == want)
        static_cast<QRadioButton*>(r->widget)->setChecked(true);
  }
};

class ListAdapter : public ControlAdapter {
 public:
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override {
    auto* v = new ListWidget;
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are chosen whole: Tab goes on to the next control instead of the next cell.
    v->setTabKeyNavigation(false);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    // A row is one line: a value wider than its column is cut with an ellipsis, not wrapped.
    v->setWordWrap(false);
    // A list without items waits for its browse's model: setting a placeholder first would
    // make the view tear down all its model connections again when the real one comes.
    if (c.desc.items.empty()) return v;
    // Parenting the model to the view deletes it with the view.
    c.items = new QStandardItemModel(v);
    for (const auto& item : splitItems(c.desc.items))
      c.items->appendRow(new QStandardItem(qtText(item)));
    // A list of plain items is one column of text, so it shows no header.
    v->horizontalHeader()->hide();
    v->setModel(c.items);
    return v;
  }
  void attach(Window& w, Control& c) const override {
    auto* v = static_cast<ListWidget*>(c.widget);
    const int n = c.desc.number;
    // Only row changes post NewSelection, through the override in ListWidget.
    v->onCurrentChanged = [&w, n] { w.post(EventKind::NewSelection, n); };
    // Enter and the double click both arrive as activated(), once each.
    QObject::connect(v, &QAbstractItemView::activated, &w,
                     [&w, n](const QModelIndex&) { w.post(EventKind::Accepted, n); });
  }
  Value value(const Window&, const Control& c) const override {
    const auto* v = static_cast<QAbstractItemView*>(c.widget);
    // The value is the 1-based current row, or 0 when there is none: row index 4 reads as 5.
    return static_cast<double>(v->currentIndex().isValid() ? v->currentIndex().row() + 1 : 0);
  }
  void setValue(Window&, Control& c, const Value& v) const override {
    auto* view = static_cast<QAbstractItemView*>(c.widget);
    const int row = static_cast<int>(numberOf(v)) - 1;
    // A value outside 1 to rowCount, or a list with no model yet, leaves the current row
    // unchanged, so setting 0 does not clear the choice.
    if (view->model() && row >= 0 && row < view->model()->rowCount())
      view->setCurrentIndex(view->model()->index(row, 0));
  }
};

class DropListAdapter : public ControlAdapter {
 public:
  bool userValue() const override { return true; }
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override {
    auto* box = new QComboBox;
    for (const auto& item : splitItems(c.desc.items)) box->addItem(qtText(item));
    // Only a drop list without fixed items, and not read-only, can be typed into.
    box->setEditable(!c.desc.readOnly && c.desc.items.empty());
    return box;
  }
  void attach(Window& w, Control& c) const override {
    const int n = c.desc.number;
    // activated comes only from the user's pick and posts NewSelection before Accepted, even when
    // the same item is picked again.
    QObject::connect(static_cast<QComboBox*>(c.widget), &QComboBox::activated, &w, [&w, n](int) {
      w.post(EventKind::NewSelection, n);
      w.post(EventKind::Accepted, n);
    });
  }
  std::string text(const Window&, const Control& c) const override {
    const auto* box = static_cast<QComboBox*>(c.widget);
    // A read-only box with no current item stands for a value that is none of the items, kept in
    // unlisted by setText.
    if (box->currentIndex() < 0 && !box->isEditable()) return c.unlisted;
    return c.shown.read(box->currentText());
  }
  void setText(Window&, Control& c, std::string_view text) const override {
    auto* box = static_cast<QComboBox*>(c.widget);
    const QString t = c.shown.show(text);
    const int i = box->findText(t);
    // A value that is not among the items (a registrar renamed since) is chosen as none,
    // so it is not taken back as whichever item happened to be current, and shows as it is
    // stored until the user picks an item.
    c.unlisted.clear();
    // The placeholder and the unlisted value are reset on every set, so a value that is in the
    // list clears an earlier unlisted one.
    box->setPlaceholderText({});
    if (i >= 0) {
      box->setCurrentIndex(i);
    } else if (box->isEditable()) {
      box->setEditText(t);
    } else {
      box->setCurrentIndex(-1);
      c.unlisted = std::string(text);
      QPalette pal = box->palette();
      // Placeholder text is normally greyed; giving it the button text colour makes the unlisted
      // value read as a value.
      pal.setColor(QPalette::PlaceholderText, pal.color(QPalette::ButtonText));
      box->setPalette(pal);
      box->setPlaceholderText(t);
    }
  }
};

class SheetAdapter : public ControlAdapter {
 public:
  QWidget* make(Window& w, Control& c) const override {
    auto* sheet = new SheetWidget;
    c.sheet = sheet;
    // A wizard's pages change only when the program sets the current tab.
    if (c.desc.wizard) sheet->tabBar()->hide();
    for (Control* tab : children(w, c.desc.number)) {
      if (tab->desc.kind != ControlKind::Tab) continue;
      // The sheet must be set before make, since TabAdapter::make counts the sheet's tabs.
      // Controls other than tabs that stand on the sheet are skipped.
      tab->sheet = sheet;
      tab->widget = tab->adapter->make(w, *tab);
      sheet->addTab(tab->page, qtText(tab->desc.text));
      if (!tab->desc.tip.empty()) sheet->setTabToolTip(sheet->count() - 1, qtText(tab->desc.tip));
      // The page is not itself a control, so the window must be told to watch its events.
      watch(w, tab->page);
    }
    return sheet;
  }
  void attach(Window& w, Control& c) const override {
    const int n = c.desc.number;
    QObject::connect(c.sheet, &QTabWidget::currentChanged, &w,
                     [&w, n](int) { w.post(EventKind::NewSelection, n); });
  }
  Value value(const Window& w, const Control& c) const override {
    // The sheet's value is whatever tab number the window reports, and setting it goes back
    // through the window too.
    return static_cast<double>(w.currentTab(c.desc.number));
  }
  void setValue(Window& w, Control& c, const Value& v) const override {
    w.setCurrentTab(c.desc.number, static_cast<int>(numberOf(v)));
  }
};

// A tab is a page of its sheet: its state is the sheet's state of that page.
// A tab's page asks for its whole size, but scrolls when its window must be smaller (a
// form over a frame whose client area cannot hold it).
class TabPage : public QScrollArea {
 public:
  TabPage() {
    // Being resizable lets the inner widget grow with the viewport. With no frame and no auto
    // fill, the colour of the sheet and tab shows through.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(new QWidget);
    viewport()->setAutoFillBackground(false);
    widget()->setAutoFillBackground(false);
  }
  QSize sizeHint() const override {
    // The page asks for the inner widget's full size, but its minimum hint of 80 by 80 lets a
    // layout squeeze it, and it scrolls when that happens.
    return widget()->sizeHint().expandedTo(widget()->minimumSize());
  }
  QSize minimumSizeHint() const override { return {kSmallest, kSmallest}; }

 private:
  static constexpr int kSmallest = 80;
};

class TabAdapter : public ControlAdapter {
 public:
  QWidget* make(Window& w, Control& c) const override {
    auto* page = new TabPage;
    c.page = page;
    c.widget = page;
    // The first tab shows with the window; the others make their controls as they show.
    const bool first = c.sheet->count() == 0;
    // If deferChildren declines, for example because a sheet stands on the page, the controls are
    // built now.
    c.deferred = !first && deferChildren(w, page->widget(), c.desc.number);
    if (!c.deferred) buildChildren(w, page->widget(), c.desc.number);
    return page;
  }
  std::string text(const Window&, const Control& c) const override {
    return storedText(c.sheet->tabText(index(c)));
  }
  void setText(Window&, Control& c, std::string_view t) const override {
    c.sheet->setTabText(index(c), qtText(t));
    c.sheet->tabBar()->update();
  }
  bool enabled(const Window&, const Control& c) const override {
    return c.sheet->isTabEnabled(index(c));
  }
  void setEnabled(Control& c, bool on) const override {
    c.sheet->setTabEnabled(index(c), on);
    // The page is disabled as well as its tab, so its controls read as disabled through
    // isEnabledTo.
    c.widget->setEnabled(on);
  }
  bool hidden(const Control& c) const override { return !c.sheet->isTabVisible(index(c)); }
  void setHidden(Control& c, bool on) const override { c.sheet->setTabVisible(index(c), !on); }
  void applyLook(Control& c) const override {
    auto* bar = static_cast<ColorTabBar*>(c.sheet->tabBar());
    const int i = index(c);
    // A page not in its sheet gives index -1, and the look is dropped.
    if (i < 0) return;
    // looks grows to reach this tab, and the tabs between get the default look.
    if (static_cast<int>(bar->looks.size()) <= i) bar->looks.resize(i + 1);
    bar->looks[i] = {c.fill, c.font, c.style};
    bar->update();
  }

 private:
  // The index comes from the page each time, so it stays right when tabs are hidden or moved.
  static int index(const Control& c) { return c.sheet->indexOf(c.page); }
};

class ImageAdapter : public ControlAdapter {
 public:
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control&) const override {
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignCenter);
    return l;
  }
  void attach(Window& w, Control& c) const override {
    // The description's picture shows from the start; later values replace it.
    if (!c.desc.icon.empty()) setValue(w, c, c.desc.icon);
  }
  void setValue(Window&, Control& c, const Value& v) const override {
    auto* l = static_cast<QLabel*>(c.widget);
    const QImage img = loadPicture(clipped(textOf(v)));
    // A picture that cannot be loaded empties the label rather than keeping the old picture.
    if (img.isNull()) {
      l->clear();
      return;
    }
    const QSize box(c.desc.width, c.desc.height);
    QPixmap pm = QPixmap::fromImage(img);
    // A small picture keeps its own size: stretched, it would only show its pixels.
    if (box.width() > 0 && box.height() > 0 &&
        (pm.width() > box.width() || pm.height() > box.height()))
      pm = pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    l->setPixmap(pm);
  }
};

class ProgressAdapter : public ControlAdapter {
 public:
  bool labelled() const override { return true; }
  QWidget* make(Window&, Control& c) const override {
    auto* p = new QProgressBar;
    // A high bound below the low one collapses the range, so 10..5 becomes 10..10.
    p->setRange(c.desc.rangeLow, std::max(c.desc.rangeLow, c.desc.rangeHigh));
    p->setValue(0);
    return p;
  }
  Value value(const Window&, const Control& c) const override {
    return static_cast<double>(static_cast<QProgressBar*>(c.widget)->value());
  }
  void setValue(Window&, Control& c, const Value& v) const override {
    auto* p = static_cast<QProgressBar*>(c.widget);
    // Out-of-range values are clamped, so 150 on a 0..100 bar shows 100.
    p->setValue(std::clamp(static_cast<int>(numberOf(v)), p->minimum(), p->maximum()));
  }
};

// A region only takes clicks: laid over other controls, it must never hide them, whatever
// colours the tabs it stands on give it.
class RegionAdapter : public ControlAdapter {
 public:
  QWidget* make(Window&, Control& c) const override {
    auto* f = new QFrame;
    // Each side is at least one pixel, so a region sized 0 can still take clicks.
    f->setMinimumSize(std::max(c.desc.width, 1), std::max(c.desc.height, 1));
    return f;
  }
  void applyLook(Control&) const override {}
};

}  // namespace

// Each adapter is built once on first use, and every control of a kind shares it. A kind not named
// in the switch gets the region adapter.
const ControlAdapter& ControlAdapter::of(ControlKind kind) {
  static const PromptAdapter prompt;
  static const EntryAdapter entry;
  static const MemoAdapter memo;
  static const ButtonAdapter button;
  static const CheckAdapter check;
  static const OptionAdapter option;
  static const RadioAdapter radio;
  static const ListAdapter list;
  static const DropListAdapter dropList;
  static const SheetAdapter sheet;
  static const TabAdapter tab;
  static const ImageAdapter image;
  static const ProgressAdapter progress;
  static const RegionAdapter region;
  static const GroupAdapter group;
  switch (kind) {
    case ControlKind::Prompt:
      return prompt;
    case ControlKind::Entry:
      return entry;
    case ControlKind::Text:
      return memo;
    case ControlKind::Button:
      return button;
    case ControlKind::Check:
      return check;
    case ControlKind::Option:
      return option;
    case ControlKind::Radio:
      return radio;
    case ControlKind::List:
      return list;
    case ControlKind::DropList:
      return dropList;
    case ControlKind::Sheet:
      return sheet;
    case ControlKind::Tab:
      return tab;
    case ControlKind::Image:
      return image;
    case ControlKind::Progress:
      return progress;
    case ControlKind::Region:
      return region;
    case ControlKind::Group:
      return group;
  }
  return region;
}

}  // namespace rt::detail
