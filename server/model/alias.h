#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/alias_name.h"

namespace dravik {

// Whether a parameter of that name holds a secret: "Password" and "PrivateKey", in any case. Secrets are
// stored encrypted and never listed.
bool IsSecretParam(std::string_view aName);

// A data source: one T24 back end and how to log in to it. A plain value. Its secrets, those parameters
// included, are in clear; only the file holds them encrypted.
class TAlias {
 public:
  struct TParam {
    std::string FName;
    std::string FValue;
    bool operator==(const TParam&) const = default;
  };

  const std::string& GetName() const { return FName; }
  const std::string& GetDescription() const { return FDescription; }
  // "JBASE", "ORA" or "MSSQL" when it comes from the list.
  const std::string& GetAliasType() const { return FAliasType; }
  const std::string& GetHost() const { return FHost; }
  const std::string& GetUser() const { return FUser; }
  const std::string& GetPassword() const { return FPassword; }
  // The name's case is ignored.
  std::string GetParam(std::string_view aName, std::string_view aDefault = "") const;
  // In the order in which they were first added.
  const std::vector<TParam>& GetParams() const { return FParams; }

  TAlias& SetName(std::string_view aName);
  TAlias& SetDescription(std::string_view aDescription);
  // Exactly "JBASE" also adds that type's default parameters.
  TAlias& SetAliasType(std::string_view aType);
  TAlias& SetHost(std::string_view aHost);
  TAlias& SetUser(std::string_view aUser);
  TAlias& SetPassword(std::string_view aPassword);
  // Adds the parameter, or replaces its value.
  TAlias& AddParam(std::string_view aName, std::string_view aValue);

  bool operator==(const TAlias&) const = default;

 private:
  std::string FName;
  std::string FDescription;
  std::string FAliasType;
  std::string FHost;
  std::string FUser;
  std::string FPassword;
  std::vector<TParam> FParams;
};

}  // namespace dravik
