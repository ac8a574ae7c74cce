#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "samples/bank.h"
#include "tests/support/bank/component.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// The sample bank in a temporary folder, behind the running component. Its companies are BNK and EU1; its
// files are listed in samples/bank.h, its user-defined fields in samples/account_folder.h.
class TRunningBank {
 public:
  static constexpr std::string_view kAlias = "BANK";

  explicit TRunningBank(const samples::TBankOptions& aOptions = {}, TComponentOptions aComponent = {});

  // What a query must find.
  const samples::TBank& Bank() const { return FBank; }
  const samples::TTable& Table(std::string_view aName) const { return FBank.Table(aName); }

  // The account. The component reads it afresh for each request, so a test may add or change records.
  const TTempFolder& Folder() const { return FFolder; }
  TComponent& Component() { return FComponent; }
  std::string Host() const { return FComponent.Host(); }

  // One object of "aliases.json".
  std::string AliasEntry(std::string_view aName = kAlias,
                         const std::map<std::string, std::string>& aParams = {}) const;

  // Gives a server's data folder "coreclient.jar" and an "aliases.json" with the one data source kAlias.
  void Register(const std::filesystem::path& aDataFolder) const;

 private:
  samples::TBank FBank;
  TTempFolder FFolder;
  TComponent FComponent;
};

}  // namespace dravik::test
