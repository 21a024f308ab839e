/*
 * Defines the program-wide buffers and blockLine, which finds line n of a forty-line block by its
 * offset from the first line and throws out_of_range for n outside 1 to 40.
 */
#include "dictionary/Records.h"

#include <stdexcept>
#include <string>

rt::Str<200>& blockLine(rt::Str<200>& first, const char* prefix, const char* stem, int n) {
  if (n < 1 || n > 40)
    throw std::out_of_range(std::string(prefix) + ":" + stem + std::to_string(n));
  auto* base = reinterpret_cast<char*>(&first);
  return *reinterpret_cast<rt::Str<200>*>(base + 200 * static_cast<std::size_t>(n - 1));
}

#define TW_BUFFER(Name, file, BUF, ...) Name##Buffer BUF;
TW_DATA_FILES(TW_BUFFER, TW_NONE)
#undef TW_BUFFER
