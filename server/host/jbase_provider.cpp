#include "server/host/jbase_provider.h"

#include <condition_variable>
#include <limits>
#include <mutex>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "server/foundation/server_config.h"
#include "server/foundation/string_utils.h"
#include "server/host/jbase_selection.h"
#include "server/host/wire/client_link.h"
#include "server/host/wire/reply.h"
#include "server/host/wire/sys_info.h"
#include "server/providers/abstract_provider.h"
#include "server/providers/provider_list.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

constexpr std::string_view kJbaseType = "JBASE";

// Held while a component's version is checked and mended, so that no other check meets it half restarted. A
// provider that waits for it gives up at its stop.
class TUpdateLock {
 public:
  class THeld {
   public:
    // Without a limit the wait ends only at the stop; at the limit EComponentSilent is raised.
    THeld(TUpdateLock& aLock, const std::stop_token& aStop, std::optional<std::chrono::milliseconds> aLimit,
          const TClientLink& aLink)
        : FLock(aLock) {
      std::unique_lock lock(FLock.FGuard);
      const auto isFree = [this] { return !FLock.FIsHeld; };
      if (aLimit) {
        if (!FLock.FFreed.wait_for(lock, aStop, *aLimit, isFree)) {
          if (aStop.stop_requested()) throw EAbort();
          throw aLink.SilenceError(*aLimit);
        }
      } else if (!FLock.FFreed.wait(lock, aStop, isFree)) {
        throw EAbort();
      }
      FLock.FIsHeld = true;
    }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    ~THeld() {
      {
        const std::lock_guard lock(FLock.FGuard);
        FLock.FIsHeld = false;
      }
      FLock.FFreed.notify_all();
    }

   private:
    TUpdateLock& FLock;
  };

 private:
  std::mutex FGuard;  // guards FIsHeld
  std::condition_variable_any FFreed;
  bool FIsHeld = false;
};

// What all jBASE providers of a server have in common.
struct THosts {
  THosts(ICoreClient& aClients, const THostTimeLimits& aLimits) : FClients(aClients), FLimits(aLimits) {}

  std::shared_ptr<TUpdateLock> UpdateLockOf(const TParamList& aParams) {
    const auto lock = FUpdateLocks.Lock();
    // By where the component answers, as the registry knows it: every spelling of the host shares the one.
    const std::vector<std::string> addresses = AddressesOf(aParams.Get("host"));
    const std::string& host = addresses.empty() ? aParams.Get("host") : addresses.front();
    return FUpdateLocks.GetOrLoad(host + ':' + aParams.Get("port"),
                                  [] { return std::make_shared<TUpdateLock>(); });
  }

  ICoreClient& FClients;
  const THostTimeLimits FLimits;
  TDictionaryCache<std::string, std::shared_ptr<TUpdateLock>> FUpdateLocks;
};

// The login's prompts and rules are among the parameters that every jBASE data source has by default.
TParamList NegocOf(const TAlias& aAlias) {
  const auto [host, port] = SplitHost(aAlias.GetHost());
  TParamList negoc;
  negoc.Set("log", "1");
  negoc.Set("host", host);
  negoc.Set("port", port.empty() ? kDefaultClientPort : port);
  negoc.Set("user", aAlias.GetUser());
  negoc.Set("password", aAlias.GetPassword());
  for (const TAlias::TParam& param : aAlias.GetParams()) negoc.Set(param.FName, param.FValue);
  return negoc;
}

// The batch ids of a "PREPARE" reply.
class TJbaseIdList final : public IIdList {
 public:
  explicit TJbaseIdList(const std::vector<std::string_view>& aLines) : FLines(aLines.begin(), aLines.end()) {}

  bool Next() override { return ++FTaken <= FLines.size(); }
  std::string GetId() const override { return FLines.at(FTaken - 1); }

 private:
  const std::vector<std::string> FLines;
  std::size_t FTaken = 0;
};

