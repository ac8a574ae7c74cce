#include "server/providers/database/connection_pool.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "server/foundation/logger.h"
#include "server/pipeline/worker_pool.h"

namespace dravik {
namespace {

constexpr std::chrono::seconds kTrustedIdleTime(60);

void LogParameters(const TDbParams& aParams) {
  if (aParams.empty() || !Logger().IsLoggable(llTrace)) return;
  std::string text;
  for (const std::string& value : aParams) text += "'" + value + "' ";
  Logger().Log(llDebug, "Query parameters: {}", text);
}

}  // namespace

struct TConnectionPool::TRecord {
  explicit TRecord(const TAlias& aAlias) : FName(NormalizeAliasName(aAlias.GetName())), FAlias(aAlias) {}

  std::uintptr_t Identity() const { return reinterpret_cast<std::uintptr_t>(this); }

  const std::string FName;
  const TAlias FAlias;
  const pid_t FThread = gettid();  // that opened it
  std::unique_ptr<IDbConnection> FConnection;
  TClock::time_point FLastUsed;
  bool FDisabled = false;
  bool FSuspect = false;  // another connection to its database has broken since it was used
};

// A connection in use, which returns to the pool with this object.
class TConnectionPool::TLease {
 public:
  TLease(TConnectionPool& aPool, const TConnectionRequest& aRequest)
      : FPool(aPool), FRecord(aPool.Take(aRequest)) {}
  TLease(const TLease&) = delete;
  TLease& operator=(const TLease&) = delete;
  ~TLease() { FPool.Return(FRecord); }

  template <typename TCall>
  auto Use(TCall aCall) {
    try {
      return aCall(*FRecord->FConnection);
    } catch (const EDatabaseLinkError&) {
      FPool.OnLinkError(*FRecord);
      throw;
    }
  }

 private:
  TConnectionPool& FPool;
  const TRecords::iterator FRecord;
};

class TConnectionPool::TLeasedRows final : public IDbRows {
 public:
  TLeasedRows(TConnectionPool& aPool, const TConnectionRequest& aRequest, const std::string& aSql,
              const TDbParams& aParams)
      : FLease(aPool, aRequest) {
    LogParameters(aParams);
    FRows = FLease.Use(
        [&](IDbConnection& connection) { return connection.Query(aSql, aParams, aRequest.FStop); });
  }

  const std::vector<TDbColumn>& Columns() const override { return FRows->Columns(); }
  std::string_view Value(std::size_t aColumn) const override { return FRows->Value(aColumn); }
  bool Next() override {
    return FLease.Use([this](IDbConnection&) { return FRows->Next(); });
  }

