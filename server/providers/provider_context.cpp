#include "server/providers/provider_context.h"

namespace dravik {

std::shared_ptr<TSourceCache> TProviderContext::CacheOf(const TAlias& aAlias) {
  const std::lock_guard lock(FLock);
  std::shared_ptr<TSourceCache>& cache = FCaches[NormalizeAliasName(aAlias.GetName())];
  if (!cache || cache->FAlias != aAlias) cache = std::make_shared<TSourceCache>(aAlias);
  return cache;
}

void TProviderContext::DropCache(std::string_view aAliasName) {
  const std::lock_guard lock(FLock);
  FCaches.erase(NormalizeAliasName(aAliasName));
}

}  // namespace dravik
