// The request a caller leaves for a window and the response the window leaves behind, kept
// by the runtime for the windows it runs.
#pragma once

#include "runtime/ui/WindowController.h"

namespace rt {

// Copies the pending request and clears both globals, as every window does at set-up.
Request takeCallRequest();
void setCallRequest(Request r);
int callResponse();
void setCallResponse(int response);

// A browse over a range hands an insert a buffer already holding the range's fields; the
// form then primes without clearing. Taken (and reset) by the form at set-up.
void setInsertPrimed(bool on);
bool takeInsertPrimed();

}  // namespace rt
