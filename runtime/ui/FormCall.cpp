/*
 * Keeps one pending request, one response and one insert-primed flag in file-level globals; each
 * take function reads its value and resets it, so a value is consumed once.
 */
#include "runtime/ui/FormCall.h"

#include <cstdint>

namespace rt {

namespace {
std::uint8_t request = 0;
std::uint8_t response = 0;
bool insertPrimed = false;
}  // namespace

Request takeCallRequest() {
  const std::uint8_t r = request;
  request = 0;
  response = 0;
  // A stored value above View's comes back as None.
  return r <= static_cast<std::uint8_t>(Request::View) ? static_cast<Request>(r) : Request::None;
}

void setCallRequest(Request r) {
  request = static_cast<std::uint8_t>(r);
}

int callResponse() {
  return response;
}

void setCallResponse(int r) {
  response = static_cast<std::uint8_t>(r);
}

void setInsertPrimed(bool on) {
  insertPrimed = on;
}

bool takeInsertPrimed() {
  const bool on = insertPrimed;
  insertPrimed = false;
  return on;
}

}  // namespace rt
