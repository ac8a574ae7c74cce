#include "driver/odbc/dsn/dsn_settings.h"

#include <functional>

#include "driver/odbc/dsn/dsn_repo.h"
#include "driver/odbc/link/server.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
namespace {

using TRepo = TDSNSettingsRepoRegistry;

struct TKey {
  const char* FName;
  std::string TDSNSettings::*FValue;
};

constexpr TKey kKeys[] = {{"host", &TDSNSettings::FHost},
                          {"alias", &TDSNSettings::FAlias},
                          {"company", &TDSNSettings::FCompany},
                          {"autoexpand", &TDSNSettings::FAutoExpand},
                          {"loglevel", &TDSNSettings::FLogLevel}};

std::string Choice(const std::string& aName, const std::string& aDescription) {
  return fmt::format("{} ({})", aName, aDescription);
}

// A server keeps a session until it is told otherwise, so it is closed when the question fails too.
void InSession(const std::string& aAddress, const std::string& aConnectionText,
               const std::function<void(IServer&, const TConnectAnswer&)>& aAsk) {
  const auto server = GetServer();
  const TConnectAnswer session = server->Connect(aAddress, aConnectionText);
  const auto disconnect = [&] {
    try {
      server->Disconnect(session.FSessionId);
    } catch (const std::exception&) {
      // The question's own outcome is what the user needs to see.
    }
  };
  try {
    aAsk(*server, session);
  } catch (...) {
    disconnect();
    throw;
  }
  disconnect();
}

}  // namespace

TDSNSettings TDSNSettings::Load(const std::string& aName) {
  TDSNSettings settings{.FName = aName};
  for (const TKey& key : kKeys) settings.*key.FValue = TRepo::GetKey(aName, key.FName);
  return settings;
}

void TDSNSettings::Save(const std::string& aDriver, const std::string& aOldName) const {
  if (FName.empty()) throw Exception("Name missing");
  if (FAlias.empty()) throw Exception("Alias missing");
  if (FCompany.empty()) throw Exception("Company missing");

  TRepo::SaveDSN(FName, aDriver);
  for (const TKey& key : kKeys) TRepo::SaveKey(FName, key.FName, this->*key.FValue);
  // Last, so that a new name that is refused does not cost the old data source. Names ignore case.
  if (!aOldName.empty() && !SameText(aOldName, FName)) TRepo::DeleteDSN(aOldName);
}

std::string TDSNSettings::GetAliasName() const {
  return std::string(ExtractWordAt(FAlias, 1, " "));
}

std::string TDSNSettings::GetCompanyName() const {
  return std::string(ExtractWordAt(FCompany, 1, " "));
}

TLogLevel TDSNSettings::GetLogLevel() const {
  const int level = FLogLevel.empty() ? -1 : FLogLevel.front() - '0';
  return level >= llNone && level <= llAll ? static_cast<TLogLevel>(level) : llError;
}

std::vector<std::string> AskForAliases(const TDSNSettings& aSettings) {
  std::vector<std::string> aliases;
  InSession(aSettings.FHost, "", [&](IServer& server, const TConnectAnswer& session) {
    for (const TAliasEntry& alias : server.GetAliasList(session.FSessionId)) {
      aliases.push_back(Choice(alias.FName, alias.FDescription));
    }
  });
  return aliases;
}

TCompanyChoices AskForCompanies(const TDSNSettings& aSettings) {
  TCompanyChoices choices;
  InSession(aSettings.FHost, "alias=" + aSettings.GetAliasName(),
            [&](IServer& server, const TConnectAnswer& session) {
              choices.FProductName = session.FProductName;
              for (const TCompanyEntry& company : server.GetCompanyList(session.FSessionId)) {
                choices.FCompanies.push_back(Choice(company.FMnm, company.FName));
              }
            });
  return choices;
}

}  // namespace dravik::driver
