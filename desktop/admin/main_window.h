#pragma once

#include <QMainWindow>
#include <memory>

#include "desktop/admin/server_link.h"

class QStackedWidget;
class QTabBar;

namespace dravik::admin {

class TActivityFrame;
class TDataSourcesPage;

// The main window: "Data Sources", "Activity Monitor" and "About" for the server that the operator has signed
// in to. The server is polled only while its activity is shown.
class TfmMain final : public QMainWindow {
  Q_OBJECT

 public:
  // aLink is connected.
  explicit TfmMain(std::unique_ptr<TServerLink> aLink);
  ~TfmMain() override;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  QWidget* CreateBanner();
  void AddPage(const QString& aTitle, QWidget* aPage);
  void ShowPage(int aIndex);

  std::unique_ptr<TServerLink> FLink;
  QTabBar* FTabs;
  QStackedWidget* FPages;
  TDataSourcesPage* FDataSources;
  TActivityFrame* FActivity;
};

}  // namespace dravik::admin
