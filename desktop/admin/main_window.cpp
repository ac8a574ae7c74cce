#include "desktop/admin/main_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <algorithm>

#include "desktop/admin/about_page.h"
#include "desktop/admin/activity/activity_frame.h"
#include "desktop/admin/form_parts.h"
#include "desktop/admin/sources/data_sources_page.h"
#include "desktop/controls/look.h"

namespace dravik::admin {

TfmMain::TfmMain(std::unique_ptr<TServerLink> aLink)
    : FLink(std::move(aLink)),
      FTabs(Named<QTabBar>("MainPageControl")),
      FPages(new QStackedWidget),
      FDataSources(new TDataSourcesPage(FLink->Service())),
      FActivity(new TActivityFrame(FLink->Service())) {
  setWindowTitle(ProgramCaption("Ostrel Dravik Admin"));
  setCentralWidget(new QWidget);
  Stack(centralWidget(), {CreateBanner(), FPages});
  FPages->setContentsMargins(8, 8, 8, 8);
  AddPage("Data Sources", FDataSources);
  AddPage("Activity Monitor", FActivity);
  AddPage("About", new TAboutPage);
  connect(FTabs, &QTabBar::currentChanged, this, &TfmMain::ShowPage);

  QLabel* status = NewLabel({}, "error");
  status->setObjectName("StatusBar");
  status->setContentsMargins(6, 0, 6, 0);
  statusBar()->addWidget(status, 1);
  connect(FActivity, &TActivityFrame::OnNotification, status, &QLabel::setText);

  // The size is meant for lines of 13 pixels, and grows with the font.
  ensurePolished();
  const QSize pages = QSize(784, 425) * std::max(1.0, fontMetrics().height() / 13.0);
  resize(pages + QSize(0, FTabs->sizeHint().height()));
  move(screen()->availableGeometry().center() - rect().center());
  FDataSources->FocusTree();
}

TfmMain::~TfmMain() {
  // The pages wait for their calls, and must be gone before the link is.
  FLink->Abort();
  delete takeCentralWidget();
}

QWidget* TfmMain::CreateBanner() {
  FTabs->setProperty("role", "bannerTabs");
  FTabs->style()->polish(FTabs);  // the bar has looked its rules up already, without the role
  FTabs->setDrawBase(false);
  FTabs->setUsesScrollButtons(false);
  QLabel* account = NewLabel(QString::fromStdString(FLink->Title()), "bannerNote");
  account->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  account->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* banner = new QFrame;
  banner->setProperty("role", "banner");
  banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(12, 0, 14, 0);
  row->setSpacing(20);
  row->addWidget(NewBrand(22));
  row->addWidget(FTabs);
  row->addWidget(account, 1);
  return banner;
}

void TfmMain::AddPage(const QString& aTitle, QWidget* aPage) {
  FTabs->addTab(aTitle);
  FPages->addWidget(aPage);
}

void TfmMain::ShowPage(int aIndex) {
  FPages->setCurrentIndex(aIndex);
  if (FPages->currentWidget() == FActivity) return FActivity->Resume();
  FActivity->Pause();
  if (FPages->currentWidget() == FDataSources) FDataSources->FocusTree();
}

void TfmMain::closeEvent(QCloseEvent* aEvent) {
  FActivity->Pause();
  QMainWindow::closeEvent(aEvent);
}

}  // namespace dravik::admin