class TjBaseProvider final : public TAbstractProvider {
 public:
  TjBaseProvider(const TAlias& aAlias, TProviderContext& aContext, std::shared_ptr<THosts> aHosts)
      : TAbstractProvider(aAlias, aContext),
        FHosts(std::move(aHosts)),
        FLink(NegocOf(aAlias), FHosts->FClients),
        FCompression(TextToIntDef(aAlias.GetParam("Compression"), 1)) {}

  TT24RecordPtr GetRecord(std::string_view aTableName, std::string_view aId) override;
  TT24Records GetRecords(std::string_view aTableName) override;

 private:
  void InitializeProvider() override;
  TT24Table FindTable(std::string_view aTableName) override;
  bool TableExists(std::string_view aTableName) override;
  std::string GetUDFType(std::string_view aUDFName) override;

  std::unique_ptr<IIdList> SelectIds() override;
  void ReadRecords(TT24RawRecord& aElement) override;
  void ExecuteAsSingleStatement() override;
  void FinishSelection() override;

  void CheckClientVersion();
  void LoadSysInfo();
  TT24Tables LoadTableList();
  TT24Tables SelectTables();

  TRequest WithJobMembers(TRequest aRequest) const;
  std::string SendCommand(const TRequest& aRequest) const;
  std::string SendHandshake(const TRequest& aRequest) const;
  std::string SendWatched(const TRequest& aRequest) const;
  std::string SendBounded(const TRequest& aRequest, TSocket::TTime aLimit) const;
  std::string SendSelection(const TRequest& aRequest);

  std::vector<std::string_view> Lines(std::string_view aReply) const {
    return SplitLines(aReply, FSysInfo.FSeparator);
  }
  TT24RawRecord RawRecord(std::string_view aContent, TT24RecordType aType = rtJbase) const {
    return {.FRecordType = aType, .FContent = std::string(aContent), .FMarks = FSysInfo.FMarks};
  }

  const std::shared_ptr<THosts> FHosts;
  const TClientLink FLink;
  const int FCompression;
  TSysInfo FSysInfo;
  // A stop brings FinishSelection at once, on another thread; it must not overtake its own selection.
  std::mutex FSelectionLock;  // guards FSelectionSent, and is held during that request
  bool FSelectionSent = false;
};

void TjBaseProvider::InitializeProvider() {
  CheckClientVersion();
  LoadSysInfo();
  CacheTables([this] { return LoadTableList(); });
}

void TjBaseProvider::CheckClientVersion() {
  const std::shared_ptr<TUpdateLock> update = FHosts->UpdateLockOf(FLink.Params());
  // A caller waits for another's check of a silent component no longer than for the component itself.
  const TUpdateLock::THeld held(*update, StopToken(),
                                CallerWaits() ? std::optional(FHosts->FLimits.FAnswer) : std::nullopt, FLink);
  const std::string running = SendHandshake(TRequest("version"));
  const std::string jar = ReadFile(Context().Config().ConfigFolder() / "coreclient.jar");
  const std::string ours = ToHex(Md5(jar));
  if (running == ours) return;

  // The component has just answered; writing the archive may take it longer than a handshake.
  const std::string size = FLink.Exchange(FLink.Connect(StopToken()),
                                          WithJobMembers(TRequest("update").Add("content", ToBase64(jar))),
                                          StopToken(), FHosts->FLimits.FHandshake);
  if (ParseInt64(size).value_or(0) != std::ssize(jar)) {
    throw EClientUpdateFailed("Failed to update coreclient.jar. Copy it manually to T24 your environment.");
  }
  Logger().Log(llInfo, "coreclient.jar updated on {}", GetAlias().GetHost());
  FLink.Restart(GetAlias().GetHost());
  if (SendHandshake(TRequest("version")) != ours) {
    throw EClientUpdateFailed("Failed to update coreclient.jar. Copy it manually to your T24 environment.");
  }
}

