#include "desktop/query/widgets.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/tree_view.h"

namespace dravik {

QWidget* StackIn(QWidget* aHost, std::initializer_list<QWidget*> aParts, QWidget* aStretched) {
  auto* layout = new QVBoxLayout(aHost);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  for (QWidget* part : aParts) layout->addWidget(part, part == aStretched ? 1 : 0);
  return aHost;
}

QFrame* Borderless(QFrame* aView) {
  aView->setProperty("role", "pane");
  return aView;
}

QAction* NewAction(QWidget* aScope, const TActionLook& aLook, std::function<void()> aBody) {
  auto* action = new QAction(LoadIcon(aLook.FIconName), aLook.FCaption, aScope);
  action->setToolTip(aLook.FHint);
  action->setShortcuts(aLook.FShortcuts);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  aScope->addAction(action);
  QObject::connect(action, &QAction::triggered, aScope,
                   [aScope, body = std::move(aBody)] { ShowingErrors(aScope, body); });
  return action;
}

QAction* NewFindAction(TQXSearchTreeView* aTree, const QString& aCaption, const QString& aHint) {
  QAction* action = NewAction(aTree, {aCaption, aHint, "QXSP_FIND"},
                              [aTree] { aTree->SetShowSearchBar(!aTree->ShowSearchBar()); });
  action->setCheckable(true);
  QObject::connect(aTree, &TQXSearchTreeView::OnSwitchSearchBar, action,
                   [=] { action->setChecked(aTree->ShowSearchBar()); });
  return action;
}

bool ConfirmDeletion(QWidget* aParent, const QString& aName) {
  return Confirm(aParent, "Do you really want to delete <" + aName + ">?");
}

TQXToolBar* NewToolBar(std::initializer_list<QAction*> aActions) {
  auto* bar = new TQXToolBar;
  bar->setIconSize({24, 24});
  bar->setProperty("role", "roomy");
  for (QAction* action : aActions) {
    if (action) {
      bar->addAction(action);
    } else {
      bar->addSeparator();
    }
  }
  return bar;
}

QGroupBox* NewRadioGroup(const QString& aTitle, const QStringList& aCaptions, int aColumns,
                         QButtonGroup* aGroup) {
  auto* box = new QGroupBox(aTitle);
  auto* layout = new QGridLayout(box);
  for (int id = 0; id < aCaptions.size(); ++id) {
    auto* button = new QRadioButton(aCaptions[id]);
    aGroup->addButton(button, id);
    layout->addWidget(button, id / aColumns, id % aColumns, Qt::AlignLeft);
  }
  return box;
}

void LayOutDialog(QDialog* aDialog, const QString& aTitle, QSize aSize, QLayout* aBody) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setProperty("role", "primary");
  QObject::connect(buttons, &QDialogButtonBox::accepted, aDialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet("background: " + colors::kBorder.name());

  auto* layout = new QVBoxLayout(aDialog);
  layout->setContentsMargins(14, 14, 14, 12);
  layout->setSpacing(10);
  layout->addLayout(aBody, 1);
  layout->addWidget(line);
  layout->addWidget(buttons);
  aDialog->setWindowTitle(aTitle);
  aDialog->resize(aSize.expandedTo(aDialog->sizeHint()));
}

}  // namespace dravik
