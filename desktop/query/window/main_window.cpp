#include "desktop/query/window/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/split_panel.h"
#include "desktop/query/widgets.h"
#include "desktop/query/window/explorer_panel.h"
#include "desktop/query/window/query_pages.h"
#include "desktop/query/window/repository_panel.h"

namespace dravik {

TfmMain::TfmMain(TQXDBDatabaseList& aDatabases)
    : FSplit(new TQXSplitPanel(Qt::Horizontal, 0.33, 6, this)),
      FControlPanel(new QTabWidget(FSplit)),
      FExplorer(new TExplorerPanel(aDatabases)),
      FPages(new TQueryPages(aDatabases, FSplit)) {
  setWindowTitle(ProgramCaption("RowScout"));
  auto* repository = new TRepositoryPanel(*FPages, [this] { return NewQuery(); });
  FControlPanel->setDocumentMode(true);
  FControlPanel->addTab(FExplorer, LoadIcon("DATABASE"), "Database Explorer");
  FControlPanel->addTab(repository, LoadIcon("GT_ITEM1"), "SQL Queries");
  StackIn(this, {FSplit}, FSplit);

  QAction* newQuery = NewAction(this, {.FCaption = "acNewQueryUnbound", .FShortcuts = {Qt::CTRL | Qt::Key_N}},
                                [this] { FPages->OpenQueryPage(NewQuery()); });
  QAction* sidePanel = NewAction(this, {.FCaption = "Show Side Panel", .FShortcuts = {Qt::Key_F11}},
                                 [this] { ToggleSidePanel(); });
  for (QAction* action : {newQuery, sidePanel}) action->setShortcutContext(Qt::WindowShortcut);
  connect(FPages, &TQueryPages::OnNewQuery, newQuery, &QAction::trigger);
  connect(FPages, &TQueryPages::OnShowSidePanel, sidePanel, &QAction::trigger);
  FPages->OnSaveQuery = [repository](TQXQueryPanel& page) { repository->SavePage(page); };

  FExplorer->Tree().LoadDatabases();
  FExplorer->Tree().setFocus();
  Restore(LoadWorkspace());
}

TQXQueryParameter TfmMain::NewQuery() const {
  const TDatabasePtr database = FExplorer->Tree().FocusedDatabase();
  return {.FDatabase = database ? database->FName : ""};
}

void TfmMain::ToggleSidePanel() {
  const bool show = FControlPanel->isHidden();
  FControlPanel->setVisible(show);
  FPages->ShowSidePanel(show);
}

TWorkspace TfmMain::Workspace() const {
  const QRect normal = normalGeometry();
  TWorkspace workspace{.FWindowState = isMinimized()   ? wsMinimized
                                       : isMaximized() ? wsMaximized
                                                       : wsNormal,
                       .FTop = normal.top(),
                       .FLeft = normal.left(),
                       .FWidth = normal.width(),
                       .FHeight = normal.height(),
                       .FSplitPosition = FSplit->Position(),
                       .FActiveTabId = FPages->ActivePage() ? FPages->ActivePage()->ID() : 0};
  for (int column = 0; auto& width : workspace.FExplorerColumns)
    width = FExplorer->Tree().columnWidth(column++);
  for (const TQXQueryPanel* page : FPages->Pages()) workspace.FPages.push_back(page->Query());
  return workspace;
}

void TfmMain::Restore(const TWorkspace& aWorkspace) {
  for (const TQXQueryParameter& query : aWorkspace.FPages) FPages->OpenQueryPage(query);
  if (const TQXQueryPanel* active = FPages->FindPage(aWorkspace.FActiveTabId)) FPages->Activate(*active);

  // The screen on which the window stood may be gone.
  const QRect normal(aWorkspace.FLeft, aWorkspace.FTop, aWorkspace.FWidth, aWorkspace.FHeight);
  if (normal.isValid() && QGuiApplication::screenAt(normal.center())) {
    setGeometry(normal);
  } else {
    resize(screen()->availableSize() * 0.85);
  }
  constexpr std::array kStates = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
  setWindowState(kStates.at(aWorkspace.FWindowState));
  FSplit->SetPosition(aWorkspace.FSplitPosition);
  for (int column = 0; const auto& width : aWorkspace.FExplorerColumns) {
    if (width) FExplorer->Tree().setColumnWidth(column, *width);
    ++column;
  }
}

void TfmMain::closeEvent(QCloseEvent* aEvent) {
  try {
    SaveWorkspace(Workspace());
  } catch (const std::exception& error) {
    aEvent->setAccepted(
        Confirm(this, QString("The open pages could not be saved.\n%1\n\nClose anyway?").arg(error.what())));
  }
}

}  // namespace dravik
