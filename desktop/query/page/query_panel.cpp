#include "desktop/query/page/query_panel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/split_panel.h"
#include "desktop/query/details/code_editor.h"
#include "desktop/query/dialogs/settings_dialog.h"
#include "desktop/query/page/database_box.h"
#include "desktop/query/page/excel_export.h"
#include "desktop/query/page/query_run.h"
#include "desktop/query/page/result_area.h"
#include "desktop/query/page/workbook_opener.h"
#include "desktop/query/widgets.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/program.h"

namespace dravik {
namespace {

const char* const kErrorCaption = "Error";
constexpr int kDatabasePanelWidth = 300;

// The page's tool bar: the buttons up to "Execute", the database panel and the buttons after it. Short of
// room, the panel gives up width first, down to its least, and then the first buttons go behind their bar's
// overflow button. The panel never does, for an overflow menu cannot hold it.
class TPageToolRow final : public TQXPanel {
 public:
  TPageToolRow(QToolBar* aFirst, QWidget* aMiddle, QToolBar* aLast) : FFirst(aFirst), FMiddle(aMiddle) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(0);
    row->addWidget(aFirst);
    row->addWidget(aMiddle);
    row->addWidget(aLast, 1);
    aLast->ensurePolished();
    aLast->setMinimumWidth(aLast->sizeHint().width());
    aMiddle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  }

 protected:
  void resizeEvent(QResizeEvent* aEvent) override {
    const int room = width() - FFirst->sizeHint().width() - layout()->itemAt(2)->minimumSize().width();
    FMiddle->setFixedWidth(std::clamp(room, FMiddle->minimumSizeHint().width(), kDatabasePanelWidth));
    TQXPanel::resizeEvent(aEvent);
  }

 private:
  QToolBar* FFirst;
  QWidget* FMiddle;
};

}  // namespace

TQXQueryPanel::TQXQueryPanel(const TQXDBDatabaseList& aDatabases, TBackgroundCalls& aWorkers,
                             QWidget* aParent)
    : QWidget(aParent),
      FWorkers(aWorkers),
      FDatabaseBox(new TDatabaseBox(aDatabases)),
      FEditor(new TCodeEditor(hlSql)),
      FResult(new TResultArea),
      FSplit(new TQXSplitPanel(Qt::Vertical, FQPar.FPositionMain, 6)),
      FDetailsActions(new QActionGroup(this)),
      FOpener(new TWorkbookOpener(this)) {
  FEditor->setObjectName("sql");
  FEditor->ShowLineNumbers();
  FSplit->addWidget(StackIn(new QWidget, {NewPageToolBar(), FEditor}, FEditor));
  FSplit->addWidget(FResult);
  StackIn(this, {FSplit}, FSplit);
  setFocusProxy(FEditor);
  UpdateActions();

  connect(FEditor, &QsciScintilla::textChanged, this, [this] { SetModified(true); });
  // The editor reports an undo before it counts it as done.
  connect(FEditor, &QsciScintilla::textChanged, this, &TQXQueryPanel::UpdateActions, Qt::QueuedConnection);
  connect(FDatabaseBox, &TDatabaseBox::OnChange, this, [this] { SetModified(true); });
  connect(FOpener, &TWorkbookOpener::OnFailure, this,
          [this](const QString& message) { ShowError(this, message); });
  connect(FResult, &TResultArea::OnCloseDetails, this, [this] { SetDetailsKind(dkNone); });
  connect(&aDatabases, &TQXDBDatabaseList::OnDelete, this, [this](const TDatabasePtr& database) {
    if (IsRunning() && database == FRunDatabase.lock()) Stop();
  });
}

TQXQueryPanel::~TQXQueryPanel() {
  Abandon();
}

