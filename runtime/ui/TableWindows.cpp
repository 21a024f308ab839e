/*
 * Builds browse and form windows from WindowTable rows and resolves the table's file, field, key,
 * control, child and expression names while the window is constructed. Any failure goes through
 * bad and throws std::logic_error. TableParts holds what both window kinds share. Its constructor
 * binds fields, resolves children, makes the TableList objects and sorts the buttons, in that
 * order. openFiles and opened then run inside Setup, and closing and closed inside Teardown.
 * TableBrowse and TableForm each own a TableParts and call it around their base controller's own
 * handling. A static registry maps procedure names to tables for controlNamed and registeredTable.
 */
#include "runtime/ui/TableWindows.h"

#include <QLabel>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "runtime/data/ErrorReporter.h"
#include "runtime/expr/Expression.h"
#include "runtime/proc/Programs.h"
#include "runtime/text/Strings.h"
#include "runtime/ui/FormCall.h"
#include "runtime/ui/IniAccess.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/TableWindowsInternal.h"
#include "runtime/ui/Window.h"

namespace rt {

namespace detail {

// Every resolution failure ends here, so messages read "procedure: what name". For example,
// procedure P, what "no such field" and name "DOM:NAME" give "P: no such field DOM:NAME".
void bad(const WindowTable& t, std::string_view what, std::string_view name) {
  throw std::logic_error(std::string(t.procedure) + ": " + std::string(what) + " " +
                         std::string(name));
}

}  // namespace detail

using detail::bad;

namespace {

TableFile fileOf(const WindowTable& t, std::string_view name) {
  // The file is named by the text before the first colon: "DOM:DOMAINNAME" asks the context for
  // "DOM". With no colon, find returns npos and substr keeps the whole name.
  const TableFile f = t.context->file(name.substr(0, name.find(':')));
  if (!f.desc) bad(t, "no file for field", name);
  return f;
}

int fieldOf(const WindowTable& t, const FileDesc& desc, std::string_view name) {
  // A negative index means the name is unknown, so callers only ever receive an index they can
  // cast to size_t.
  const int i = desc.fieldIndex(name);
  if (i < 0) bad(t, "no such field", name);
  return i;
}

struct TextField {
  char* data;
  std::size_t width;
};

// Only String fields are accepted, because callers treat the result as fixed-width text (clipView,
// assignPadded). The pointer addresses the file's program-wide record buffer at the field's
// offset.
TextField textField(const WindowTable& t, std::string_view name) {
  const TableFile file = fileOf(t, name);
  const FieldDesc& f = file.desc->fields[static_cast<std::size_t>(fieldOf(t, *file.desc, name))];
  if (f.type != FieldType::String) bad(t, "not a text field", name);
  return {static_cast<char*>(file.record) + f.offset, f.size};
}

bool hasControl(const WindowTable& t, int number) {
  return std::any_of(t.controls.begin(), t.controls.end(),
                     [number](const ControlRow& r) { return r.number == number; });
}

void needControl(const WindowTable& t, int number) {
  if (!hasControl(t, number)) bad(t, "no such control", std::to_string(number));
}

// Puts the procedure name up for the error messages and back when the window is done.
std::string pushProcedure(const char* name) {
  std::string previous = currentProcedure();
  setCurrentProcedure(name);
  return previous;
}

// Long texts wrap inside the width they were given (those on tabs are told so as they are
// placed, for the tabs that are made as they first show).
void wrapTexts(Window& w) {
  // Only prompts already built are touched. Any label taller than 30 pixels is treated as
  // multi-line and wraps; shorter ones have wrapping turned off.
  for (int n : w.controls())
    if (w.controlKind(n) == ControlKind::Prompt && w.built(n))
      if (auto* l = qobject_cast<QLabel*>(w.control(n))) l->setWordWrap(l->height() > 30);
}

using Condition = std::shared_ptr<Compiled<Expression>>;

// The expression is compiled over the context's names; a compile error throws with the compiler's
// message followed by the text. The shared_ptr lets filter lambdas keep the compiled expression
// alive after the table is built.
Condition condition(const WindowTable& t, const char* text) {
  auto c = std::make_shared<Compiled<Expression>>(compile(text, t.context->names()));
  if (!c->ok()) bad(t, "expression " + c->error().message + ":", text);
  return c;
}

// A list whose order is the one of the showing tab, else the first whose condition holds,
// else the table's fallback.
class TableList : public ListBrowser {
 public:
  // when_ gets one entry per order, nullptr where `when` is empty, so its index always equals the
  // order's index. Each icon's column must be below the number of fields, that is, an existing
  // column.
  TableList(BrowseController& window, const WindowTable& t, const ListTable& table)
      : ListBrowser(window, *table.file, table.control), window_(window), table_(table) {
    for (const OrderRow& o : table.orders)
      when_.push_back(*o.when ? condition(t, o.when) : nullptr);
    for (const RowIcon& i : table.icons) {
      if (i.column >= table.fields.size()) bad(t, "no such column for icon", i.icon);
      icons_.push_back({&i, condition(t, i.when)});
    }
  }

