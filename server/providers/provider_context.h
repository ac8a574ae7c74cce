#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/model/alias.h"
#include "server/model/cache.h"
#include "server/model/record_list.h"
#include "server/model/tables.h"

namespace dravik {

class TServerConfig;
class TWorkerPool;

// What has been read from one data source and is kept for all its providers.
struct TSourceCache {
  explicit TSourceCache(TAlias aAlias) : FAlias(std::move(aAlias)) {}

  const TAlias FAlias;                                    // the definition that it was read with
  TDictionaryCache<std::string, TT24RecordPtr> FRecords;  // null for an absent record
  TDictionaryCache<std::string, std::shared_ptr<const TT24Records>> FRecordLists;
  TDictionaryCache<std::string, std::string> FHostInfo;

  std::mutex FTablesLock;  // guards the three below
  std::condition_variable_any FTablesChanged;
  std::shared_ptr<const TT24Tables> FTables;
  bool FTablesLoading = false;  // a provider asks its back end for them
};

// What the providers of one server share. It must outlive them. Safe to call from any thread.
class TProviderContext {
 public:
  TProviderContext(const TServerConfig& aConfig, TWorkerPool& aSPUPool)
      : FConfig(aConfig), FSPUPool(aSPUPool) {}

  const TServerConfig& Config() const { return FConfig; }
  TWorkerPool& SPUPool() const { return FSPUPool; }

  // An empty one when the data source's definition has changed, however that came about.
  std::shared_ptr<TSourceCache> CacheOf(const TAlias& aAlias);
  // Drops the records, the catalogue and the host information of that name, in any spelling. Providers that
  // exist keep what they have, and add nothing to what later ones see.
  void DropCache(std::string_view aAliasName);

 private:
  const TServerConfig& FConfig;
  TWorkerPool& FSPUPool;
  std::mutex FLock;  // guards FCaches
  std::map<std::string, std::shared_ptr<TSourceCache>> FCaches;
};

}  // namespace dravik
