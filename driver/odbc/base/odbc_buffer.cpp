#include "driver/odbc/base/odbc_buffer.h"

#include <algorithm>

#include "platform/unicode.h"

namespace dravik::driver {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "The driver manager must be built for UTF-16.");

std::string FromOdbcText(const SQLWCHAR* aText, SQLLEN aLength) {
  if (!aText) return {};
  if (aLength == SQL_NTS) {
    aLength = 0;
    while (aText[aLength] != 0) ++aLength;
  }
  // Some applications count the terminator into the length.
  while (aLength > 0 && aText[aLength - 1] == 0) --aLength;
  return UnicodeToUTF8(std::u16string(aText, aText + std::max<SQLLEN>(aLength, 0)));
}

TCopiedText CopyToOdbcBuffer(std::string_view aText, const TTextBuffer& aBuffer) {
  std::u16string text = UTF8ToUnicode(aText);
  const SQLLEN length = std::ssize(text);
  const SQLLEN fullLength = length * aBuffer.FUnitsPerCharacter;
  const SQLLEN room = aBuffer.FCapacity / aBuffer.FUnitsPerCharacter;
  if (!aBuffer.FData || room <= 0) return {fullLength, fullLength, aBuffer.FData != nullptr};

  const bool truncated = length >= room;
  if (truncated) {
    text.resize(room - 1);
    const bool endsInHalfAPair = !text.empty() && (text.back() & 0xFC00) == 0xD800;
    if (endsInHalfAPair) text.pop_back();
  }
  std::memcpy(aBuffer.FData, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return {static_cast<SQLLEN>(text.size()) * aBuffer.FUnitsPerCharacter, fullLength, truncated};
}

}  // namespace dravik::driver
