#include "tests/support/server/running_server.h"

namespace dravik::test {

void AddEndlessQuery(const TRunningBank& aBank) {
  const auto program = aBank.Folder().Write("programs/STALL", "#!/bin/sh\nexec sleep 3600\n");
  permissions(program, std::filesystem::perms::owner_all);
  aBank.Folder().Write("programs/STALL.type", "C.10\n");
}

TRunningServer::TRunningServer(std::string_view aSettings, const samples::TBankOptions& aBank,
                               TComponentOptions aComponent)
    : TServerProcess(aSettings), FBank(aBank, std::move(aComponent)) {
  AddEndlessQuery(FBank);
  FBank.Register(Path());
  Start();
}

}  // namespace dravik::test
