// A registered window's controls as a user knows them, by the field they edit or their
// caption, and its lists in the order of its table, so that no test restates a number.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/ui/TableWindows.h"
#include "runtime/ui/Window.h"

namespace tabletest {

struct Controls {
  std::string_view procedure;

  int operator()(std::string_view name) const { return rt::controlNamed(procedure, name); }
  int list(std::size_t i = 0) const { return rt::registeredTable(procedure).lists.at(i).control; }
  // The i-th of the controls that edit one field (from 0), in the order of the table.
  int nth(std::string_view field, std::size_t i) const {
    for (const rt::ControlRow& r : table().controls)
      if (r.field && field == r.field && i-- == 0) return r.number;
    throw std::logic_error("too few controls for " + std::string(field));
  }
  // The button of a role that drives a list (Insert, Change, Delete).
  int button(rt::ButtonRole role, std::size_t list = 0) const {
    for (const rt::ButtonRow& b : rt::tableButtons(table()))
      if (b.role == role && b.list == list) return b.control;
    throw std::logic_error(std::string(procedure) + ": no such button");
  }
  // The one control of a kind (its sheet, its image).
  int only(rt::ControlKind kind) const {
    return row([kind](const rt::ControlRow& r) { return r.kind == kind; }).number;
  }
  int sheet() const { return only(rt::ControlKind::Sheet); }
  // The drop list that fills a field.
  int dropList(std::string_view field) const {
    for (const rt::DropRow& d : table().dropLists)
      if (field == d.targetField) return d.control;
    throw std::logic_error("no drop list for " + std::string(field));
  }
  // The button that hands a field to the desktop (Web, Mail To).
  int shell(std::string_view field) const {
    for (const rt::ButtonRow& b : rt::tableButtons(table()))
      if (b.role == rt::ButtonRole::Shell && b.field && field == b.field) return b.control;
    throw std::logic_error("no shell button for " + std::string(field));
  }
  // The control with a caption on the tab of a field's control ("..." beside a path).
  int beside(std::string_view field, std::string_view caption) const {
    const int of = (*this)(field);
    const int tab = row([of](const rt::ControlRow& r) { return r.number == of; }).parent;
    return row([&](const rt::ControlRow& r) { return r.parent == tab && caption == r.text; })
        .number;
  }
  // The entry of a list's locator in its first order.
  int locator(std::size_t i = 0) const { return table().lists.at(i).orders.at(0).locatorControl; }
  const rt::WindowTable& table() const { return rt::registeredTable(procedure); }

 private:
  template <class Pred>
  const rt::ControlRow& row(Pred pred) const {
    for (const rt::ControlRow& r : table().controls)
      if (pred(r)) return r;
    throw std::logic_error(std::string(procedure) + ": no such control");
  }
};

// A control with neither field nor caption, by the program variable it shows.
inline int boundTo(const rt::Window* w, const void* variable) {
  for (int c : w->controls())
    if (const rt::Binding* b = w->binding(c); b && b->address() == variable) return c;
  throw std::logic_error(w->procedure() + ": no control shows that variable");
}

}  // namespace tabletest