  // Tabs take priority over conditions. For example, with orders {tab 0, tab 5} and tab 5 the
  // current tab of its parent, this returns 1 whatever the `when` expressions say. A tab the
  // window lacks is skipped.
  std::size_t ChooseSortOrder() override {
    const Window* w = window_.window();
    for (std::size_t i = 0; w && i < table_.orders.size(); ++i) {
      const int tab = table_.orders[i].tab;
      if (tab != 0 && w->has(tab) && w->currentTabControl(w->parentOf(tab)) == tab) return i;
    }
    // The first order whose compiled `when` tests true wins; orders with no `when` are never
    // chosen here.
    for (std::size_t i = 0; i < when_.size(); ++i)
      if (when_[i] && (**when_[i]).test()) return i;
    return table_.otherOrder;
  }

  // Every icon whose condition holds is applied in table order, so for one column a later matching
  // RowIcon overwrites an earlier one.
  void FillRow(RowLook& look) override {
    for (const auto& [row, when] : icons_)
      if ((**when).test()) look.icons[row->column] = row->icon;
  }

 private:
  BrowseController& window_;
  // Held by reference: the WindowTable must outlive the list.
  const ListTable& table_;
  std::vector<Condition> when_;
  std::vector<std::pair<const RowIcon*, Condition>> icons_;
};

// Every name of "a, -b" is a field of desc.
void checkOrderText(const WindowTable& t, const FileDesc& desc, std::string_view text) {
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    while (!part.empty() && (part.front() == ' ' || part.front() == '-' || part.front() == '+'))
      part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) fieldOf(t, desc, part);
  }
}

// Checks run before anything is used: the list's file and control, the column format, one field
// per column, then per order its key (when not empty), appended fields, locator, filter and range.
std::unique_ptr<TableList> makeList(BrowseController& w, const WindowTable& t,
                                    const ListTable& lt) {
  if (!lt.file) bad(t, "no file for list", std::to_string(lt.control));
  needControl(t, lt.control);
  const FileDesc& desc = lt.file->desc();
  auto list = std::make_unique<TableList>(w, t, lt);
  if (!list->SetFormat(lt.format)) bad(t, "not a column format:", lt.format);
  for (const char* f : lt.fields) list->AddField(fieldOf(t, desc, f));
  for (const OrderRow& o : lt.orders) {
    if (*o.key && desc.keyIndex(o.key) < 0) bad(t, "no such key", o.key);
    checkOrderText(t, desc, o.appended);
    SortOrder& order = list->AddSortOrder(o.key, o.appended, o.tab);
    if (o.locatorField) {
      const int field = fieldOf(t, desc, o.locatorField);
      if (o.locatorControl) {
        needControl(t, o.locatorControl);
        // A locator control makes an entry locator typed into that control; without one the
        // locator steps on keystrokes over the field.
        order.locator = std::make_unique<EntryLocator>(field, o.locatorControl);
      } else {
        order.locator = std::make_unique<StepLocator>(field);
      }
    }
    if (*o.filter) {
      Condition compiled = condition(t, o.filter);
      // The lambda copies the shared_ptr, so the compiled filter lives as long as the sort order
      // does.
      order.filter = [compiled] { return (**compiled).test(); };
    }
    if (!o.range.empty()) {
      const TableFile from = fileOf(t, o.range.front());
      std::vector<int> fields;
      for (const char* r : o.range) {
        // Files are compared by description pointer, so every range field must come from the same
        // file as the first.
        if (fileOf(t, r).desc != from.desc) bad(t, "range fields of two files:", r);
        fields.push_back(fieldOf(t, *from.desc, r));
      }
      list->SetRangeFrom(order, *from.desc, from.record, std::move(fields));
    }
  }
  // With no orders, max(0,1) gives 1 and only otherOrder 0 passes; with three orders, 0 to 2 pass.
  if (lt.otherOrder >= std::max<std::size_t>(lt.orders.size(), 1))
    bad(t, "no such order", std::to_string(lt.otherOrder));
  list->SetSelectMode(lt.selectMode);
  return list;
}

}  // namespace

