// A query typed into a view's query dialog as a user does it.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/ui/QueryByExample.h"
#include "tests/support/TableControls.h"
#include "tests/support/TestDriver.h"

namespace domaintest {

// A view's Find By button, whose caption differs from view to view.
inline int findButton(const rt::Window* view) {
  static const std::pair<std::string_view, const char*> kCaptions[] = {
      {"viewimages", "&Find By.."},
      {"viewforms", "&Find By"},
      {"viewlinks", "&Find By..."},
      {"viewmeta", "&Find By..."},
      {"viewscripts", "&Find By..."}};
  for (const auto& [name, caption] : kCaptions)
    if (view->procedure() == name) return tabletest::Controls{name}(caption);
  throw std::logic_error("no view " + view->procedure());
}

// The view's Find By, Clear, then into the field's value and operator (its first letter) as
// a user tabs through them, and Enter.
inline void typeQuery(rt::TestDriver& driver, rt::Window* view, std::size_t field,
                      const std::string& value, char op) {
  ASSERT_TRUE(driver.press(view, findButton(view)));
  rt::Window* dialog = driver.waitForWindow("QueryWindow");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(driver.press(dialog, rt::QueryWindow::kClear));
  for (std::size_t i = 0; i < field; ++i) {
    driver.hitKey(Qt::Key_Tab);
    driver.hitKey(Qt::Key_Tab);
  }
  ASSERT_TRUE(driver.typeKeys(value));
  driver.hitKey(Qt::Key_Tab);
  ASSERT_TRUE(driver.typeKeys(std::string(1, op)));
  driver.hitKey(Qt::Key_Return);
  ASSERT_TRUE(driver.waitForClose("QueryWindow"));
}

}  // namespace domaintest
