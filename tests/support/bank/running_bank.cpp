#include "tests/support/bank/running_bank.h"

#include <nlohmann/json.hpp>

#include "samples/account_folder.h"

namespace dravik::test {
namespace {

const std::filesystem::path& Written(const samples::TBank& aBank, const TTempFolder& aFolder) {
  samples::WriteAccount(aBank, aFolder.Path());
  return aFolder.Path();
}

}  // namespace

TRunningBank::TRunningBank(const samples::TBankOptions& aOptions, TComponentOptions aComponent)
    : FBank(aOptions), FComponent(Written(FBank, FFolder), std::move(aComponent)) {}

std::string TRunningBank::AliasEntry(std::string_view aName,
                                     const std::map<std::string, std::string>& aParams) const {
  return nlohmann::json{{"Name", aName},
                        {"Description", "The sample bank"},
                        {"Type", "JBASE"},
                        {"Host", Host()},
                        {"Params", aParams}}
      .dump();
}

void TRunningBank::Register(const std::filesystem::path& aDataFolder) const {
  copy_file(BuiltJar(), aDataFolder / "coreclient.jar", std::filesystem::copy_options::overwrite_existing);
  ReplaceFile(aDataFolder / "aliases.json", "[" + AliasEntry() + "]");
}

}  // namespace dravik::test
