#pragma once

#include <map>
#include <mutex>
#include <string>

#include "protocol/http/rest_error.h"
#include "protocol/services/admin_service.h"

namespace dravik::admin {

// The tool's copy of the server's data sources, under the names that the server holds. A change goes to the
// server first; a refusal raises with the server's text, once the copy has taken in what the server holds
// now: a refusal is often the sign of a change that another operator made. A call that got no answer leaves
// the copy as it was. Safe to call from any thread, but only Find and Stage return without waiting for the
// server.
class TDataSourceStore {
 public:
  explicit TDataSourceStore(IDrvAdminService& aService) : FService(aService) {}

  // In the server's order.
  TDataSourceRecords Load();

  // An empty record when there is none of exactly that name.
  TDataSourceRecord Find(const std::string& aName) const;

  // These two give the name as the server holds it. Add refuses a name that is taken.
  std::string Add(const std::string& aName);
  std::string Rename(const std::string& aOldName, const std::string& aNewName);
  void Delete(const std::string& aName);

  // Stage keeps aRecord, edited from aSeen, until Update, on another thread, sends it. When the source on the
  // server is no longer the one that the operator saw, since it was changed or deleted there, Update takes
  // that in and raises instead. aSeen may be older than the copy, which a refusal of another call renews.
  void Stage(const TDataSourceRecord& aSeen, const TDataSourceRecord& aRecord);
  void Update(const std::string& aName);

  // The message of a test that succeeded.
  std::string Test(const std::string& aName);

 private:
  template <typename TCall>
  auto Refusable(const TCall& aCall) {
    try {
      return aCall();
    } catch (const ERestError& error) {
      if (error.Status() != 0) TakeServerRecords();
      throw;
    } catch (const std::exception&) {
      TakeServerRecords();
      throw;
    }
  }
  // Never raises: without an answer the copy stays as it is.
  void TakeServerRecords();

  std::string Send(const TDataSourceRecord& aRecord);
  TAdminOutcome Probe(const std::string& aName);
  static bool IsMissing(const TAdminOutcome& aProbe);
  void Keep(const TDataSourceRecord& aRecord);

  IDrvAdminService& FService;
  mutable std::mutex FLock;  // guards both maps; never held during a call
  std::map<std::string, TDataSourceRecord> FRecords;
  struct TStaged {
    TDataSourceRecord FSeen;
    TDataSourceRecord FRecord;
  };
  std::map<std::string, TStaged> FStaged;
};

}  // namespace dravik::admin
