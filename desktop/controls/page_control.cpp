#include "desktop/controls/page_control.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include "desktop/controls/tab_bar.h"

namespace dravik {

TQXTabSheet::TQXTabSheet(TQXPageControl* aPageControl) : FPageControl(aPageControl) {
  const QScopedValueRollback pageIsEmpty(FPageControl->FHoldOnChange, true);
  FPageControl->addTab(this, {});
}

void TQXTabSheet::SetName(const QString& aName) {
  FName = aName;
  TabChanged();
}

void TQXTabSheet::SetModified(bool aModified) {
  FModified = aModified;
  TabChanged();
}

QString TQXTabSheet::Caption() const {
  return FModified ? "* " + FName : FName;
}

void TQXTabSheet::SetImage(const QIcon& aImage) {
  FImage = aImage;
  TabChanged();
}

void TQXTabSheet::SetWorking(bool aWorking) {
  FWorking = aWorking;
  TabChanged();
}

void TQXTabSheet::SetFlashing(bool aFlashing) {
  FFlashing = aFlashing;
  TabChanged();
}

void TQXTabSheet::TabChanged() {
  FPageControl->setTabText(FPageControl->indexOf(this), Caption().replace('&', "&&"));
  FPageControl->UpdateTimers();
  FPageControl->tabBar()->update();
}

bool TQXTabSheet::Close() {
  const QPointer self = this;  // OnCanClose may run a dialog
  bool canClose = true;
  if (FPageControl->OnCanClose) FPageControl->OnCanClose(*this, canClose);
  if (!canClose || !self) return canClose;
  FPageControl->removeTab(FPageControl->indexOf(this));
  FPageControl->UpdateTimers();
  deleteLater();
  return true;
}

TQXPageControl::TQXPageControl(QWidget* aParent)
    : QTabWidget(aParent), FWorkingTimer(new QTimer(this)), FFlashingTimer(new QTimer(this)) {
  setTabBar(new TQXTabBar(this));
  FWorkingTimer->setInterval(100);
  FFlashingTimer->setInterval(300);
  connect(FWorkingTimer, &QTimer::timeout, this, &TQXPageControl::AdvanceWorking);
  connect(FFlashingTimer, &QTimer::timeout, this, &TQXPageControl::AdvanceFlashing);
  connect(this, &QTabWidget::currentChanged, this, [this] {
    if (!FHoldOnChange) emit OnChange();
  });
}

TQXPageControl::~TQXPageControl() {
  // The pages go while the control is whole, since they call it, and without anyone being told.
  blockSignals(true);
  qDeleteAll(findChildren<TQXTabSheet*>());
}

TQXTabSheet* TQXPageControl::GetPage(int aIndex) const {
  return qobject_cast<TQXTabSheet*>(widget(aIndex));
}

void TQXPageControl::SetButtonSize(int aSize) {
  FButtonSize = aSize;
  tabBar()->update();
}

void TQXPageControl::SetWorkImageStyle(TQXWorkImageStyle aStyle) {
  FWorkImageStyle = aStyle;
  tabBar()->update();
}

void TQXPageControl::SetShowDisabledButtons(bool aShow) {
  FShowDisabledButtons = aShow;
  tabBar()->update();
}

QRect TQXPageControl::ButtonRect(int aIndex) const {
  return static_cast<TQXTabBar*>(tabBar())->ButtonRect(aIndex);
}

void TQXPageControl::CloseByButton(int aIndex) {
  const QPointer self = this;
  FHoldOnChange = true;
  const bool closed = GetPage(aIndex)->Close();
  if (!self) return;
  FHoldOnChange = false;
  if (closed) emit OnChange();
}

// The timers run only while a page needs them, so that an idle program sleeps.
void TQXPageControl::UpdateTimers() {
  const auto update = [this](QTimer* timer, bool TQXTabSheet::*flag) {
    bool needed = false;
    for (int index = 0; index < count(); ++index)
      needed = needed || (GetPage(index) && GetPage(index)->*flag);
    if (needed != timer->isActive()) needed ? timer->start() : timer->stop();
  };
  update(FWorkingTimer, &TQXTabSheet::FWorking);
  update(FFlashingTimer, &TQXTabSheet::FFlashing);
}

void TQXPageControl::AdvanceWorking() {
  for (TQXTabSheet* page : findChildren<TQXTabSheet*>()) {
    if (page->FWorking) page->FWorkPos = (page->FWorkPos + 1) % kWorkImageCount;
  }
  tabBar()->update();
}

void TQXPageControl::AdvanceFlashing() {
  for (TQXTabSheet* page : findChildren<TQXTabSheet*>()) {
    if (page->FFlashing) page->FFlashPos = !page->FFlashPos;
  }
  tabBar()->update();
}

}  // namespace dravik