 private:
  TLease FLease;  // first, so that the connection returns only when the rows are gone
  std::unique_ptr<IDbRows> FRows;
};

TConnectionPool::TConnectionPool(TEventBus& aBus, std::function<TClock::time_point()> aNow)
    : FNow(std::move(aNow)),
      FWorkerFinished(
          aBus.Subscribe<TWorkerFinished>([this](const TWorkerFinished&) { EndCurrentThread(); })) {}

TConnectionPool::~TConnectionPool() {
  FWorkerFinished = {};
  Destroy(FIdle);
}

std::unique_ptr<IDbRows> TConnectionPool::Execute(const TConnectionRequest& aRequest, const std::string& aSql,
                                                  const TDbParams& aParams) {
  return std::make_unique<TLeasedRows>(*this, aRequest, aSql, aParams);
}

void TConnectionPool::ExecutePrepared(const TConnectionRequest& aRequest, const std::string& aSql) {
  TLease(*this, aRequest).Use([&](IDbConnection& connection) { connection.Execute(aSql, aRequest.FStop); });
}

std::vector<TDbColumn> TConnectionPool::GetFields(const TConnectionRequest& aRequest,
                                                  std::string_view aTableName) {
  return Execute(aRequest, fmt::format("select * from {} where 1 = 0", aTableName))->Columns();
}

void TConnectionPool::EndCurrentThread() {
  const pid_t self = gettid();
  TRecords own = TakeIdle([self](const TRecord& record) { return record.FThread == self; });
  if (!own.empty()) Logger().Log(llDebug, "Pool: CLEAR thread {}", self);
  Destroy(own);
}

void TConnectionPool::DisableConnections(std::string_view aName) {
  const auto named = [name = NormalizeAliasName(aName)](const TRecord& record) {
    return record.FName == name;
  };
  {
    const std::lock_guard lock(FLock);
    for (TRecords* records : {&FActive, &FIdle}) {
      for (TRecord& record : *records) record.FDisabled |= named(record);
    }
  }
  TRecords disabled = TakeIdle([](const TRecord& record) { return record.FDisabled; });
  Destroy(disabled);
}

TConnectionPool::TRecords::iterator TConnectionPool::Take(const TConnectionRequest& aRequest) {
  std::unique_lock lock(FLock);
  auto record = std::ranges::find_if(FIdle, [&](const TRecord& idle) {
    return !aRequest.FFresh && !idle.FDisabled && idle.FAlias == aRequest.FAlias;
  });
  if (record != FIdle.end()) {
    FActive.splice(FActive.end(), FIdle, record);
  } else {
    // In use from now on, so that DisableConnections also reaches a connection that is being opened.
    record = FActive.emplace(FActive.end(), aRequest.FAlias);
  }
  const bool needsCheck =
      std::exchange(record->FSuspect, false) ||
      std::chrono::floor<std::chrono::seconds>(FNow() - record->FLastUsed) > kTrustedIdleTime;
  lock.unlock();

  try {
    if (!record->FConnection) {
      record->FConnection = aRequest.FBuilder();
      Logger().Log(llDebug, "Pool: CREATE connection {:X} in thread {}, count = {}", record->Identity(),
                   gettid(), ++FCount);
    } else if (needsCheck && !aRequest.FChecker(*record->FConnection)) {
      Logger().Log(llDebug, "Pool: RESET connection {:X} in thread {}", record->Identity(), gettid());
      record->FConnection.reset();
      --FCount;
      record->FConnection = aRequest.FBuilder();
      ++FCount;
    }
  } catch (...) {
    Return(record);
    throw;
  }
  return record;
}

void TConnectionPool::Return(TRecords::iterator aRecord) noexcept {
  TRecords retired;
  {
    const std::lock_guard lock(FLock);
    aRecord->FLastUsed = FNow();
    TRecords& destination = aRecord->FConnection && !aRecord->FDisabled ? FIdle : retired;
    destination.splice(destination.end(), FActive, aRecord);
  }
  Destroy(retired);
}

// What broke one link, a restart of the database for one, has most likely broken the idle ones too.
void TConnectionPool::OnLinkError(TRecord& aRecord) {
  const std::lock_guard lock(FLock);
  aRecord.FDisabled = true;
  for (TRecord& idle : FIdle) idle.FSuspect |= idle.FName == aRecord.FName;
}

TConnectionPool::TRecords TConnectionPool::TakeIdle(const std::function<bool(const TRecord&)>& aWhich) {
  TRecords taken;
  const std::lock_guard lock(FLock);
  for (auto next = FIdle.begin(); next != FIdle.end();) {
    const auto record = next++;
    if (aWhich(*record)) taken.splice(taken.end(), FIdle, record);
  }
  return taken;
}

void TConnectionPool::Destroy(TRecords& aRecords) noexcept {
  for (TRecord& record : aRecords) {
    if (!record.FConnection) continue;
    record.FConnection.reset();
    Logger().Log(llDebug, "Pool: DESTROY connection {:X} in thread {}, count = {}", record.Identity(),
                 gettid(), --FCount);
  }
}

}  // namespace dravik
