#include "desktop/controls/tree_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTreeView>

namespace dravik {

TTreeDrag::TTreeDrag(QTreeView* aTree)
    : QObject(aTree), FTree(aTree), FMark(new QRubberBand(QRubberBand::Rectangle, aTree->viewport())) {
  FTree->installEventFilter(this);
  FTree->viewport()->installEventFilter(this);
}

bool TTreeDrag::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && FDragging) {
    if (static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) End();
    return true;
  }
  if (aWatched == FTree) return false;
  switch (aEvent->type()) {
    case QEvent::MouseButtonPress:
      Pressed(static_cast<QMouseEvent&>(*aEvent));
      return false;
    case QEvent::MouseMove:
      return Moved(static_cast<QMouseEvent&>(*aEvent));
    case QEvent::MouseButtonRelease:
      return Released(static_cast<QMouseEvent&>(*aEvent));
    default:
      return false;
  }
}

void TTreeDrag::Pressed(const QMouseEvent& aEvent) {
  End();
  if (aEvent.button() != Qt::LeftButton || !OnDragAllowed()) return;
  FPressed = FTree->indexAt(aEvent.pos()).siblingAtColumn(0);
  FPressedAt = aEvent.pos();
}

bool TTreeDrag::Moved(const QMouseEvent& aEvent) {
  if (!FPressed.isValid() || !aEvent.buttons().testFlag(Qt::LeftButton)) return false;
  FDragging = FDragging || (aEvent.pos() - FPressedAt).manhattanLength() >= QApplication::startDragDistance();
  if (!FDragging) return true;

  const TDrop drop = DropAt(aEvent);
  if (drop.FTarget.isValid()) {  // scrolls when the mouse reaches the first or the last row in view
    FTree->scrollTo(FTree->indexAbove(drop.FTarget));
    FTree->scrollTo(FTree->indexBelow(drop.FTarget));
  }
  ShowMark(DropAt(aEvent));
  return true;
}

bool TTreeDrag::Released(const QMouseEvent& aEvent) {
  const bool dropped = FDragging && FPressed.isValid();
  const TDrop drop = DropAt(aEvent);
  End();
  if (dropped && FTree->viewport()->rect().contains(aEvent.pos()) && OnDragOver(drop)) OnDragDrop(drop);
  return dropped;
}

TDrop TTreeDrag::DropAt(const QMouseEvent& aEvent) const {
  TDrop drop{FPressed, FTree->indexAt(aEvent.pos()).siblingAtColumn(0), dmNowhere,
             aEvent.modifiers().testFlag(Qt::ControlModifier)};
  if (!drop.FTarget.isValid()) return drop;
  const QRect row = FTree->visualRect(drop.FTarget);
  const int edge = row.height() / 4;
  drop.FMode = dmOnNode;
  if (aEvent.pos().y() < row.top() + edge) drop.FMode = dmAbove;
  if (aEvent.pos().y() > row.bottom() - edge) drop.FMode = dmBelow;
  return drop;
}

void TTreeDrag::ShowMark(const TDrop& aDrop) {
  const bool accepted = OnDragOver(aDrop);
  const Qt::CursorShape shape = aDrop.FCopy ? Qt::DragCopyCursor : Qt::DragMoveCursor;
  FTree->viewport()->setCursor(accepted ? shape : Qt::ForbiddenCursor);

  QRect mark = FTree->visualRect(aDrop.FTarget);
  mark.setRight(FTree->viewport()->width() - 1);
  if (aDrop.FMode == dmBelow) mark.setTop(mark.bottom() - 1);
  if (aDrop.FMode != dmOnNode) mark.setHeight(2);
  FMark->setGeometry(mark);
  FMark->setVisible(accepted);
}

void TTreeDrag::End() {
  FPressed = QModelIndex();
  FDragging = false;
  FMark->hide();
  FTree->viewport()->unsetCursor();
}

}  // namespace dravik
