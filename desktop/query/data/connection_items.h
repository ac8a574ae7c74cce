#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Connection strings, in ODBC's form (values in braces) and in ADO's (values in double quotes), as rows.
namespace dravik {

// What stands in for a secret on the screen, and in front of it in the settings file.
constexpr std::string_view kSecretMask = "********";
constexpr std::string_view kEncryptedPrefix = "encrypted:";

struct TConnectionItem {
  std::string FKey;
  std::string FValue;                      // without double quotes, but with its braces; empty when nested
  std::vector<TConnectionItem> FChildren;  // the value was a connection string itself

  bool IsNested() const { return !FChildren.empty(); }
  // A password, braces that hold one, or what stands in for either.
  bool IsSecret() const;
  bool HasKey(std::string_view aKey) const;
  // The value as the driver will understand it.
  std::string PlainValue() const;
};
using TConnectionItems = std::vector<TConnectionItem>;

TConnectionItems ParseConnectionString(std::string_view aText);
std::string BuildConnectionString(const TConnectionItems& aItems);

// The text with every password that is not empty, nested ones included, put through aChange.
std::string ChangeSecrets(std::string_view aText,
                          const std::function<std::string(const TConnectionItem&)>& aChange);

std::string MaskSecrets(std::string_view aText);
// Gives each masked password of aEdited the value that it has in aOriginal.
std::string UnmaskSecrets(std::string_view aEdited, std::string_view aOriginal);

// The attributes under their ODBC names, none of them nested. Raises for a provider other than MSDASQL.
TConnectionItems OdbcItems(std::string_view aText);
std::string ToOdbcConnectionString(std::string_view aText);

}  // namespace dravik
