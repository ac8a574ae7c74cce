#include "driver/odbc/handles/statement.h"

#include <algorithm>

#include "driver/odbc/handles/parameter_marker.h"
#include "platform/ascii.h"
#include "platform/socket.h"
#include "server/foundation/logger.h"
#include "server/foundation/sys_log.h"

namespace dravik::driver {

TStmtImpl::TStmtImpl(std::shared_ptr<TConnectionImpl> aConnection)
    : FConnection(std::move(aConnection)),
      FSession(FConnection->GetSession()),
      FJob(FSession),
      FResult(FConnection->GetEnvironment().SQLite()),
      FRows(FResult, Diagnostics()),
      FMetadataId(FConnection->TakesNamesAsIdentifiers()) {}

void TStmtImpl::SetStatement(std::string aText) {
  if (aText != FStatement) ForgetDescription();
  FStatement = std::move(aText);
}

SQLRETURN TStmtImpl::Execute() {
  if (HasParameterMarker(FStatement)) {
    throw ERefused("07002", "Parameter markers are not supported. Write the value into the statement.");
  }
  try {
    return FJob.WhileCancelable([this] { return RunStatement(); });
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    Logger().Log(llError, "Failed to execute: {}", FStatement);
    throw;
  }
}

SQLRETURN TStmtImpl::RunStatement() {
  if (CanReuseResult()) {
    GlobalSysLog().Save("Cached query used.");
    RestartRows();
    return FResult.Reopen();
  }
  FJob.ForgetCancel();
  CloseResult();
  FJob.Execute(FStatement, FMaxRows);
  FExecInfo = {FStatement, FMaxRows};
  const SQLRETURN result = OpenNextFile();
  RestartRows();
  if (!IsDescriptionOfResult()) FPreparedFields.clear();
  return result;
}

// Once a later file has replaced the first, reading again would miss the first one's rows.
bool TStmtImpl::CanReuseResult() const {
  return FExecInfo == TExecuteRec{FStatement, FMaxRows} && FResult.HasAttachedFile() &&
         FJob.FilesTaken() == 1 && !FJob.IsCanceled();
}

SQLRETURN TStmtImpl::OpenNextFile() {
  try {
    if (auto file = FJob.NextFile()) return FResult.OpenFile(std::move(*file), kResultOrder);
  } catch (...) {
    CloseResult();
    throw;
  }
  FResult.ReleaseFile();
  return SQL_NO_DATA;
}

void TStmtImpl::RestartRows() {
  if (FJob.IsRealtime()) {
    FRows.Restart([this] { return FJob.WhileCancelable([this] { return OpenNextFile(); }); });
  } else {
    FRows.Restart();
  }
}

// A table's dictionary may have changed since the statement was prepared.
bool TStmtImpl::IsDescriptionOfResult() const {
  return std::ranges::equal(
      FPreparedFields, FResult.Columns(), [](const TFieldDesc& field, const TColumn& column) {
        return field.FName == column.FName && SameText(field.FType, column.FDeclaredType);
      });
}

SQLRETURN TStmtImpl::Prepare() {
  return FJob.WhileCancelable([this] {
    CloseResultAndDescription();
    TPrepareResult prepared = AwaitPrepared([server = FSession.FServer, sessionId = FSession.FId,
                                             sql = FStatement] { return server->Prepare(sessionId, sql); });
    const SQLRETURN result = FResult.OpenFile(std::move(prepared.FFileName), "");
    FPreparedFields = std::move(prepared.FFields);
    return result;
  });
}

void TStmtImpl::Cancel() {
  if (FJob.Interrupt()) return;
  Diagnostics().ClearErrors();
  FJob.StopJob();
}

SQLRETURN TStmtImpl::Close() {
  Diagnostics().ClearErrors();
  return FResult.CloseCursor();
}

void TStmtImpl::CloseResult() {
  FExecInfo.reset();
  FResult.Clear();
  FJob.FinishJob();
  FJob.ForgetRecordCount();
}

void TStmtImpl::CloseResultAndDescription() {
  CloseResult();
  FRows.Restart();
  ForgetDescription();
}

void TStmtImpl::ForgetDescription() {
  FPreparedFields.clear();
}

}  // namespace dravik::driver
