// The message box a user sees next: its caption and its text (lines joined with "|"), each
// as a matcher says (a string for the whole, HasSubstr for a part).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// What one box said.
struct Shown {
  std::string caption, text;
  bool operator==(const Shown&) const = default;
};

// Answers the boxes of a run as they come, with `answers` in turn and then "OK", and gives
// what they said: until none comes within `lastWaitMs` once the answers are spent, or `over`
// says the run has ended.
inline std::vector<Shown> answerBoxes(TestDriver& driver, const std::vector<std::string>& answers,
                                      int lastWaitMs, const std::function<bool()>& over = {}) {
  std::vector<Shown> shown;
  std::size_t next = 0;
  for (;;) {
    driver.waitUntil([&] { return driver.messageBox() != nullptr || (over && over()); },
                     next < answers.size() ? 20000 : lastWaitMs);
    QMessageBox* box = driver.messageBox();
    if (!box) break;
    shown.push_back({driver.messageCaption(box), driver.messageText(box)});
    EXPECT_TRUE(driver.answer(next < answers.size() ? answers[next++] : "OK"));
    driver.pump();
  }
  return shown;
}

}  // namespace rt::testing
