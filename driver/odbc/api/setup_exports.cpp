// The entry points that an ODBC administrator calls.

#include <odbcinst.h>

#include "driver/odbc/api/guard.h"
#include "driver/odbc/dsn/config_dsn.h"

using namespace dravik::driver;

namespace {

std::string Text(LPCSTR aText) {
  return aText ? aText : "";
}

std::string Text(LPCWSTR aText) {
  return FromOdbcText(aText);
}

// The attributes are NUL-terminated items, and an empty one ends the list. They are kept with the NULs
// between them.
template <typename TCharacter>
std::string List(const TCharacter* aList) {
  std::string list;
  for (const TCharacter* item = aList; item && *item != 0;) {
    const TCharacter* end = item;
    while (*end != 0) ++end;
    list.append(Text(item)).push_back('\0');
    item = end + 1;
  }
  return list;
}

template <typename TText>
BOOL Configure(HWND aParent, WORD aRequest, TText aDriver, TText aAttributes) {
  try {
    ConfigureDSN(aParent != nullptr, aRequest, Text(aDriver), List(aAttributes));
    return SQL_TRUE;
  } catch (const std::exception& error) {
    SQLPostInstallerError(ODBC_ERROR_REQUEST_FAILED, error.what());
    return SQL_FALSE;
  }
}

}  // namespace

extern "C" {

BOOL INSTAPI ConfigDSN(HWND aParent, WORD aRequest, LPCSTR aDriver, LPCSTR aAttributes) {
  return Configure(aParent, aRequest, aDriver, aAttributes);
}

BOOL INSTAPI ConfigDSNA(HWND aParent, WORD aRequest, LPCSTR aDriver, LPCSTR aAttributes) {
  return Configure(aParent, aRequest, aDriver, aAttributes);
}

BOOL INSTAPI ConfigDSNW(HWND aParent, WORD aRequest, LPCWSTR aDriver, LPCWSTR aAttributes) {
  return Configure(aParent, aRequest, aDriver, aAttributes);
}

BOOL INSTAPI ConfigDriverW(HWND, WORD, LPCWSTR, LPCWSTR, LPWSTR, WORD, WORD*) {
  return SQL_FALSE;
}

BOOL INSTAPI ConfigTranslator(HWND, DWORD*) {
  return SQL_TRUE;
}

}  // extern "C"
