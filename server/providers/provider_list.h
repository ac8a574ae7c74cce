#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/error.h"
#include "platform/factory_registry.h"
#include "server/model/alias_list.h"
#include "server/providers/provider.h"
#include "server/providers/provider_context.h"

namespace dravik {

struct EInvalidAlias : Exception {
  using Exception::Exception;
};

// Makes providers by the name of a data source. Filled at start-up; afterwards any thread may call.
class TProviderList {
 public:
  using TSignature = std::unique_ptr<IProvider>(const TAlias&, TProviderContext&);

  TProviderList(const TAliasList& aAliases, TProviderContext& aContext)
      : FAliases(aAliases), FContext(aContext) {}

  // aName is a data source's type, in any case.
  void Register(std::string_view aName, std::function<TSignature> aFactory);

  // A new, connected provider for that data source.
  std::unique_ptr<IProvider> Get(std::string_view aName) const;
  // As Get, but not yet connected: it has asked its back end nothing.
  std::unique_ptr<IProvider> Make(std::string_view aName) const;

 private:
  const TAliasList& FAliases;
  TProviderContext& FContext;
  TFactoryRegistry<TSignature> FProviders;
};

}  // namespace dravik
