#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <functional>

class QMouseEvent;
class QRubberBand;
class QTreeView;

namespace dravik {

enum TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };

struct TDrop {
  QModelIndex FDragged;
  QModelIndex FTarget;  // invalid with dmNowhere
  TDropMode FMode = dmNowhere;
  bool FCopy = false;  // Ctrl is held
};

// Lets the user drag a row to another place of the same tree. It follows the mouse itself, without the
// desktop's drag and drop, so nothing can be dragged in from elsewhere, or out. Esc gives the drag up.
class TTreeDrag final : public QObject {
 public:
  // Owned by aTree.
  explicit TTreeDrag(QTreeView* aTree);

  std::function<bool()> OnDragAllowed;
  std::function<bool(const TDrop&)> OnDragOver;
  std::function<void(const TDrop&)> OnDragDrop;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Pressed(const QMouseEvent& aEvent);
  bool Moved(const QMouseEvent& aEvent);
  bool Released(const QMouseEvent& aEvent);
  TDrop DropAt(const QMouseEvent& aEvent) const;
  void ShowMark(const TDrop& aDrop);
  void End();

  QTreeView* FTree;
  QRubberBand* FMark;
  QPersistentModelIndex FPressed;  // becomes invalid when the row goes, which ends the drag
  QPoint FPressedAt;
  bool FDragging = false;
};

}  // namespace dravik
