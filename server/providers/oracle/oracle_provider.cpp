#include "server/providers/oracle/oracle_provider.h"

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/thread.h"
#include "platform/unicode.h"
#include "server/providers/direct/direct_provider.h"
#include "server/providers/direct/stored_record.h"
#include "server/providers/oracle/oracle_client.h"
#include "server/providers/oracle/oracle_indexes.h"
#include "server/providers/oracle/packed_batch.h"

namespace dravik {
namespace {

// A string is far quicker to fetch than a large object, but holds no more than 4000 bytes.
constexpr int kLargeRecordSize = 3500;
constexpr std::chrono::milliseconds kReconnectPause(1000);

// The link broke, or the listener does not know the service just now, as during a failover.
bool IsTransient(const EDatabaseError& aError) {
  return ContainsText(aError.what(), "ORA-03113") || ContainsText(aError.what(), "ORA-12514");
}

class TOracleProvider : public TDirectProvider {
 public:
  using TDirectProvider::TDirectProvider;

  std::string GetInfo() const final {
    return fmt::format("{} ({}, Compression={})", GetAlias().GetName(), GetAlias().GetHost(),
                       HasCompression(GetAlias()) ? "True" : "False");
  }

  static bool HasCompression(const TAlias& aAlias) { return aAlias.GetParam("Compression") == "1"; }

 protected:
  std::string GetSchema() const final { return UpperCaseUtf8(TDirectProvider::GetSchema()); }
  // Raises when a new connection lacks what the provider needs.
  virtual void CheckSchema(IDbConnection& /*aConnection*/, const std::stop_token& /*aStop*/) const {}

 private:
  std::unique_ptr<IDbConnection> CreateConnection(const std::stop_token& aStop) final {
    const TOdbcAttributes login = OracleLogin(GetAlias(), Context().Config());
    for (int retries = 0;;) {
      try {
        std::unique_ptr<IDbConnection> connection = OpenConnection(login, aStop);
        CheckSchema(*connection, aStop);
        return connection;
      } catch (const EDatabaseError& error) {
        if (!MayRetry(error, retries)) throw;
        Logger().Log(llInfo, "Failed to create connection. Retry {}...", ++retries);
        if (!SleepUnlessStopped(aStop, kReconnectPause)) throw;
      }
    }
  }

  bool MayRetry(const EDatabaseError& aError, int aRetries) const {
    return IsTransient(aError) && aRetries < Context().Config().RetryCount();
  }

  std::string TestStatement() const final { return "SELECT 1 FROM DUAL"; }

  bool DBTableExists(const std::string& aName) final {
    return ExecuteQuery("SELECT table_name FROM dba_tables where UPPER(owner) = ? and table_name = ?",
                        {GetSchema(), aName})
        ->Next();
  }

  // aMethod is the one that turns an XML column into text.
  std::string SelectRecords(const TT24Table& aTable, std::string_view aMethod) const {
    const std::string call = IsXml(RecordTypeByName(aTable.FRecType)) ? fmt::format(".{}()", aMethod) : "";
    return fmt::format("select t.recid, t.xmlrecord{} from {} t", call, QualifiedName(aTable));
  }

  std::string BuildTableSelect(const TT24Table& aTable) const final {
    return SelectRecords(aTable, "getclobval");
  }

  std::string BuildRecordSelect(const TT24Table& aTable) const final {
    return BuildTableSelect(aTable) + " where t.recid = ?";
  }

  void ReadRecordsByIds(TRecordBatch& aBatch) final {
    for (int retries = 0;;) {
      try {
        ReadWantedRecords(aBatch, retries > 0);
        return;
      } catch (const EDatabaseError& error) {
        if (!MayRetry(error, retries) || StopToken().stop_requested()) throw;
        Logger().Log(llInfo, "Retry {}...", ++retries);
      }
    }
  }

  // One list after the other, so that a thread never holds two connections.
  void ReadWantedRecords(TRecordBatch& aBatch, bool aFreshConnection) {
    for (const bool large : {false, true}) {
      std::vector<std::string> ids;
      for (const auto& [id, record] : aBatch.FWanted) {
        if ((record.RecordSize() >= kLargeRecordSize) == large) ids.push_back(QuotedStr(id));
      }
      if (ids.empty()) continue;
      ReadIntoBatch(
          fmt::format("{} where t.recid in ({})",
                      SelectRecords(JobTable(), large ? "getclobval" : "getstringval"), Join(ids, ",")),
          aBatch, std::exchange(aFreshConnection, false));
    }
  }