QWidget* TQXQueryPanel::NewPageToolBar() {
  FRedo = NewAction(this, {"Redo (Ctrl+Y)", {}, "QUERY_REDO"}, [this] { FEditor->redo(); });
  FUndo = NewAction(this, {"Undo (Ctrl+Z)", {}, "QUERY_UNDO"}, [this] { FEditor->undo(); });
  FExport = NewAction(this, {"Open query in Excel", {}, "QUERY_EXPORT_GRID"}, [this] { Export(); });
  FExecute = NewAction(this, {}, [this] { IsRunning() ? Stop() : Execute(); });
  FSave = NewAction(this, {"Save Script (Ctrl+S)", {}, "QUERY_SAVE", {Qt::CTRL | Qt::Key_S}},
                    [this] { emit OnSaveQuery(); });
  FSidePanel = NewAction(this, {"Show/Hide Side Panel (F11)", {}, "QUERY_ARROW_LEFT"},
                         [this] { emit OnShowSidePanel(); });
  NewAction(this, {.FShortcuts = {Qt::CTRL | Qt::Key_E}}, [this] { Execute(); });
  QAction* newPage = NewAction(this, {"New Page", {}, "QUERY_NEW_PAGE"}, [this] { emit OnNewQuery(); });
  QAction* settings = NewAction(this, {"Settings", {}, "QUERY_SETTINGS"}, [this] {
    if (EditSettings(FQPar.FOptions, this)) SetModified(true);
  });

  FDetailsActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  TQXToolBar* first = NewToolBar(
      {newPage, nullptr, NewDetailsAction(dkBinary, "Field Details (binary mode)", "QUERY_DETAILS_BIN"),
       NewDetailsAction(dkBottom, "Field Details (formatted)", "QUERY_DETAILS_HZ"),
       NewDetailsAction(dkRight, "Field Details (formatted)", "QUERY_DETAILS_VT"), nullptr, FRedo, FUndo,
       nullptr, FExport, settings, FExecute});
  return new TPageToolRow(first, NewDatabasePanel(), NewToolBar({nullptr, FSave, FSidePanel}));
}

QAction* TQXQueryPanel::NewDetailsAction(TDetailsKind aKind, const QString& aHint, const QString& aIconName) {
  QAction* action = NewAction(this, {aHint, {}, aIconName}, [this, aKind] {
    SetDetailsKind(FResult->DetailsKind() == aKind ? dkNone : aKind);
  });
  action->setObjectName(aIconName);
  action->setCheckable(true);
  action->setData(aKind);
  return FDetailsActions->addAction(action);
}

QWidget* TQXQueryPanel::NewDatabasePanel() {
  auto* panel = new TQXPanel;
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(8, 0, 6, 0);
  layout->addWidget(new QLabel("Database"));
  layout->addWidget(FDatabaseBox);
  FDatabaseBox->setMinimumWidth(90);
  FDatabaseBox->setMaximumWidth(226);
  FDatabaseBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FDatabaseBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return panel;
}

void TQXQueryPanel::LoadFrom(const TQXQueryParameter& aQuery) {
  FQPar = aQuery;
  FConnectionID = aQuery.FID;
  FEditor->setText(QString::fromStdString(aQuery.FScript));
  FDatabaseBox->Select(aQuery.FDatabase);
  FResult->LoadFrom(aQuery);
  FSplit->SetPosition(aQuery.FPositionMain);
  SetName(aQuery.FName);
  SetModified(aQuery.FModified);
}

TQXQueryParameter TQXQueryPanel::Query() const {
  TQXQueryParameter query = FQPar;
  query.FDatabase = FDatabaseBox->currentText().toStdString();
  query.FScript = FEditor->text().toStdString();
  query.FPositionMain = FSplit->Position();
  FResult->SaveTo(query);
  return query;
}

void TQXQueryPanel::SetName(const std::string& aName) {
  FQPar.FName = aName;
  emit OnChangeTitle(QString::fromStdString(aName));
}

void TQXQueryPanel::SetModified(bool aModified) {
  FQPar.FModified = aModified;
  UpdateActions();
  emit OnModify(aModified);
}

void TQXQueryPanel::ShowSidePanel(bool aShown) {
  FSidePanel->setIcon(LoadIcon(aShown ? "QUERY_ARROW_LEFT" : "QUERY_ARROW_RIGHT"));
}

void TQXQueryPanel::SetDetailsKind(TDetailsKind aKind) {
  const bool changed = aKind != FResult->DetailsKind();
  FResult->SetDetailsKind(aKind);
  if (changed) SetModified(true);
}

