#pragma once

#include "tests/support/bank/running_bank.h"
#include "tests/support/server/server_process.h"

namespace dravik::test {

// Runs until it is cancelled, in a bank that AddEndlessQuery has prepared.
constexpr std::string_view kEndlessQuery = "select _ID, @STALL(_ID) from FBNK_SECTOR";
void AddEndlessQuery(const TRunningBank& aBank);

// A running "qxconsole" whose data source TRunningBank::kAlias is the sample bank, with kEndlessQuery.
class TRunningServer : public TServerProcess {
 public:
  explicit TRunningServer(std::string_view aSettings = "", const samples::TBankOptions& aBank = {},
                          TComponentOptions aComponent = {});

  TRunningBank& Bank() { return FBank; }

 private:
  TRunningBank FBank;
};

}  // namespace dravik::test
