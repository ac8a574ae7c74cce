#pragma once

#include <sqlext.h>

#include <cstring>
#include <string>
#include <string_view>

// The application's arguments and buffers. Its text is UTF-16, ours UTF-8; any of its pointers may be null.
namespace dravik::driver {

// aLength counts characters; SQL_NTS reads to the NUL, and any other negative length gives the empty text.
// NULs at the end of the counted text are its terminator.
std::string FromOdbcText(const SQLWCHAR* aText, SQLLEN aLength = SQL_NTS);

// Writes a number as the type that aTarget points to.
template <typename TTarget, typename TValue>
void Store(TTarget* aTarget, TValue aValue) {
  const auto value = static_cast<TTarget>(aValue);
  // Row-wise binding puts values wherever the application's structure has them, aligned or not.
  if (aTarget) std::memcpy(static_cast<void*>(aTarget), &value, sizeof value);
}

// The same, through an untyped pointer.
template <typename TTarget, typename TValue>
void StoreAs(SQLPOINTER aTarget, TValue aValue) {
  Store(static_cast<TTarget*>(aTarget), aValue);
}

// Where a text is to go. The standard measures some of these in characters and some in bytes.
struct TTextBuffer {
  static TTextBuffer InCharacters(SQLPOINTER aData, SQLLEN aCapacity) { return {aData, aCapacity, 1}; }
  static TTextBuffer InBytes(SQLPOINTER aData, SQLLEN aCapacity) {
    return {aData, aCapacity, sizeof(SQLWCHAR)};
  }

  SQLPOINTER FData;
  SQLLEN FCapacity;
  SQLLEN FUnitsPerCharacter;
};

// Lengths are in the buffer's unit, without the NUL.
struct TCopiedText {
  SQLLEN FLength;  // of what was copied; of the whole text when there was no room at all
  SQLLEN FFullLength;
  bool FTruncated;  // a buffer was given and is too small
};

// Copies as much as fits, and a NUL.
TCopiedText CopyToOdbcBuffer(std::string_view aText, const TTextBuffer& aBuffer);

}  // namespace dravik::driver
