#include "desktop/query/window/query_pages.h"

#include <QInputDialog>
#include <QLayout>
#include <QPushButton>

#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/page_control.h"
#include "desktop/query/widgets.h"

namespace dravik {
namespace {

TQXQueryPanel* PanelOf(const TQXTabSheet* aTab) {
  return aTab ? aTab->findChild<TQXQueryPanel*>({}, Qt::FindDirectChildrenOnly) : nullptr;
}

QPushButton* NewInvitation() {
  auto* button = new QPushButton("Click here or press Ctrl+N to start a new Query");
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  button->setStyleSheet(
      QString("* { border: none; border-radius: 0; background: white; font-size: 16pt; color: %1 }"
              ":hover { color: %2 }")
          .arg(colors::kMutedText.name(), colors::kAccent.name()));
  return button;
}

}  // namespace

TQueryPages::TQueryPages(const TQXDBDatabaseList& aDatabases, QWidget* aParent)
    : QStackedWidget(aParent),
      FDatabases(aDatabases),
      FInvitation(NewInvitation()),
      FTabs(new TQXPageControl) {
  addWidget(FInvitation);
  addWidget(FTabs);
  FTabs->SetShowDisabledButtons(true);
  FTabs->OnCanClose = [this](TQXTabSheet& tab, bool& canClose) { canClose = CanClose(tab); };
  connect(FInvitation, &QPushButton::clicked, this, &TQueryPages::OnNewQuery);
  connect(FTabs, &TQXPageControl::OnChange, this, &TQueryPages::PageChanged);
  connect(FTabs, &TQXPageControl::OnDblClick, this, &TQueryPages::RenameActivePage);
}

TQueryPages::~TQueryPages() {
  FTabs->disconnect(this);
  for (TQXQueryPanel* page : Pages()) page->Abandon();
}

std::vector<TQXQueryPanel*> TQueryPages::Pages() const {
  std::vector<TQXQueryPanel*> pages;
  for (int index = 0; index < FTabs->count(); ++index) pages.push_back(PanelOf(FTabs->GetPage(index)));
  return pages;
}

TQXQueryPanel* TQueryPages::FindPage(int aID) const {
  const std::vector<TQXQueryPanel*> pages = Pages();
  const auto found = std::ranges::find(pages, aID, &TQXQueryPanel::ID);
  return found == pages.end() ? nullptr : *found;
}

TQXQueryPanel* TQueryPages::ActivePage() const {
  return PanelOf(FTabs->ActivePage());
}

TQXQueryPanel& TQueryPages::OpenQueryPage(const TQXQueryParameter& aQuery) {
  TQXQueryPanel* page = FindPage(aQuery.FID);
  if (!page) {
    page = &NewPage();
    page->LoadFrom(aQuery);
  }
  Activate(*page);
  return *page;
}

void TQueryPages::Activate(const TQXQueryPanel& aPage) {
  FTabs->setCurrentWidget(aPage.parentWidget());
  PageChanged();
}

TQXQueryPanel& TQueryPages::NewPage() {
  auto* tab = new TQXTabSheet(FTabs);
  auto* page = new TQXQueryPanel(FDatabases, FWorkers);
  StackIn(tab, {page}, page)->layout()->setContentsMargins(0, 0, 2, 2);
  tab->SetImage(LoadIcon("GT_ITEM1"));
  page->ShowSidePanel(FSidePanelShown);

  connect(page, &TQXQueryPanel::OnModify, tab, &TQXTabSheet::SetModified);
  connect(page, &TQXQueryPanel::OnChangeTitle, tab, &TQXTabSheet::SetName);
  connect(page, &TQXQueryPanel::OnQueryStart, tab, [tab] { tab->SetWorking(true); });
  connect(page, &TQXQueryPanel::OnQueryFinish, tab, [tab] { tab->SetWorking(false); });
  connect(page, &TQXQueryPanel::OnSaveQuery, this,
          [this, page] { ShowingErrors(this, [&] { OnSaveQuery(*page); }); });
  connect(page, &TQXQueryPanel::OnShowSidePanel, this, &TQueryPages::OnShowSidePanel);
  connect(page, &TQXQueryPanel::OnNewQuery, this, &TQueryPages::OnNewQuery);
  return *page;
}

bool TQueryPages::CanClose(TQXTabSheet& aTab) {
  TQXQueryPanel& page = *PanelOf(&aTab);
  if (aTab.Modified()) {
    const TAnswer answer = ConfirmOrCancel(this, "Do you want to save the changes to " + aTab.Name());
    if (answer == mrYes) ShowingErrors(this, [&] { OnSaveQuery(page); });
    // A page that was to be saved, and was not, stays.
    if (answer != mrNo && aTab.Modified()) return false;
  }
  page.Abandon();
  return true;
}

void TQueryPages::PageChanged() {
  setCurrentWidget(FTabs->count() > 0 ? static_cast<QWidget*>(FTabs) : FInvitation);
  if (TQXQueryPanel* page = ActivePage()) page->setFocus();
}

void TQueryPages::RenameActivePage() {
  TQXQueryPanel& page = *ActivePage();
  bool accepted = false;
  const QString name = QInputDialog::getText(this, "Rename", "Input new name:", QLineEdit::Normal,
                                             FTabs->ActivePage()->Name(), &accepted);
  if (!accepted) return;
  page.SetName(name.toStdString());
  page.SetModified(true);
}

void TQueryPages::ShowSidePanel(bool aShown) {
  FSidePanelShown = aShown;
  for (TQXQueryPanel* page : Pages()) page->ShowSidePanel(aShown);
}

}  // namespace dravik
