#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "protocol/http/rest_error.h"
#include "protocol/services/admin_service.h"

namespace dravik::test {

// For what a real server cannot be made to do on cue: answer late, refuse, or reorder its jobs.
class TScriptedService final : public IDrvAdminService {
 public:
  struct TScript {
    TDataSourceRecords FSources;
    TActivityRecords FJobs;
    std::optional<ERestError> FFailure;
    bool FHold = false;  // calls wait while it is set
    std::vector<std::string> FCalls;
    TDataSourceRecord FLastUpdate;
  };

  template <typename TValue>
  void Set(TValue TScript::*aField, std::type_identity_t<TValue> aValue) {
    const std::lock_guard lock(FLock);
    FScript.*aField = std::move(aValue);
    FChanged.notify_all();
  }
  TScript Now() {
    const std::lock_guard lock(FLock);
    return FScript;
  }

  TUpdateOutcome DataSourceUpdate(const TDataSourceRecord& aRecord) override {
    Called("update " + aRecord.FName);
    Set(&TScript::FLastUpdate, aRecord);
    return {aRecord, "", true};
  }
  // As the server answers: the new name first.
  TAdminOutcome DataSourceRename(const std::string& aOldName, const std::string& aNewName) override {
    const TScript script = Called("rename " + aOldName + " " + aNewName);
    if (Holds(script, aNewName)) return {"Datasource \"" + aNewName + "\" already exists", false};
    if (!Holds(script, aOldName)) return {"Datasource \"" + aOldName + "\" not found.", false};
    return {"", true};
  }
  TAdminOutcome DataSourceDelete(const std::string& aName) override {
    if (!Holds(Called("delete " + aName), aName)) return {"Datasource \"" + aName + "\" not found.", false};
    return {"", true};
  }
  TAdminOutcome TestDataSource(const TDataSourceRecord& aRecord) override {
    if (!Holds(Called("test " + aRecord.FName), aRecord.FName)) {
      return {"Alias \"" + aRecord.FName + "\" not found.", false};
    }
    return {"", true};
  }
  TActivityRecords RetrieveActivity() override { return Called("activity").FJobs; }
  void CancelQuery(std::int32_t aId) override { Called("cancel " + std::to_string(aId)); }
  TDataSourceRecords GetDataSourceList() override { return Called("list").FSources; }

 private:
  static bool Holds(const TScript& aScript, const std::string& aName) {
    return std::ranges::count(aScript.FSources, aName, &TDataSourceRecord::FName) > 0;
  }

  TScript Called(std::string aCall) {
    EXPECT_NE(QThread::currentThread(), qApp->thread()) << aCall;
    std::unique_lock lock(FLock);
    FScript.FCalls.push_back(std::move(aCall));
    FChanged.wait(lock, [this] { return !FScript.FHold; });
    if (FScript.FFailure) throw *FScript.FFailure;
    return FScript;
  }

  std::mutex FLock;
  std::condition_variable FChanged;
  TScript FScript;
};

using TScript = TScriptedService::TScript;

}  // namespace dravik::test