// What browses and forms share: the lists and their buttons, the child procedures, the
// files opened with the window, the look, the buttons of a role of their own.
struct TableParts {
  TableParts(BrowseController& w, const WindowTable& t);

  void openFiles();
  void opened();
  void closing();
  void closed();
  bool accepted(Flow& flow);
  void showTwins(int control);
  void fieldEvent();
  bool windowEvent();

  void loadLayouts(std::size_t i);
  void saveLayouts(std::size_t i);

  // The steps of making the parts, in their order.
  void bindFields();
  std::map<int, bool> resolveChildren();
  void assignButtons(const std::map<int, bool>& available);

  BrowseController& window;
  const WindowTable& table;
  // Computed once by tableButtons and read by assignButtons, opened and accepted.
  const std::vector<ButtonRow> buttons;
  std::vector<std::unique_ptr<TableList>> lists;
  std::vector<std::unique_ptr<BrowseLayouts>> layouts;
  std::vector<int> unavailable;           // list buttons whose child is not in the program
  std::map<int, std::vector<int>> twins;  // the other controls showing a control's field
  // Only relations whose OpenFiles returned Ok, so closed closes just those.
  std::vector<FileRelations*> openedFiles;
  // Lives from opened until closing; empty when the context has no look.
  std::unique_ptr<WindowLook> look;
  std::string previousProcedure;
};

// The order matters: assignButtons indexes lists and reads the availability that resolveChildren
// returns. The placeholder field is only checked to be a text field here. F9 is registered as an
// alert key when any list uses F9Switch, for windowEvent.
TableParts::TableParts(BrowseController& w, const WindowTable& t)
    : window(w), table(t), buttons(tableButtons(t)) {
  // Checked first, since every resolution below goes through the context.
  if (!t.context) throw std::logic_error(std::string(t.procedure) + ": no table context");
  bindFields();
  const std::map<int, bool> available = resolveChildren();
  for (const ListTable& lt : t.lists) lists.push_back(makeList(w, t, lt));
  assignButtons(available);
  if (t.placeholderField) textField(t, t.placeholderField);
  if (std::any_of(t.lists.begin(), t.lists.end(),
                  [](const ListTable& l) { return l.layouts == LayoutKeeping::F9Switch; }))
    w.addAlertKey(key::F9);
}

// Binds each control to its field; controls that show one field are each other's twins.
void TableParts::bindFields() {
  // Keys are upper-cased, so "dom:name" and "DOM:NAME" are one field. Three controls A, B, C
  // showing it give twins A:[B,C], B:[A,C], C:[A,B].
  std::map<std::string, std::vector<int>> byField;  // upper-cased field -> its controls
  for (const ControlRow& r : table.controls) {
    if (!r.field) continue;
    window.bind(r.number, FieldBinding(fileOf(table, r.field), r.field));
    byField[UPPER(r.field)].push_back(r.number);
  }
  for (const auto& [field, shown] : byField)
    if (shown.size() > 1)
      for (int c : shown)
        for (int o : shown)
          if (o != c) twins[c].push_back(o);
}

// Finds each child procedure by its entry or name; whether the program has it, by number.
std::map<int, bool> TableParts::resolveChildren() {
  std::map<int, bool> available;
  for (const ChildRow& c : table.children) {
    // An entry wins; the name is looked up only when there is no entry and the name is not empty.
    TableProcedure p = c.entry;
    if (!p && *c.name) p = table.context->procedure(c.name);
    available[c.number] = p != nullptr;
    if (p) window.SetChild(c.number, p);
  }
  return available;
}

