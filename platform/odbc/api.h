#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/unicode.h"

// The driver manager's interface, with the conversions that its calls need. For the sources of this folder.
namespace dravik {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

inline SQLPOINTER AsAttribute(std::uintptr_t aValue) {
  return reinterpret_cast<SQLPOINTER>(aValue);
}

// A text argument of a narrow (SQLCHAR) or a wide (SQLWCHAR) call.
template <typename TChar>
class TOdbcArgument {
 public:
  explicit TOdbcArgument(std::optional<std::string_view> aText) : FGiven(aText.has_value()) {
    if constexpr (sizeof(TChar) == 1) {
      FText = aText.value_or("");
    } else {
      FText = UTF8ToUnicode(aText.value_or(""));
    }
  }

  TChar* Get() { return FGiven ? reinterpret_cast<TChar*>(FText.data()) : nullptr; }
  SQLSMALLINT Length() const { return FGiven ? SQL_NTS : 0; }

 private:
  bool FGiven;
  std::conditional_t<sizeof(TChar) == 1, std::string, std::u16string> FText;
};

// The text that a call left in a buffer, up to its NUL.
inline std::string FromBuffer(const SQLCHAR* aBuffer) {
  return reinterpret_cast<const char*>(aBuffer);
}
inline std::string FromBuffer(const SQLWCHAR* aBuffer) {
  return UnicodeToUTF8(reinterpret_cast<const char16_t*>(aBuffer));
}

// Runs aCall with a character and the function of the width that the driver takes.
template <typename TNarrowFunction, typename TWideFunction, typename TCall>
auto InWidth(bool aNarrow, TNarrowFunction aNarrowFunction, TWideFunction aWideFunction, TCall aCall) {
  return aNarrow ? aCall(SQLCHAR{}, aNarrowFunction) : aCall(SQLWCHAR{}, aWideFunction);
}

}  // namespace dravik
