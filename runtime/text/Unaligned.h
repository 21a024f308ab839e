// Values at any offset of a packed record: read and written byte-wise, as a packed field may
// not be aligned for its type.
#pragma once

#include <cstring>

namespace rt {

template <class T>
T loadUnaligned(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void storeUnaligned(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace rt
