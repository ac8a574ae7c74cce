#include "desktop/controls/search_panel.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

QString CounterText(int aPosition) {
  return aPosition > 0 ? "Located item: " + QString::number(aPosition) : QString();
}

}  // namespace

TQXSearchPanel::TQXSearchPanel(QWidget* aOwner)
    : QFrame(aOwner), FFindImage(new QLabel(this)), FEdit(new QLineEdit(this)), FLabel(new QLabel(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 3, 4, 3);
  row->setSpacing(4);
  row->addWidget(FFindImage);
  row->addWidget(FEdit, 1);
  FButtonFirst = AddButton("Find First", "QXSP_FIND_FIRST", smSearchFirst);
  FButtonNext = AddButton("Find Next", "QXSP_FIND_NEXT", smSearchNext);
  // The counter's room does not depend on its text, which would push the buttons from under the mouse. It is
  // served first, and the edit takes the rest.
  row->addWidget(FLabel, 100);
  FLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FLabel->setMaximumWidth(fontMetrics().horizontalAdvance(CounterText(1000)));
  FEdit->setMinimumWidth(7 * fontMetrics().horizontalAdvance('0'));
  FLabel->setObjectName("counter");
  FLabel->setProperty("role", "muted");
  SetIconSize(FIconSize);
  setFocusPolicy(Qt::ClickFocus);  // or a click on a button would hand the keyboard to the tree
  setFocusProxy(FEdit);
  connect(FEdit, &QLineEdit::textChanged, this, [this] { Search(smSearchFirst); });
}

QToolButton* TQXSearchPanel::AddButton(const QString& aHint, const QString& aIconName, TQXSearchMode aMode) {
  auto* button = new QToolButton(this);
  button->setIcon(LoadIcon(aIconName));
  button->setToolTip(aHint);
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, [this, aMode] { Search(aMode); });
  layout()->addWidget(button);
  return button;
}

void TQXSearchPanel::SetIconSize(int aSize) {
  FIconSize = aSize;
  FFindImage->setPixmap(LoadIcon("QXSP_FIND").pixmap(QSize(aSize, aSize), devicePixelRatio()));
  for (QToolButton* button : {FButtonFirst, FButtonNext}) {
    button->setIconSize({aSize, aSize});
    button->setFixedSize(aSize + 8, aSize + 6);
  }
  updateGeometry();
}

void TQXSearchPanel::Open(const QString& aSearchStr) {
  FData = QModelIndex();
  if (aSearchStr.isEmpty()) {
    FEdit->selectAll();
  } else {
    const QSignalBlocker searchOnce(FEdit);
    FEdit->setText(aSearchStr);
  }
  show();
  FEdit->setFocus();
  Search(smSearchFirst);
}

void TQXSearchPanel::Search(TQXSearchMode aMode) {
  if (aMode == smSearchFirst) FPosition = 0;
  bool notFound = false;
  if (OnSearch && !FEdit->text().isEmpty()) {
    OnSearch(FEdit->text(), aMode, FData);
    notFound = !FData.isValid();
    FPosition = notFound ? 0 : FPosition + 1;
  }
  FEdit->setProperty("notFound", notFound);
  FEdit->style()->polish(FEdit);  // the style sheet colours it by that property
  FEdit->update();
  FLabel->setText(CounterText(FPosition));
}

void TQXSearchPanel::keyPressEvent(QKeyEvent* aEvent) {
  switch (aEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Search(smSearchNext);
      break;
    case Qt::Key_Escape:
      parentWidget()->setFocus();
      hide();
      emit OnClose();
      break;
    default:
      aEvent->ignore();
  }
}

}  // namespace dravik
