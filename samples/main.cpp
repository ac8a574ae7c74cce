#include <fmt/core.h>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/program.h"
#include "samples/account_folder.h"

namespace dravik::samples {
namespace {

int NumberAt(const TArguments& aArguments, std::size_t aPlace, int aDefault) {
  if (aPlace >= aArguments.size()) return aDefault;
  if (const std::optional<int> number = ParseInt(aArguments[aPlace])) return *number;
  throw Exception("\"{}\" is not a number.", aArguments[aPlace]);
}

int Main(const TArguments& aArguments) {
  if (aArguments.empty() || aArguments.size() > 4 || aArguments[0].starts_with('-')) {
    fmt::print(stderr, "Usage: samplebank FOLDER [CUSTOMERS [ACCOUNTS [SEED]]]\n");
    return 2;
  }
  TBankOptions options;
  options.FCustomers = NumberAt(aArguments, 1, options.FCustomers);
  options.FAccounts = NumberAt(aArguments, 2, options.FAccounts);
  options.FSeed = static_cast<std::uint64_t>(NumberAt(aArguments, 3, static_cast<int>(options.FSeed)));
  WriteAccount(TBank(options), aArguments[0]);
  fmt::print("Wrote a bank of {} customers and {} accounts into {}.\n", options.FCustomers, options.FAccounts,
             aArguments[0]);
  return 0;
}

}  // namespace
}  // namespace dravik::samples

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::samples::Main);
}