  void BuildTableIndexes(std::string_view aTableName, std::string_view aMnemonic,
                         TTableIndexesBuilder& aBuilder) final {
    const TT24FieldsPtr fields = GetTableFields(aTableName, aMnemonic);
    const TDbParams table = {GetSchema(), FindTable(ExpandTableName(aTableName, aMnemonic)).FDBName};
    AddOracleIndexes(*ExecuteQuery(kOracleIndexQuery, table), *fields, aBuilder);
    AddOracleXmlIndexes(*ExecuteQuery(kOracleXmlIndexQuery, table), *fields, aBuilder);
  }
};

// The fast path: one stored procedure runs the selection and notes its ids, in batches, in the work table
// F_QX_TEMP; another packs a batch's records into its row. The job's queue holds the ids of those rows.
class TPackingOracleProvider final : public TOracleProvider {
 public:
  using TOracleProvider::TOracleProvider;

  ~TPackingOracleProvider() override {
    if (!FHasWorkRows) return;
    try {
      DeleteWorkRows({});
    } catch (const std::exception& error) {
      Logger().Log(llError, "Job #{}: its rows are left in F_QX_TEMP: {}", JobId(), error.what());
    }
  }

 private:
  static constexpr int kRecordsPerBatch = 1000;

  void CheckSchema(IDbConnection& aConnection, const std::stop_token& aStop) const override {
    const auto count = aConnection.Query(
        fmt::format("SELECT COUNT(*) from ALL_OBJECTS WHERE OBJECT_NAME IN ({}, {}) "
                    "AND OBJECT_TYPE = 'PROCEDURE' AND STATUS = 'VALID' AND OWNER = {}",
                    QuotedStr(UpperCase(FSelect)), QuotedStr(UpperCase(FPrepare)), QuotedStr(GetSchema())),
        {}, aStop);
    if (!count->Next() || count->Value(0) != "2") {
      throw ECompressionNotConfigured(
          "Alias \"{}\" is not configured to support compression. Check documentation how configure it.",
          GetAlias().GetName());
    }
  }

  std::size_t QueueLimit() const override { return 100; }

  std::unique_ptr<IIdList> SelectIdList(const std::string& aSql) override {
    // Job numbers start anew with the server, and one that was killed has left its rows behind.
    DeleteWorkRows(StopToken());
    FHasWorkRows = true;
    ExecutePrepared(fmt::format("begin {}.{}({}, '{}', {}); end;", GetSchema(), FSelect, JobId(),
                                ToBase64(aSql), kRecordsPerBatch),
                    StopToken());
    return TOracleProvider::SelectIdList("select id, 0 from " + WorkRows());
  }

  void ReadRecords(TT24RawRecord& aElement) override {
    ExecutePrepared(
        fmt::format("begin {}.{}({}, {}, {}); end;", GetSchema(), FPrepare, QuotedStr(aElement.FId),
                    QuotedStr(JobTable().FDBName), QuotedStr(JobTable().FRecType)),
        StopToken());
    std::vector<TT24RawRecord> records = FetchBatch(aElement);
    Job().Enqueue(records);
  }

  std::vector<TT24RawRecord> FetchBatch(const TT24RawRecord& aElement) {
    const auto row = ExecuteQuery(
        fmt::format("select idlist, records from {}.F_QX_TEMP where id = ?", GetSchema()), {aElement.FId});
    if (!row->Next()) throw EInvalidBatch("Batch {} has vanished from F_QX_TEMP.", aElement.FId);
    return UnpackBatch({aElement.FId, row->Value(0), row->Value(1)}, aElement.FRecordType, FMaxAllowedBytes);
  }

  std::string WorkRows() const {
    return fmt::format("{}.F_QX_TEMP where id like '{}-%'", GetSchema(), JobId());
  }
  void DeleteWorkRows(std::stop_token aStop) {
    ExecutePrepared("delete from " + WorkRows(), std::move(aStop));
  }

  // No connection opens unless these are the names of procedures.
  const std::string FSelect = GetAlias().GetParam("Select", "qx_select");
  const std::string FPrepare = GetAlias().GetParam("Prepare", "qx_prepare");
  const std::size_t FMaxAllowedBytes = static_cast<std::size_t>(Context().Config().MaxRAM()) << 20;
  bool FHasWorkRows = false;
};

}  // namespace

void RegisterOracleProvider(TProviderList& aProviders, TConnectionPool& aPool, TDbConnector aConnector) {
  aProviders.Register("ora",
                      [&aPool, connector = std::move(aConnector)](
                          const TAlias& alias, TProviderContext& context) -> std::unique_ptr<IProvider> {
                        if (TOracleProvider::HasCompression(alias)) {
                          return std::make_unique<TPackingOracleProvider>(alias, context, aPool, connector);
                        }
                        return std::make_unique<TOracleProvider>(alias, context, aPool, connector);
                      });
}

}  // namespace dravik