// Gives each list its buttons by role; a button whose child the program lacks, or that the
// table declares off, is noted unavailable.
void TableParts::assignButtons(const std::map<int, bool>& available) {
  const WindowTable& t = table;
  // One BrowseButtons per list, seeded with that list's child procedure numbers.
  std::vector<BrowseButtons> driven(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    driven[i].updateProcedure = t.lists[i].update;
    driven[i].printProcedure = t.lists[i].print;
  }
  for (const ButtonRow& b : buttons) {
    needControl(t, b.control);
    switch (b.role) {
      case ButtonRole::Insert:
      case ButtonRole::Change:
      case ButtonRole::Delete:
      case ButtonRole::Select:
      case ButtonRole::Print: {
        if (b.list >= lists.size()) bad(t, "no such list", std::to_string(b.list));
        BrowseButtons& lb = driven[b.list];
        // Select needs no child (-1). Print uses the print child; Insert, Change and Delete use
        // the update child. A child number with no ChildRow counts as unavailable, like one the
        // program lacks.
        const int child = b.role == ButtonRole::Print    ? lb.printProcedure
                          : b.role == ButtonRole::Select ? -1
                                                         : lb.updateProcedure;
        const bool declaredOff =
            std::find(t.disabled.begin(), t.disabled.end(), b.control) != t.disabled.end();
        const auto known = available.find(child);
        // An unavailable button leaves its slot unset; opened disables it.
        if (declaredOff || (child >= 0 && (known == available.end() || !known->second))) {
          unavailable.push_back(b.control);
          break;
        }
        // Binds a reference to the BrowseButtons member for this role, so one assignment serves
        // all five roles.
        int& slot = b.role == ButtonRole::Insert   ? lb.insert
                    : b.role == ButtonRole::Change ? lb.change
                    : b.role == ButtonRole::Delete ? lb.remove
                    : b.role == ButtonRole::Select ? lb.select
                                                   : lb.print;
        slot = b.control;
        break;
      }
      case ButtonRole::Shell:
        // A Shell button's field must resolve to a text field now, because accepted reads it as
        // one.
        textField(t, b.field ? b.field : "");
        break;
      case ButtonRole::Call:
        // Only the name is required here. Whether the program has the procedure is checked in
        // opened, which disables the button, and in accepted, which skips the call.
        if (!*b.target) bad(t, "no procedure for button", std::to_string(b.control));
        break;
      default:
        break;
    }
  }
  // Handed over only after every button row is sorted, so each list gets its complete set.
  for (std::size_t i = 0; i < lists.size(); ++i) lists[i]->SetButtons(driven[i]);
}

void TableParts::openFiles() {
  // Pushed before opening, so messages raised while opening files name this procedure.
  previousProcedure = pushProcedure(table.procedure);
  // Lives for the whole loop, so one notice covers every relation.
  const AccessNotice oneMessage;  // one box for all the held files, not one per relation
  for (FileRelations** r : table.relations)
    if ((*r)->OpenFiles() == Status::Ok) openedFiles.push_back(*r);
}

void TableParts::opened() {
  Window& w = *window.window();
  wrapTexts(w);
  if (table.context->look) look = table.context->look(w);
  if (!table.context->icon.empty()) w.setIcon(table.context->icon);
  w.setStatusText(table.statusText);
  for (int c : unavailable) w.setEnabled(c, false);
  for (const ButtonRow& b : buttons)
    if (b.role == ButtonRole::Call && !table.context->procedure(b.target))
      w.setEnabled(b.control, false);
  // Sized only here, so saveLayouts may only run after opened; TableBrowse::Teardown guards it
  // with wasOpen.
  layouts.resize(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) loadLayouts(i);
}

void TableParts::loadLayouts(std::size_t i) {
  // N is one-based: list 0 uses "?Browse:1:ORIG" and "?Browse:1:USER".
  const std::string n = std::to_string(i + 1);
  switch (table.lists[i].layouts) {
    case LayoutKeeping::None:
      return;
    case LayoutKeeping::F9Switch:
      layouts[i] = std::make_unique<BrowseLayouts>(
          *lists[i], table.procedure, "?Browse:" + n + ":ORIG", "?Browse:" + n + ":USER");
      layouts[i]->Load();
      return;
    case LayoutKeeping::KeptWithDesign: {
      const std::string design = lists[i]->Format();
      const std::string stored = iniGet(table.procedure, "SRCFOriginal?Browse:" + n, "");
      // A stored design that differs from the current one, including none stored yet, records the
      // new design and skips the user layout, discarding it.
      if (stored != design) {
        iniPut(table.procedure, "SRCFOriginal?Browse:" + n, design);
        return;
      }
      // Falls back to the design when no user layout is stored.
      const std::string user = iniGet(table.procedure, "SRCF?Browse:" + n, design);
      if (!user.empty()) lists[i]->SetFormat(user);
      return;
    }
  }
}

