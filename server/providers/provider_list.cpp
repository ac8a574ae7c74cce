#include "server/providers/provider_list.h"

namespace dravik {

void TProviderList::Register(std::string_view aName, std::function<TSignature> aFactory) {
  FProviders.Register(aName, std::move(aFactory));
}

std::unique_ptr<IProvider> TProviderList::Get(std::string_view aName) const {
  std::unique_ptr<IProvider> provider = Make(aName);
  provider->Connect();
  return provider;
}

std::unique_ptr<IProvider> TProviderList::Make(std::string_view aName) const {
  const std::optional<TAlias> alias = FAliases.Find(aName);
  if (!alias) throw EInvalidAlias("Alias \"{}\" not found.", aName);
  const auto* factory = FProviders.Find(alias->GetAliasType());
  if (!factory) throw Exception("Provider \"{}\" not found.", alias->GetAliasType());
  return (*factory)(*alias, FContext);
}

}  // namespace dravik