void TjBaseProvider::LoadSysInfo() {
  FSysInfo = TSysInfo::Parse(GetCachedHostInfo([this] {
    std::string reply = SendHandshake(TRequest("getsysinfo"));
    TSysInfo::Parse(reply);  // a garbled reply must not be kept
    return reply;
  }));
}

TT24Tables TjBaseProvider::LoadTableList() {
  try {
    return SelectTables();
  } catch (const EComponentSilent&) {
    throw;  // clearing its pool would not make it speak
  } catch (const std::exception& error) {
    Logger().Log(llError, "Failed to select VOC file: {}\r\nClosing all shell sessions and retry.",
                 error.what());
  }
  SendCommand(TRequest("clearpool"));
  return SelectTables();
}

TT24Tables TjBaseProvider::SelectTables() {
  const std::string reply = SendCommand(TRequest("gettablelist"));
  const std::vector<std::string_view> names = Lines(reply);
  Logger().Log(llDebug, "{} tables selected from VOC.", names.size());
  TT24Tables tables;
  for (const std::string_view name : names) tables.Add(TT24Table::Named(name, kJbaseType));
  return tables;
}

TT24Table TjBaseProvider::FindTable(std::string_view aTableName) {
  if (aTableName.starts_with('@')) return TT24Table::Named(aTableName, kJbaseType);
  TT24Table table = TAbstractProvider::FindTable(aTableName);
  if (IsConcatTable(aTableName)) table.FRecType = "CONCAT";
  return table;
}

bool TjBaseProvider::TableExists(std::string_view aTableName) {
  return aTableName.starts_with('@') || TAbstractProvider::TableExists(aTableName);
}

TT24RecordPtr TjBaseProvider::GetRecord(std::string_view aTableName, std::string_view aId) {
  TT24RawRecord record =
      RawRecord(SendCommand(TRequest("getrecord").Add("Table", aTableName).Add("Id", aId)));
  if (record.FContent.empty()) return nullptr;
  record.FId = aId;
  return ToT24Record(std::move(record));
}

TT24Records TjBaseProvider::GetRecords(std::string_view aTableName) {
  const std::string reply = SendCommand(TRequest("select").Add("Table", aTableName));
  TT24Records records;
  for (const std::string_view line : Lines(reply)) records.Add(RawRecord(line));
  return records;
}

std::string TjBaseProvider::GetUDFType(std::string_view aUDFName) {
  return SendCommand(TRequest("udf.type").Add("UDF", aUDFName));
}

std::unique_ptr<IIdList> TjBaseProvider::SelectIds() {
  return std::make_unique<TJbaseIdList>(Lines(SendSelection(TRequest("PREPARE"))));
}

void TjBaseProvider::ReadRecords(TT24RawRecord& aElement) {
  const std::string reply = SendCommand(
      TRequest("READ.BATCH").Add("Table", SQLToT24Name(Job().GetTableName())).Add("Id", aElement.FId));
  const std::vector<std::string_view> lines = Lines(reply);
  int index = TextToIntDef(ExtractWordAt(aElement.FId, 2, "#"), 0);
  if (index + std::ssize(lines) > std::numeric_limits<int>::max()) throw EAssertionFailed("Invalid response");

  std::vector<TT24RawRecord> records;
  records.reserve(lines.size());
  for (const std::string_view line : lines) {
    // A line without an id is a piece of a record or some other text, and would become a row of its own.
    if (line.find(FSysInfo.ItemMark()) == std::string_view::npos) throw EAssertionFailed("Invalid response");
    records.emplace_back(RawRecord(line, aElement.FRecordType)).FIndex = index++;
  }
  Job().Enqueue(records);
}

