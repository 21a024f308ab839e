// A registered window's controls as a user knows them, by the field they edit or their
// caption, and its lists in the order of its table, so that no test restates a number.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/ui/TableWindows.h"

namespace tabletest {

struct Controls {
  std::string_view procedure;

  int operator()(std::string_view name) const { return rt::controlNamed(procedure, name); }
  int list(std::size_t i = 0) const { return rt::registeredTable(procedure).lists.at(i).control; }
  const rt::WindowTable& table() const { return rt::registeredTable(procedure); }
};

}  // namespace tabletest