void TableParts::saveLayouts(std::size_t i) {
  // F9Switch lists save through their BrowseLayouts; KeptWithDesign lists write the current format
  // under "SRCF?Browse:N".
  if (layouts[i])
    layouts[i]->Save();
  else if (table.lists[i].layouts == LayoutKeeping::KeptWithDesign)
    iniPut(table.procedure, "SRCF?Browse:" + std::to_string(i + 1), lists[i]->Format());
}

// Both Teardowns call this before their base controller's Teardown, so the look is gone before the
// window is torn down.
void TableParts::closing() {
  look.reset();
}

void TableParts::closed() {
  // Clearing makes a second call close nothing; the saved procedure name is restored last.
  for (FileRelations* r : openedFiles) r->CloseFiles();
  openedFiles.clear();
  setCurrentProcedure(previousProcedure);
}

// Returns true only for a Call or Shell button that was pressed, having set flow to Cycle so the
// window stays open; other roles fall through to false.
bool TableParts::accepted(Flow& flow) {
  for (const ButtonRow& b : buttons) {
    if (b.control != window.control()) continue;
    if (b.role == ButtonRole::Call) {
      if (TableProcedure p = table.context->procedure(b.target)) {
        // Screen values go into the buffers before the procedure runs, and the screen is refreshed
        // from them afterwards. A Call whose procedure is absent still cycles.
        window.UpdateItemValues();
        p();
        window.RefreshItems();
      }
      flow = Flow::Cycle;
      return true;
    }
    if (b.role == ButtonRole::Shell) {
      window.UpdateItemValues();
      const TextField field = textField(table, b.field);
      // The address is the target followed by the field's text clipped to its declared width.
      ShellOpen(std::string(b.target) + std::string(clipView(field.data, field.width)));
      flow = Flow::Cycle;
      return true;
    }
  }
  return false;
}

// A field shown on several tabs: the copies not typed into would write back the old value.
void TableParts::showTwins(int control) {
  const auto it = twins.find(control);
  if (it == twins.end() || !window.window()) return;
  // Every twin redisplays, so each shows the value just accepted.
  for (int n : it->second) window.window()->display(n);
}

void TableParts::fieldEvent() {
  const Window* w = window.window();
  // Tells the look only when a look exists and the event's control is a sheet.
  if (look && w && w->has(window.control()) &&
      w->controlKind(window.control()) == ControlKind::Sheet)
    look->tabChanged();
}

bool TableParts::windowEvent() {
  // Any event other than the F9 alert key passes straight through.
  if (window.eventKind() != EventKind::AlertKey || window.keyCode() != key::F9) return false;
  bool any = false;
  for (const auto& l : layouts)
    if (l) {
      l->Toggle();
      any = true;
    }
  // False when no list keeps F9 layouts, so the base controller still sees the key.
  return any;
}

std::vector<ButtonRow> tableButtons(const WindowTable& table) {
  std::vector<ButtonRow> buttons;
  for (const ControlRow& r : table.controls)
    if (r.role != ButtonRole::None) buttons.push_back({r.number, r.role, "", nullptr, r.list});
  buttons.insert(buttons.end(), table.buttons.begin(), table.buttons.end());
  return buttons;
}

// Constructing and discarding the window runs every constructor check without Setup, so no files
// open. A table with a manager is checked as a form.
void checkTable(const WindowTable& table) {
  if (table.manager)
    TableForm form(table);
  else
    TableBrowse browse(table);
}

namespace {
std::vector<RegisteredTable>& tableRegistry() {
  // A function-local static, so registration objects in other translation units can append during
  // static initialisation whatever its order.
  static std::vector<RegisteredTable> tables;
  return tables;
}
}  // namespace

const std::vector<RegisteredTable>& windowTables() {
  return tableRegistry();
}

