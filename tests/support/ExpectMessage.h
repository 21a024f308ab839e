// The message box a user sees next: its caption and its text (lines joined with "|"), each
// as a matcher says (a string for the whole, HasSubstr for a part).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestDriver.h"

namespace rt::testing {

// A button of the box: a button:: value, or the text of one of the box's own buttons.
struct Press {
  Press(int v) : value(v) {}         // NOLINT: a value reads as the button
  Press(const char* t) : text(t) {}  // NOLINT: so does a text
  int value = 0;
  const char* text = nullptr;
};

// Waits for the box and checks it; presses `button` then, when given, whatever it said.
inline ::testing::AssertionResult expectMessage(
    TestDriver& driver, const ::testing::Matcher<const std::string&>& caption,
    const ::testing::Matcher<const std::string&>& text = ::testing::_, Press button = 0) {
  QMessageBox* box = driver.waitForMessageBox();
  if (!box) return ::testing::AssertionFailure() << "no message box";
  const std::string shownCaption = driver.messageCaption(box);
  const std::string shownText = driver.messageText(box);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (!caption.Matches(shownCaption) || !text.Matches(shownText)) {
    result = ::testing::AssertionFailure()
             << "the box says " << ::testing::PrintToString(shownCaption) << ": "
             << ::testing::PrintToString(shownText) << "\nexpected caption "
             << ::testing::DescribeMatcher<const std::string&>(caption) << " and text "
             << ::testing::DescribeMatcher<const std::string&>(text);
  }
  const bool pressed = button.text    ? driver.answer(std::string_view(button.text))
                       : button.value ? driver.answer(button.value)
                                      : true;
  if (!pressed) return ::testing::AssertionFailure() << "the box has no such button";
  return result;
}

}  // namespace rt::testing