void TQXQueryPanel::UpdateActions() {
  FRedo->setEnabled(FEditor->isRedoAvailable());
  FUndo->setEnabled(FEditor->isUndoAvailable());
  FExport->setEnabled(FResult->View() && !FExporting);
  FSave->setEnabled(FQPar.FModified);
  FExecute->setEnabled(!FRun.stop_requested());
  if (const QString caption = IsRunning() ? "Stop" : "Execute Query"; FExecute->text() != caption) {
    FExecute->setText(caption);
    FExecute->setIcon(LoadIcon(IsRunning() ? "QUERY_STOP" : "QUERY_EXECUTE"));
  }
  for (QAction* action : FDetailsActions->actions())
    action->setChecked(action->data() == FResult->DetailsKind());
}

void TQXQueryPanel::Execute() {
  if (IsRunning()) return;
  FResult->Clear();
  FRun = std::stop_source();
  FStartTime = std::chrono::steady_clock::now();
  UpdateActions();
  emit OnQueryStart();

  const TDatabasePtr database = FDatabaseBox->Database();
  if (!database) return Finish({}, std::make_exception_ptr(Exception("Invalid database name")));
  FRunDatabase = database;
  const bool runAsync = database->Settings().FRunAsync;
  const std::string selection = runAsync ? "" : FEditor->Selection();
  const std::string sql = selection.empty() ? FEditor->text().toStdString() : selection;
  // Drivers answer an empty text with errors that mislead, such as "out of memory".
  if (Trim(sql).empty()) return Finish({}, std::make_exception_ptr(Exception("There is no SQL to run.")));
  const TQueryRun run{database->Connections(), FConnectionID, sql,
                      FQPar.FOptions,          runAsync,      FRun.get_token()};

  const auto result = std::make_shared<TCommandResult>();
  FWorkers.Start(
      "Query", [run, result] { *result = run.Execute(); },
      [this, result, runAsync, abandoned = FAbandoned.get_token()](const std::exception_ptr& error) {
        if (!runAsync) result->FMessages.clear();
        if (!abandoned.stop_requested()) Finish(*result, error);
      });
}

void TQXQueryPanel::Stop() {
  FRun.request_stop();
  UpdateActions();
}

void TQXQueryPanel::Abandon() {
  FAbandoned.request_stop();
  FRun.request_stop();
}

void TQXQueryPanel::Finish(const TCommandResult& aResult, const std::exception_ptr& aError) {
  using namespace std::chrono;
  const bool cancelHit = std::exchange(FRun, std::stop_source(std::nostopstate)).stop_requested();
  try {
    // A run that ended well in spite of "Stop" has had its effect, and says so.
    if (aError) std::rethrow_exception(aError);
    FResult->ShowResult(aResult.FRows, duration_cast<milliseconds>(steady_clock::now() - FStartTime));
    if (!aResult.FMessages.empty()) {
      FResult->ShowMessage("Messages", QString::fromStdString(Join(aResult.FMessages, "\n")));
    }
  } catch (const std::exception& error) {
    FResult->ShowMessage(kErrorCaption,
                         cancelHit ? "Operation has been cancelled by the user." : error.what());
  }
  UpdateActions();
  emit OnQueryFinish();
}

void TQXQueryPanel::Export() {
  const auto file = std::make_shared<TOwnedFile>(CreateUniqueFile(SystemTempFolder(), "rowscout_", ".xlsx"));
  const std::stop_token abandoned = FAbandoned.get_token();
  FWorkers.Start(
      "Export", [rows = *FResult->View(), file, abandoned] { ExportToExcel(rows, file->Path(), abandoned); },
      [this, file, abandoned](const std::exception_ptr& error) {
        if (abandoned.stop_requested()) return;
        FExporting = false;
        UpdateActions();
        // The spreadsheet program reads the file whenever it likes, so the file is left to it.
        error ? ShowError(this, ErrorText(error)) : FOpener->Open(file->Release());
      });
  FExporting = true;
  UpdateActions();
}

}  // namespace dravik