void TjBaseProvider::ExecuteAsSingleStatement() {
  Job().Events().FireIdsSelectedEvent();
  const TSQLParser& statement = Job().GetParsedSQL();
  const std::string fields = BuildAggFields(statement, *GetTableFields(Job().GetTableName()));
  const std::string reply = SendSelection(TRequest("AGG").Add("AggFields", fields));
  const std::vector<std::string_view> lines = Lines(reply);
  if (lines.size() != 1) throw EAssertionFailed("Invalid response");
  Job().Consume(BuildAggregateRow(statement, TT24Record(RawRecord(lines[0]))));
}

// "finish" names only a job's number, which another server on this machine may be using too, so it is sent
// for a selection that was asked for and not otherwise. Its failure costs no row; the selection then expires.
void TjBaseProvider::FinishSelection() {
  try {
    const std::lock_guard lock(FSelectionLock);
    const TSocket::TTime limit = FHosts->FLimits.FFinish;
    if (FSelectionSent)
      FLink.Exchange(FLink.ConnectIfRunning(limit), WithJobMembers(TRequest("finish")), {}, limit);
  } catch (const std::exception& error) {
    LogJob(Job(), llError, "Failed to finish the selection: {}", error.what());
  }
  TAbstractProvider::FinishSelection();
}

TRequest TjBaseProvider::WithJobMembers(TRequest aRequest) const {
  aRequest.Add("exec", GetAlias().GetParam("exec")).Add("Compress", FCompression);
  if (HasJob()) aRequest.Add("JobId", JobId());
  return aRequest;
}

std::string TjBaseProvider::SendCommand(const TRequest& aRequest) const {
  if (CallerWaits()) return SendWatched(aRequest);
  const auto silence = HasJob() ? std::nullopt : std::optional(FHosts->FLimits.FCatalogue);
  return FLink.Exchange(FLink.Connect(StopToken()), WithJobMembers(aRequest), StopToken(), silence);
}

// The stop of a job reaches these too, for a job connects its provider on its own thread.
std::string TjBaseProvider::SendHandshake(const TRequest& aRequest) const {
  if (CallerWaits()) return SendBounded(aRequest, FHosts->FLimits.FAnswer);
  return FLink.Exchange(FLink.Connect(StopToken()), WithJobMembers(aRequest), StopToken(),
                        FHosts->FLimits.FHandshake);
}

// A reply may take a host long to make, and the protocol has no sign of life meanwhile: whenever the
// component has said nothing for half the bound, it must answer "version" within the other half.
std::string TjBaseProvider::SendWatched(const TRequest& aRequest) const {
  const TSocket::TTime half = FHosts->FLimits.FAnswer / 2;
  return FLink.Exchange(FLink.Connect(StopToken(), FHosts->FLimits.FAnswer), WithJobMembers(aRequest),
                        StopToken(), FHosts->FLimits.FCatalogue, half,
                        [this, half] { SendBounded(TRequest("version"), half); });
}

std::string TjBaseProvider::SendBounded(const TRequest& aRequest, TSocket::TTime aLimit) const {
  return FLink.Exchange(FLink.Connect(StopToken(), aLimit), WithJobMembers(aRequest), StopToken(), aLimit,
                        aLimit, [this] { throw FLink.SilenceError(FHosts->FLimits.FAnswer); });
}

std::string TjBaseProvider::SendSelection(const TRequest& aRequest) {
  TRequest request = WithJobMembers(aRequest);
  AddSelectionMembers(request, Job(), *this);
  TSocket socket = FLink.Connect(StopToken());
  const std::lock_guard lock(FSelectionLock);
  if (Job().IsStopped()) throw EAbort();
  FSelectionSent = true;
  return FLink.Exchange(std::move(socket), request, StopToken(), std::nullopt);
}

}  // namespace

void RegisterJbaseProvider(TProviderList& aProviders, ICoreClient& aClients, const THostTimeLimits& aLimits) {
  aProviders.Register("jBase", [hosts = std::make_shared<THosts>(aClients, aLimits)](
                                   const TAlias& alias, TProviderContext& context) {
    return std::make_unique<TjBaseProvider>(alias, context, hosts);
  });
}

}  // namespace dravik
