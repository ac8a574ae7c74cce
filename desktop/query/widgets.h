#pragma once

#include <QAction>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QButtonGroup;
class QDialog;
class QFrame;
class QGroupBox;
class QLayout;

// The small building blocks that the windows of this program share.
namespace dravik {

class TQXSearchTreeView;
class TQXToolBar;

// Sets aParts one below the other in aHost, edge to edge; aStretched takes the room that is left.
QWidget* StackIn(QWidget* aHost, std::initializer_list<QWidget*> aParts, QWidget* aStretched);

// For a view that fills a pane, whose edges are drawn by its neighbours.
QFrame* Borderless(QFrame* aView);

struct TActionLook {
  QString FCaption;
  QString FHint;  // the caption when empty
  QString FIconName;
  QList<QKeySequence> FShortcuts;
};

// An action whose shortcuts work while the keyboard is inside aScope, which owns it. What aBody raises is
// shown.
QAction* NewAction(QWidget* aScope, const TActionLook& aLook, std::function<void()> aBody);

// Shows and hides the tree's search bar, and is pressed while that is open.
QAction* NewFindAction(TQXSearchTreeView* aTree, const QString& aCaption, const QString& aHint);

bool ConfirmDeletion(QWidget* aParent, const QString& aName);

// A null action is a separator.
TQXToolBar* NewToolBar(std::initializer_list<QAction*> aActions);

// The buttons join aGroup with their places as ids.
QGroupBox* NewRadioGroup(const QString& aTitle, const QStringList& aCaptions, int aColumns,
                         QButtonGroup* aGroup);

// Puts aBody into the dialog, over a separator line and the buttons "OK" and "Cancel".
void LayOutDialog(QDialog* aDialog, const QString& aTitle, QSize aSize, QLayout* aBody);

}  // namespace dravik
