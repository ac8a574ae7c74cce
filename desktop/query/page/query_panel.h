#pragma once

#include <QWidget>
#include <chrono>
#include <stop_token>

#include "desktop/controls/background_calls.h"
#include "desktop/query/catalog/database_list.h"
#include "desktop/query/page/query_parameter.h"

class QActionGroup;

namespace dravik {

class TCodeEditor;
class TDatabaseBox;
class TQXSplitPanel;
class TResultArea;
class TWorkbookOpener;

// One query page: tool bar, SQL editor and result.
class TQXQueryPanel final : public QWidget {
  Q_OBJECT

 public:
  // Queries and exports run on aWorkers, which are not the page's own so that closing it never waits for a
  // database. Both arguments outlive the page.
  TQXQueryPanel(const TQXDBDatabaseList& aDatabases, TBackgroundCalls& aWorkers, QWidget* aParent = nullptr);
  ~TQXQueryPanel() override;

  void LoadFrom(const TQXQueryParameter& aQuery);
  // The page as it stands now.
  TQXQueryParameter Query() const;

  int ID() const { return FQPar.FID; }
  void SetID(int aID) { FQPar.FID = aID; }
  void SetName(const std::string& aName);
  void SetModified(bool aModified);
  // Turns the arrow of the side-panel button.
  void ShowSidePanel(bool aShown);

  bool IsRunning() const { return FRun.stop_possible(); }
  // Cancels the query and the export that run, and forgets them.
  void Abandon();

 signals:
  void OnModify(bool aModified);
  void OnChangeTitle(const QString& aName);
  void OnQueryStart();
  void OnQueryFinish();
  void OnSaveQuery();
  void OnShowSidePanel();
  void OnNewQuery();

 private:
  QWidget* NewPageToolBar();
  QAction* NewDetailsAction(TDetailsKind aKind, const QString& aHint, const QString& aIconName);
  QWidget* NewDatabasePanel();
  void SetDetailsKind(TDetailsKind aKind);
  void UpdateActions();

  void Execute();
  void Stop();
  void Finish(const TCommandResult& aResult, const std::exception_ptr& aError);
  void Export();

  TBackgroundCalls& FWorkers;
  TQXQueryParameter FQPar;  // what no control holds
  // The id that the page was opened with. Saving gives it another, which must not cost it its session and the
  // transaction that is open there.
  int FConnectionID = FQPar.FID;
  TDatabaseBox* FDatabaseBox;
  TCodeEditor* FEditor;
  TResultArea* FResult;
  TQXSplitPanel* FSplit;
  QActionGroup* FDetailsActions;
  TWorkbookOpener* FOpener;
  QAction* FRedo = nullptr;
  QAction* FUndo = nullptr;
  QAction* FExport = nullptr;
  QAction* FExecute = nullptr;
  QAction* FSave = nullptr;
  QAction* FSidePanel = nullptr;

  std::stop_source FRun{std::nostopstate};
  std::weak_ptr<TQXADODatabase> FRunDatabase;
  std::chrono::steady_clock::time_point FStartTime;
  bool FExporting = false;
  std::stop_source FAbandoned;
};

}  // namespace dravik
