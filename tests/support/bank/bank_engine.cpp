#include "tests/support/bank/bank_engine.h"

#include "tests/support/bank/running_bank.h"

namespace dravik::test {

bool TDirectClients::Start(TParamList& /*aParams*/) {
  ++FStartCount;
  if (FComponent) FComponent->Start();
  return FComponent != nullptr;
}

void TDirectClients::Stop(const TParamList& /*aParams*/) {
  if (FComponent) FComponent->Stop();
}

TBankEngine::TBankEngine(const std::string& aHost, const THostTimeLimits& aLimits) {
  copy_file(BuiltJar(), Folder() / "coreclient.jar");
  RegisterJbaseProvider(Engine().ProviderList(), Clients(), aLimits);
  AddAlias(FAlias.SetName(TRunningBank::kAlias).SetAliasType("JBASE").SetHost(aHost));
}

}  // namespace dravik::test
