#include "server/shell/services/data_source_record.h"

#include <fmt/core.h>

#include <array>

#include "platform/ascii.h"

namespace dravik {
namespace {

struct TTypeName {
  std::string_view FDSType;
  std::string_view FAliasType;
};

// Any other type has the same name on both sides.
constexpr std::array<TTypeName, 2> kTypeNames{{{kJbaseDSType, "JBASE"}, {"ORACLE", "ORA"}}};

std::string_view Translate(std::string_view aName, std::string_view TTypeName::*aFrom,
                           std::string_view TTypeName::*aTo) {
  for (const TTypeName& type : kTypeNames) {
    if (type.*aFrom == aName) return type.*aTo;
  }
  return aName;
}

}  // namespace

TDataSourceRecord ToDataSourceRecord(const TAlias& aAlias) {
  TDataSourceRecord record{
      .FName = aAlias.GetName(),
      .FDescription = aAlias.GetDescription(),
      .FDSType = std::string(Translate(aAlias.GetAliasType(), &TTypeName::FAliasType, &TTypeName::FDSType)),
      .FHost = aAlias.GetHost(),
      .FUser = aAlias.GetUser(),
      .FSchema = aAlias.GetParam("Schema"),
      .FCompression = aAlias.GetParam("Compression") == "1"};
  for (const auto& [name, value] : aAlias.GetParams()) {
    if (SameText(name, "Schema") || SameText(name, "Compression")) continue;
    record.FParameters.push_back(fmt::format("{}={}", name, IsSecretParam(name) ? "" : value));
  }
  return record;
}

TAlias ToAlias(const TDataSourceRecord& aRecord, const TAlias& aStored) {
  TAlias alias;
  alias.SetName(aRecord.FName)
      .SetDescription(aRecord.FDescription)
      .SetAliasType(Translate(aRecord.FDSType, &TTypeName::FDSType, &TTypeName::FAliasType))
      .SetHost(aRecord.FHost)
      .SetUser(aRecord.FUser)
      .SetPassword(aRecord.FPassword.empty() ? aStored.GetPassword() : aRecord.FPassword)
      .AddParam("Schema", aRecord.FSchema);
  if (aRecord.FCompression) {
    alias.AddParam("Compression", "1");
  } else if (const std::string stored = aStored.GetParam("Compression", "1"); stored != "1") {
    // A jBASE source compresses unless told otherwise, so dropping this would switch it on again.
    alias.AddParam("Compression", stored);
  }
  for (const std::string_view line : aRecord.FParameters) {
    const std::string_view name = line.substr(0, line.find('='));
    if (name.empty()) continue;
    const std::string_view value = line.substr(std::min(name.size() + 1, line.size()));
    const std::string stored = aStored.GetParam(name);
    alias.AddParam(name, value.empty() && IsSecretParam(name) ? std::string_view(stored) : value);
  }
  return alias;
}

}  // namespace dravik
