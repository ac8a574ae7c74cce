#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/foundation/logger.h"

namespace dravik::driver {

constexpr std::array<std::string_view, 5> kLogLevelItems{"0 - None", "1 - Errors", "2 - Info", "3 - Debug",
                                                         "5 - Full"};

// The keys of one data source, as they are stored.
struct TDSNSettings {
  static TDSNSettings Load(const std::string& aName);

  // Raises "Name missing", "Alias missing" or "Company missing" before anything is written. A data source
  // that was opened as aOldName is renamed.
  void Save(const std::string& aDriver, const std::string& aOldName) const;

  // The alias and the company are stored with their descriptions behind them; these give the names alone.
  std::string GetAliasName() const;
  std::string GetCompanyName() const;
  TLogLevel GetLogLevel() const;

  std::string FName;
  std::string FHost;
  std::string FAlias;
  std::string FCompany;
  std::string FAutoExpand;
  std::string FLogLevel;
};

// What the server at aSettings.FHost offers, as the texts to store.
std::vector<std::string> AskForAliases(const TDSNSettings& aSettings);

struct TCompanyChoices {
  std::string FProductName;
  std::vector<std::string> FCompanies;
};

// The same for the companies of aSettings.FAlias.
TCompanyChoices AskForCompanies(const TDSNSettings& aSettings);

}  // namespace dravik::driver
