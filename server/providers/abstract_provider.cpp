#include "server/providers/abstract_provider.h"

#include "platform/socket.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

constexpr int kProductNameField = 1;
constexpr int kProductVersionField = 7;

}  // namespace

TAbstractProvider::TAbstractProvider(const TAlias& aAlias, TProviderContext& aContext)
    : FContext(aContext), FCache(aContext.CacheOf(aAlias)) {}

void TAbstractProvider::Connect() {
  InitializeProvider();
  FSPF = GetCachedRecord("F.SPF", "SYSTEM");
  if (!FSPF) throw EMissingSPFRecord("F.SPF>SYSTEM record not found.");
}

std::string TAbstractProvider::SPFField(int aIndex) const {
  return FSPF ? std::string(FSPF->GetField(aIndex).FText) : "";
}

std::string TAbstractProvider::GetDBProductName() const {
  return SPFField(kProductNameField);
}

std::string TAbstractProvider::GetDBProductVersion() const {
  return SPFField(kProductVersionField);
}

int TAbstractProvider::GetDBMajorVersion() const {
  return TextToIntDef(RegExGroup(GetDBProductVersion(), R"(R(\d+))", 1), 0);
}

int TAbstractProvider::GetDBMinorVersion() const {
  return TextToIntDef(RegExGroup(GetDBProductVersion(), R"(\.(\d+))", 1), 0);
}

// One provider loads them while the others wait, each no longer than until its own stop.
void TAbstractProvider::CacheTables(const std::function<TT24Tables()>& aLoad) {
  TSourceCache& cache = *FCache;
  std::unique_lock lock(cache.FTablesLock);
  const std::stop_token stop = StopToken();
  if (!cache.FTablesChanged.wait(lock, stop, [&] { return cache.FTables || !cache.FTablesLoading; })) {
    throw EAbort();
  }
  if (!cache.FTables) {
    cache.FTablesLoading = true;
    lock.unlock();
    std::shared_ptr<const TT24Tables> tables;
    try {
      tables = std::make_shared<const TT24Tables>(aLoad());
    } catch (...) {
      lock.lock();
      cache.FTablesLoading = false;
      cache.FTablesChanged.notify_all();
      throw;
    }
    lock.lock();
    cache.FTables = std::move(tables);
    cache.FTablesLoading = false;
    cache.FTablesChanged.notify_all();
  }
  FTables = cache.FTables;
}

std::string TAbstractProvider::GetCachedHostInfo(const std::function<std::string()>& aAsk) {
  return FCache->FHostInfo.GetOrLoad(GetAlias().GetName(), aAsk);
}

TT24RecordPtr TAbstractProvider::GetCachedRecord(std::string_view aTableName, std::string_view aId) {
  return FCache->FRecords.GetOrLoad(fmt::format("{}^{}", aTableName, aId),
                                    [&] { return GetRecord(aTableName, aId); });
}

std::shared_ptr<const TT24Records> TAbstractProvider::GetCachedRecords(std::string_view aTableName) {
  return FCache->FRecordLists.GetOrLoad(
      std::string(aTableName), [&] { return std::make_shared<const TT24Records>(GetRecords(aTableName)); });
}

}  // namespace dravik