WindowTableRegistration::WindowTableRegistration(std::initializer_list<RegisteredTable> tables) {
  // Duplicates are kept; registeredTable returns the first with the name.
  tableRegistry().insert(tableRegistry().end(), tables.begin(), tables.end());
}

const WindowTable& registeredTable(std::string_view procedure) {
  for (const RegisteredTable& r : tableRegistry())
    if (procedure == r.name) return r.table();
  throw std::logic_error("no window table " + std::string(procedure));
}

int controlNamed(const std::vector<ControlRow>& controls, std::string_view name) {
  int found = 0;
  for (const ControlRow& r : controls) {
    // A control with a field answers only to its field; its caption is compared only when it has
    // none.
    if (name != (r.field ? r.field : r.text)) continue;
    if (found) throw std::logic_error("more than one control named " + std::string(name));
    found = r.number;
  }
  if (!found) throw std::logic_error("no control named " + std::string(name));
  return found;
}

int controlNamed(std::string_view procedure, std::string_view name) {
  return controlNamed(registeredTable(procedure).controls, name);
}

std::string_view controlField(const std::vector<ControlRow>& controls, int control) {
  for (const ControlRow& r : controls)
    if (r.number == control) return r.field ? r.field : "";
  return "";
}

Binding FieldBinding(const TableFile& file, std::string_view name) {
  // Memos are matched first, ignoring case, and bind the file's memo buffer; otherwise the field
  // binds at its offset in the record buffer.
  for (const MemoDesc& m : file.desc->memos)
    if (equalsNoCase(m.name, name)) return Binding(file.memo, m.size);
  const int i = file.desc->fieldIndex(name);
  if (i < 0) throw std::logic_error("no such field " + std::string(name));
  const FieldDesc& f = file.desc->fields[static_cast<std::size_t>(i)];
  return Binding::field(f.type, static_cast<char*>(file.record) + f.offset, f.size);
}

// ---- browses ----

TableBrowse::TableBrowse(const WindowTable& table)
    : BrowseController(DescribeWindow(table, WindowKind::MdiChild), table.procedure),
      table_(table),
      parts_(std::make_unique<TableParts>(*this, table)) {}

// Defined here because TableParts is incomplete in the header, where unique_ptr could not delete
// it.
TableBrowse::~TableBrowse() = default;

ListBrowser& TableBrowse::list(std::size_t i) {
  // at throws std::out_of_range for an index past the table's lists.
  return *parts_->lists.at(i);
}

Flow TableBrowse::Setup() {
  // Files open before the base Setup; on Fatal, opened is skipped and no layouts load.
  parts_->openFiles();
  const Flow f = BrowseController::Setup();
  if (f == Flow::Fatal) return f;
  parts_->opened();
  return f;
}

Flow TableBrowse::Teardown() {
  parts_->closing();
  // Read before the base Teardown closes the window, so layouts are saved only for a browse that
  // really opened.
  const bool wasOpen = opened();
  const Flow f = BrowseController::Teardown();
  parts_->closed();
  if (wasOpen)
    for (std::size_t i = 0; i < parts_->lists.size(); ++i) parts_->saveLayouts(i);
  return f;
}

Flow TableBrowse::OnAccepted() {
  // The base handles the accept first. Twins refresh, and Call and Shell buttons are served only
  // while the base returned Continue.
  const Flow f = BrowseController::OnAccepted();
  parts_->showTwins(control());
  if (f != Flow::Continue) return f;
  Flow own = f;
  return parts_->accepted(own) ? own : f;
}

Flow TableBrowse::OnFieldEvent() {
  const Flow f = BrowseController::OnFieldEvent();
  parts_->fieldEvent();
  return f;
}

Flow TableBrowse::OnWindowEvent() {
  if (parts_->windowEvent()) return Flow::Cycle;
  return BrowseController::OnWindowEvent();
}

// Blocks the calling thread until the browse closes.
void RunBrowse(const WindowTable& table) {
  TableBrowse w(table);
  w.Run();
}

// ---- forms ----

namespace {
// 0 when the table has no Ok button.
int okControl(const std::vector<ButtonRow>& buttons) {
  for (const ButtonRow& b : buttons)
    if (b.role == ButtonRole::Ok) return b.control;
  return 0;
}
}  // namespace

