/*
 * Converts between Values and the fields of a packed record in place. field() picks a Binding for
 * a record field type and address, get() reads the field into a Value, set() writes a Value back,
 * and limit() gives the largest value a numeric field holds. Numbers, dates and times are read and
 * written through loadUnaligned/storeUnaligned, so a field at any offset works. set() returns
 * false and leaves the field untouched when it cannot store the value, for example an out-of-range
 * integer, text too long for a whole-value field, or no decimal form.
 */
#include "runtime/ui/Binding.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/text/Unaligned.h"

namespace rt {
namespace {

// Integers are stored rounded and never wrapped.
template <class T>
bool storeInteger(void* p, const Value& v) {
  // Rounding comes before the range check, so 255.4 stores 255 in a Byte while 255.6 becomes 256
  // and is refused. NaN and infinities are refused too. The check must precede the cast, since
  // converting an out-of-range double to an integer type is undefined behaviour.
  const double d = std::round(numberOf(v));
  if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
      d > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  storeUnaligned(p, static_cast<T>(d));
  return true;
}

// A DateValue gives its day directly. Any other Value is taken as a number and rounded to nearest
// with halves away from zero, so 2.5 becomes 3.
std::int32_t dayOf(const Value& v) {
  if (const auto* d = std::get_if<DateValue>(&v)) return d->day;
  return static_cast<std::int32_t>(std::lround(numberOf(v)));
}

std::int32_t timeOf(const Value& v) {
  if (const auto* t = std::get_if<TimeValue>(&v)) return t->time;
  return static_cast<std::int32_t>(std::lround(numberOf(v)));
}

}  // namespace

// Only String fields carry their size, which becomes the text width. Every other type is sized by
// its C++ type alone. An enum value outside these cases gets a default Binding.
Binding Binding::field(FieldType type, void* address, std::size_t size) {
  switch (type) {
    case FieldType::String:
      return Binding(static_cast<char*>(address), size);
    case FieldType::Date:
      return Binding(Type::Date, address);
    case FieldType::Time:
      return Binding(Type::Time, address);
    case FieldType::Byte:
      return Binding(Type::Byte, address);
    case FieldType::Short:
      return Binding(Type::Short, address);
    case FieldType::Long:
      return Binding(Type::Long, address);
    case FieldType::Real:
      return Binding(Type::Real, address);
    case FieldType::Decimal:
      return Binding(Type::Decimal, address);
  }
  return Binding();
}

Value Binding::get() const {
  switch (type_) {
    case Type::None:
      return std::string();
    case Type::Text:
      return std::string(clipView(static_cast<const char*>(ptr_), width_));
    case Type::CText: {
      const char* p = static_cast<const char*>(ptr_);
      // The text stops at the first NUL or at width_, whichever comes first. strnlen never reads
      // past the field, even if it holds no terminator.
      return std::string(p, strnlen(p, width_));
    }
    case Type::Byte:
      return static_cast<double>(loadUnaligned<std::uint8_t>(ptr_));
    case Type::Short:
      return static_cast<double>(loadUnaligned<std::int16_t>(ptr_));
    case Type::Long:
      return static_cast<double>(loadUnaligned<std::int32_t>(ptr_));
    case Type::Real:
      return loadUnaligned<double>(ptr_);
    case Type::Decimal:
      return loadUnaligned<rt::Decimal>(ptr_);
    case Type::Date:
      return DateValue{loadUnaligned<std::int32_t>(ptr_)};
    case Type::Time:
      return TimeValue{loadUnaligned<std::int32_t>(ptr_)};
  }
  return std::string();
}

bool Binding::set(const Value& v) const {
  switch (type_) {
    case Type::None:
      return false;
    case Type::Text: {
      const std::string t = textOf(v);
      // With whole_ set, text longer than the field is refused rather than cut. Otherwise
      // assignPadded fits it to width_.
      if (whole_ && clipView(t.data(), t.size()).size() > width_) return false;
      assignPadded(static_cast<char*>(ptr_), width_, t);
      return true;
    }
    case Type::CText: {
      // A zero width leaves no room even for the terminator.
      if (width_ == 0) return false;
      const std::string t = textOf(v);
      // Cut at the width, never inside a UTF-8 sequence, then terminate.
      std::size_t keep = std::min(t.size(), width_ - 1);
      // Example with width 3 and t = "aéx" (bytes a, C3, A9, x): keep starts at 2, t[2] is the
      // continuation byte A9, so keep drops to 1 and "a" is stored.
      while (keep > 0 && keep < t.size() && (static_cast<unsigned char>(t[keep]) & 0xC0) == 0x80)
        --keep;
      char* p = static_cast<char*>(ptr_);
      std::memcpy(p, t.data(), keep);
      p[keep] = '\0';
      return true;
    }
    case Type::Byte:
      return storeInteger<std::uint8_t>(ptr_, v);
    case Type::Short:
      return storeInteger<std::int16_t>(ptr_, v);
    case Type::Long:
      return storeInteger<std::int32_t>(ptr_, v);
    case Type::Real:
      // A Real takes any number unchecked, so this case always succeeds.
      storeUnaligned(ptr_, numberOf(v));
      return true;
    case Type::Decimal: {
      const auto d = decimalOf(v);
      if (!d) return false;
      storeUnaligned(ptr_, *d);
      return true;
    }
    case Type::Date:
      storeUnaligned(ptr_, dayOf(v));
      return true;
    case Type::Time:
      storeUnaligned(ptr_, timeOf(v));
      return true;
  }
  return false;
}

std::optional<double> Binding::limit() const {
  switch (type_) {
    case Type::Byte:
      return std::numeric_limits<std::uint8_t>::max();
    case Type::Short:
      return std::numeric_limits<std::int16_t>::max();
    case Type::Long:
      return std::numeric_limits<std::int32_t>::max();
    case Type::Decimal:
      return Decimal::kMax / 100.0;
    // Text, date, time and unbound fields have no numeric limit.
    default:
      return std::nullopt;
  }
}

}  // namespace rt
