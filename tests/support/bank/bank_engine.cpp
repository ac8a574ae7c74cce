#include "tests/support/bank/bank_engine.h"

#include "tests/support/bank/running_bank.h"

namespace dravik::test {

void TDirectClients::Manage(TComponent& aComponent) {
  FComponent = &aComponent;
  const std::lock_guard lock(FKeyLock);
  FKey = aComponent.Key();
}

bool TDirectClients::Start(TParamList& /*aParams*/) {
  ++FStartCount;
  if (!FComponent) return false;
  FComponent->Start();
  const std::lock_guard lock(FKeyLock);
  FKey = FComponent->Key();
  return true;
}

std::string TDirectClients::KeyOf(const std::string& /*aAddress*/, int /*aPort*/) {
  const std::lock_guard lock(FKeyLock);
  return FKey;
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