// Every control with a field joins the history controls. Drop lists need an existing control, a
// source field and a text target. Each required control must edit a field, since CheckCompletion
// reads its binding.
TableForm::TableForm(const WindowTable& table)
    : FormController(DescribeWindow(table, table.formKind), table.procedure),
      table_(table),
      parts_(std::make_unique<TableParts>(*this, table)) {
  std::vector<int> history;
  for (const ControlRow& r : table.controls)
    if (r.field) history.push_back(r.number);
  SetHistoryControls(history);
  for (const DropRow& d : table.dropLists) {
    needControl(table, d.control);
    fieldOf(table, d.source->desc(), d.sourceField);
    const TextField target = textField(table, d.targetField);
    AddDropList(d.control, *d.source, d.sourceField, target.data, target.width);
  }
  for (const RequiredRow& r : table.required)
    if (std::none_of(table.controls.begin(), table.controls.end(),
                     [&r](const ControlRow& c) { return c.number == r.control && c.field; }))
      bad(table, "required control without a field", std::to_string(r.control));
  SetActionTexts(table.actionTexts);
}

TableForm::~TableForm() = default;

ListBrowser& TableForm::list(std::size_t i) {
  return *parts_->lists.at(i);
}

Flow TableForm::PrimeRequest() {
  // Refused Insert and Delete requests end before the base primes anything: a message,
  // RequestCancelled as the response, and Fatal.
  const bool insert = request() == Request::Insert && table_.refused.insert;
  if (insert || (request() == Request::Delete && table_.refused.remove)) {
    ShowMessageBox(insert ? "This form cannot be used to insert a record"
                          : "This form cannot be used to delete a record",
                   "Invalid Request", MessageIcon::Exclamation);
    setResponse(RequestCancelled);
    return Flow::Fatal;
  }
  return FormController::PrimeRequest();
}

Flow TableForm::Setup() {
  parts_->openFiles();
  // The primary relation is the first in relations, matching the table's rule that a form's
  // primary comes first; with none, nullptr.
  SetPrimary(**table_.manager, table_.relations.empty() ? nullptr : *table_.relations.front(),
             okControl(parts_->buttons));
  const Flow f = FormController::Setup();
  if (f == Flow::Fatal) return f;
  parts_->opened();
  return f;
}

Flow TableForm::Teardown() {
  parts_->closing();
  const Flow f = FormController::Teardown();
  parts_->closed();
  return f;
}

Flow TableForm::OnAccepted() {
  Flow own = Flow::Continue;
  // Unlike the browse, a Call or Shell button is served before the form's own accept handling,
  // which then never runs for it.
  if (parts_->accepted(own)) return own;
  const Flow f = FormController::OnAccepted();
  parts_->showTwins(control());
  return f;
}

Flow TableForm::OnFieldEvent() {
  const Flow f = FormController::OnFieldEvent();
  parts_->fieldEvent();
  return f;
}

Flow TableForm::OnWindowEvent() {
  if (parts_->windowEvent()) return Flow::Cycle;
  const Flow f = FormController::OnWindowEvent();
  // After the window opens, a placeholder field holding exactly "1" is blanked and the screen
  // refreshed.
  if (eventKind() == EventKind::OpenWindow && table_.placeholderField) {
    const TextField name = textField(table_, table_.placeholderField);
    if (clipView(name.data, name.width) == "1") {
      assignPadded(name.data, name.width, "");
      RefreshItems();
    }
  }
  return f;
}

Flow TableForm::CheckCompletion() {
  const Flow f = FormController::CheckCompletion();
  // Only Insert and Change requests the base lets continue are checked.
  if (f != Flow::Continue || (request() != Request::Insert && request() != Request::Change))
    return f;
  for (const RequiredRow& r : table_.required) {
    const Binding* b = window()->binding(r.control);
    // A required control with no binding is skipped.
    if (!b) continue;
    const std::string value = textOf(b->get());
    // The value counts as filled when clipping leaves any text; the first blank one shows its
    // message and takes the focus.
    if (!clipView(value.data(), value.size()).empty()) continue;
    ShowMessageBox(r.message, "Required Field", MessageIcon::Exclamation);
    window()->selectControl(r.control);
    return Flow::Cycle;
  }
  return f;
}

}  // namespace rt
