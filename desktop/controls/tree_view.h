#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "desktop/controls/header_bar.h"
#include "desktop/controls/search_panel.h"

namespace dravik {

// The base of our trees and lists, for any model: one whole row is focused and selected, or none. A press
// where there is no row leaves none, and taking the keyboard does not choose one.
class TQXTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TQXTreeView(QWidget* aParent = nullptr);

  // Focuses and selects that row, and no other; an invalid index leaves none.
  void FocusIndex(const QModelIndex& aIndex);

  // The least height of a row, 22 at first; a large font makes rows higher.
  int NodeHeight() const { return FNodeHeight; }
  void SetNodeHeight(int aHeight);

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& aIndex,
                                                       const QEvent* aEvent) const override;

 private:
  int FNodeHeight = 22;
};

// Gives rows the NodeHeight of their view; the base for a view's own delegate.
class TQXRowDelegate : public QStyledItemDelegate {
 public:
  explicit TQXRowDelegate(TQXTreeView* aView);

  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

 private:
  const TQXTreeView* FView;
};

// A tree with a search bar docked at its bottom, which Ctrl+F or any typed character opens and Esc hides.
// It can keep the path of its focused row in a caption bar, where a click on an entry focuses that row.
class TQXSearchTreeView : public TQXTreeView {
  Q_OBJECT

 public:
  explicit TQXSearchTreeView(QWidget* aParent = nullptr);

  bool ShowSearchBar() const;
  void SetShowSearchBar(bool aShow);

  // Not owned; null for none.
  TQXHeaderBar* HeaderBar() const { return FHeaderBar; }
  void SetHeaderBar(TQXHeaderBar* aHeaderBar);

  void reset() override;

 signals:
  void OnSwitchSearchBar();

 protected:
  // Whether the search stops at this row (aIndex is in column 0). Here: when the row is not hidden and its
  // first cell holds the text, in any case. The search visits the rows that the model has; it fetches none.
  virtual bool Matches(const QModelIndex& aIndex, const QString& aSearchText) const;

  // Happens by itself when the focus moves; call it when a name on the focused path has changed.
  void UpdateBreadcrumb();

  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyboardSearch(const QString& aSearch) override;
  void updateGeometries() override;

 private:
  void SearchTree(const QString& aSearchText, TQXSearchMode aMode, QPersistentModelIndex& aData);
  void DoBreadCrumbClick(const QVariant& aObject);
  void OpenSearchBar(const QString& aText);
  void SearchBarHidden();
  void MakeRoomForSearchBar();

  TQXSearchPanel* FSearchPanel;
  QPointer<TQXHeaderBar> FHeaderBar;
};

}  // namespace dravik
