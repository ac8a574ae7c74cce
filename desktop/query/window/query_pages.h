#pragma once

#include <QStackedWidget>
#include <functional>
#include <vector>

#include "desktop/controls/background_calls.h"
#include "desktop/query/page/query_panel.h"

class QPushButton;

namespace dravik {

class TQXPageControl;
class TQXTabSheet;

// The open query pages, in tabs; while there is none, the invitation to start one.
class TQueryPages final : public QStackedWidget {
  Q_OBJECT

 public:
  explicit TQueryPages(const TQXDBDatabaseList& aDatabases, QWidget* aParent = nullptr);
  // Cancels what the pages run, and waits for it.
  ~TQueryPages() override;

  // Saves a page, or leaves it modified, or raises.
  std::function<void(TQXQueryPanel& aPage)> OnSaveQuery;

  // Activates the page with the query's id, and makes it first when there is none.
  TQXQueryPanel& OpenQueryPage(const TQXQueryParameter& aQuery);
  void Activate(const TQXQueryPanel& aPage);

  // In the order of their tabs.
  std::vector<TQXQueryPanel*> Pages() const;
  // Null when there is none.
  TQXQueryPanel* FindPage(int aID) const;
  TQXQueryPanel* ActivePage() const;

  void ShowSidePanel(bool aShown);

 signals:
  void OnNewQuery();
  void OnShowSidePanel();

 private:
  TQXQueryPanel& NewPage();
  bool CanClose(TQXTabSheet& aTab);
  void PageChanged();
  void RenameActivePage();

  const TQXDBDatabaseList& FDatabases;
  QPushButton* FInvitation;
  TQXPageControl* FTabs;
  bool FSidePanelShown = true;
  TBackgroundCalls FWorkers;
};

}  // namespace dravik
