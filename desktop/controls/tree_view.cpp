#include "desktop/controls/tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace dravik {
namespace {

QModelIndex NextInTreeOrder(const QModelIndex& aIndex) {
  if (aIndex.model()->rowCount(aIndex) > 0) return aIndex.model()->index(0, 0, aIndex);
  for (QModelIndex level = aIndex; level.isValid(); level = level.parent()) {
    if (const QModelIndex sibling = level.siblingAtRow(level.row() + 1); sibling.isValid()) return sibling;
  }
  return {};
}

}  // namespace

TQXRowDelegate::TQXRowDelegate(TQXTreeView* aView) : QStyledItemDelegate(aView), FView(aView) {}

QSize TQXRowDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
  return QStyledItemDelegate::sizeHint(aOption, aIndex).expandedTo({0, FView->NodeHeight()});
}

TQXTreeView::TQXTreeView(QWidget* aParent) : QTreeView(aParent) {
  setItemDelegate(new TQXRowDelegate(this));
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setEditTriggers(EditKeyPressed);
  setIconSize({16, 16});
  header()->setSectionsMovable(false);
}

void TQXTreeView::FocusIndex(const QModelIndex& aIndex) {
  if (!selectionModel()) return;
  if (aIndex.isValid()) {
    selectionModel()->setCurrentIndex(aIndex,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->clear();
  }
}

void TQXTreeView::SetNodeHeight(int aHeight) {
  FNodeHeight = aHeight;
  scheduleDelayedItemsLayout();
}

void TQXTreeView::mousePressEvent(QMouseEvent* aEvent) {
  if (!indexAt(aEvent->pos()).isValid()) FocusIndex({});
  QTreeView::mousePressEvent(aEvent);
}

void TQXTreeView::focusInEvent(QFocusEvent* aEvent) {
  // The item view would focus the first row without selecting it: actions would then hit a row unseen.
  if (currentIndex().isValid()) {
    QTreeView::focusInEvent(aEvent);
  } else {
    QAbstractScrollArea::focusInEvent(aEvent);
  }
}

QItemSelectionModel::SelectionFlags TQXTreeView::selectionCommand(const QModelIndex& aIndex,
                                                                  const QEvent* aEvent) const {
  // Ctrl must not leave a row focused but not selected.
  const auto command = QTreeView::selectionCommand(aIndex, aEvent);
  return command & QItemSelectionModel::Deselect ? QItemSelectionModel::NoUpdate : command;
}

TQXSearchTreeView::TQXSearchTreeView(QWidget* aParent)
    : TQXTreeView(aParent), FSearchPanel(new TQXSearchPanel(this)) {
  FSearchPanel->hide();
  FSearchPanel->OnSearch = std::bind_front(&TQXSearchTreeView::SearchTree, this);
  connect(FSearchPanel, &TQXSearchPanel::OnClose, this, &TQXSearchTreeView::SearchBarHidden);
}

bool TQXSearchTreeView::ShowSearchBar() const {
  return !FSearchPanel->isHidden();
}

void TQXSearchTreeView::SetShowSearchBar(bool aShow) {
  if (aShow) return OpenSearchBar({});
  if (FSearchPanel->isAncestorOf(focusWidget())) setFocus();
  FSearchPanel->hide();
  SearchBarHidden();
}

void TQXSearchTreeView::OpenSearchBar(const QString& aText) {
  // The bar takes its room before the first search, so that the hit is not scrolled behind it.
  FSearchPanel->show();
  MakeRoomForSearchBar();
  FSearchPanel->Open(aText);
  emit OnSwitchSearchBar();
}

void TQXSearchTreeView::SearchBarHidden() {
  MakeRoomForSearchBar();
  emit OnSwitchSearchBar();
}

// Padding is the one margin that the rows, the titles and the scroll bars all keep out of.
void TQXSearchTreeView::MakeRoomForSearchBar() {
  const int room = ShowSearchBar() ? FSearchPanel->sizeHint().height() : 0;
  setStyleSheet(QString("QTreeView { padding-bottom: %1px; }").arg(room));
  updateGeometries();
}

void TQXSearchTreeView::updateGeometries() {
  TQXTreeView::updateGeometries();
  const int border = contentsRect().left();
  const int barHeight = FSearchPanel->sizeHint().height();
  FSearchPanel->setGeometry(border, height() - border - barHeight, width() - 2 * border, barHeight);
}

void TQXSearchTreeView::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_F && aEvent->modifiers() == Qt::ControlModifier) {
    SetShowSearchBar(true);
  } else if (aEvent->key() == Qt::Key_Escape && ShowSearchBar()) {
    SetShowSearchBar(false);
  } else if (aEvent->key() == Qt::Key_Asterisk) {
    // The view would also expand all that lies below the row, which can start thousands of loaders.
    keyboardSearch(aEvent->text());
  } else {
    TQXTreeView::keyPressEvent(aEvent);
  }
}

void TQXSearchTreeView::keyboardSearch(const QString& aSearch) {
  if (aSearch.size() == 1 && aSearch[0].unicode() >= 31 && aSearch[0].unicode() <= 255)
    OpenSearchBar(aSearch);
}

bool TQXSearchTreeView::Matches(const QModelIndex& aIndex, const QString& aSearchText) const {
  return !isRowHidden(aIndex.row(), aIndex.parent()) &&
         aIndex.data().toString().contains(aSearchText, Qt::CaseInsensitive);
}

void TQXSearchTreeView::SearchTree(const QString& aSearchText, TQXSearchMode aMode,
                                   QPersistentModelIndex& aData) {
  if (!model()) return;
  QModelIndex index =
      aMode == smSearchNext && aData.isValid() ? NextInTreeOrder(aData) : model()->index(0, 0);
  while (index.isValid() && !Matches(index, aSearchText)) index = NextInTreeOrder(index);
  aData = index;
  if (!index.isValid()) return;
  FocusIndex(index);
  scrollTo(aData, PositionAtCenter);
}

void TQXSearchTreeView::SetHeaderBar(TQXHeaderBar* aHeaderBar) {
  if (FHeaderBar) FHeaderBar->disconnect(this);
  FHeaderBar = aHeaderBar;
  if (FHeaderBar)
    connect(FHeaderBar, &TQXHeaderBar::OnBreadcrumbClick, this, &TQXSearchTreeView::DoBreadCrumbClick);
}

void TQXSearchTreeView::UpdateBreadcrumb() {
  if (!FHeaderBar) return;
  TBreadcrumb path;
  for (QModelIndex index = currentIndex().siblingAtColumn(0); index.isValid(); index = index.parent()) {
    path.insert(path.begin(), {index.data().toString(), QPersistentModelIndex(index)});
  }
  FHeaderBar->SetBreadcrumb(std::move(path));
}

void TQXSearchTreeView::DoBreadCrumbClick(const QVariant& aObject) {
  const QPersistentModelIndex index = aObject.toPersistentModelIndex();
  if (!index.isValid()) return;
  FocusIndex(index);
  setFocus();
}

void TQXSearchTreeView::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  TQXTreeView::currentChanged(aCurrent, aPrevious);
  UpdateBreadcrumb();
}

void TQXSearchTreeView::reset() {
  TQXTreeView::reset();
  UpdateBreadcrumb();
}

}  // namespace dravik
