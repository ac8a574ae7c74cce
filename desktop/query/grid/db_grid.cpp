#include "desktop/query/grid/db_grid.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include "desktop/controls/messages.h"

namespace dravik {
namespace {

constexpr int kNotch = 120;
constexpr int kMeasuredRows = 100;
constexpr int kMaxTextWidth = 1000;
constexpr int kNarrowedTextWidth = 150;
constexpr int kWideMemoWidth = 73;

int WheelStep(int aNotches) {
  constexpr std::array kSteps = {2, 4, 6, 10, 15, 20, 25};
  return aNotches <= std::ssize(kSteps) ? kSteps.at(aNotches - 1) : aNotches - 1;
}

}  // namespace

TQXDBGrid::TQXDBGrid(QWidget* aParent)
    : QTableView(aParent),
      FModel(new TResultModel(this)),
      FTitles(new TGridTitles(*FModel, this)),
      FFilterEditor(new TQXFilterEditor(this)) {
  setHorizontalHeader(FTitles);
  setVerticalHeader(new TGridIndicator(this));
  setModel(FModel);
  setSelectionMode(SingleSelection);
  setHorizontalScrollMode(ScrollPerPixel);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);

  connect(FTitles, &TGridTitles::OnGlyphClick, this, &TQXDBGrid::RotateSort);
  connect(FTitles, &TGridTitles::OnFilterClick, this, &TQXDBGrid::OpenFilterEditor);
  connect(FTitles, &QHeaderView::sectionResized, FFilterEditor, &TQXFilterEditor::Leave);
  connect(FFilterEditor, &TQXFilterEditor::OnApply, this, [this](int column, const QString& value) {
    ShowingErrors(this, [&] { SetFilterValue(column, value); });
  });
}

void TQXDBGrid::SetExOptions(unsigned aOptions) {
  FTitles->SetOptions(aOptions & eoShowTitleHint, aOptions & eoShowFilterBar);
}

void TQXDBGrid::SetResult(std::shared_ptr<const TResultSet> aRows) {
  FFilterEditor->Leave();
  FModel->SetRows(std::move(aRows));
  for (int column = 0; column < FModel->columnCount(); ++column) setColumnWidth(column, DefaultWidth(column));
  MoveToRow(0, 0);
}

int TQXDBGrid::DefaultWidth(int aColumn) const {
  int width = 0;
  for (int row = 0; row < std::min(FModel->rowCount(), kMeasuredRows); ++row) {
    width =
        std::max(width, fontMetrics().horizontalAdvance(FModel->index(row, aColumn).data().toString()) + 16);
  }
  if (width > kMaxTextWidth) width = kNarrowedTextWidth;
  if (View()->Fields()[aColumn].FType == TDataType::ftWideMemo) width = kWideMemoWidth;
  return std::max(width, FTitles->TitleWidth(aColumn)) +
         (View()->Column(aColumn).FSortable ? TGridTitles::kGlyphWidth : 0);
}

void TQXDBGrid::Sort(int aColumn, TQXSortType aType) {
  if (View()) ChangeRows([&](TResultView& view) { view.Sort(aColumn, aType); });
}

void TQXDBGrid::SetFilterValue(int aColumn, const QString& aValue) {
  const std::string value = aValue.toStdString();
  if (!View() || View()->Column(aColumn).FFilterValue == value) return;
  ChangeRows([&](TResultView& view) { view.Filter(aColumn, value); });
}

void TQXDBGrid::ChangeRows(const std::function<void(TResultView&)>& aChange) {
  const int column = std::max(0, currentIndex().column());
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restoreCursor = qScopeGuard(QGuiApplication::restoreOverrideCursor);
  FModel->ChangeRows(aChange);
  MoveToRow(0, column);
}

// Leaves the columns where they are.
void TQXDBGrid::MoveToRow(int aRow, int aColumn) {
  setAutoScroll(false);
  setCurrentIndex(FModel->index(std::max(0, std::min(aRow, FModel->rowCount() - 1)), aColumn));
  setAutoScroll(true);
  const int left = horizontalScrollBar()->value();
  const int shownColumn = std::max(0, columnAt(viewport()->width() / 2));
  scrollTo(currentIndex().siblingAtColumn(shownColumn));
  horizontalScrollBar()->setValue(left);
}

void TQXDBGrid::RotateSort(int aColumn) {
  const auto next = static_cast<TQXSortType>((View()->Column(aColumn).FSortType + 1) % (stDescending + 1));
  ShowingErrors(this, [&] { Sort(aColumn, next); });
}

void TQXDBGrid::OpenFilterEditor(int aColumn) {
  FFilterEditor->Open(aColumn, View()->Column(aColumn),
                      FTitles->FilterRect(aColumn).translated(FTitles->pos()));
}

void TQXDBGrid::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  QTableView::currentChanged(aCurrent, aPrevious);
  emit OnCellChange();
}

void TQXDBGrid::wheelEvent(QWheelEvent* aEvent) {
  const int turn = aEvent->angleDelta().y();
  if (std::abs(turn) <= std::abs(aEvent->angleDelta().x())) return QTableView::wheelEvent(aEvent);
  aEvent->accept();
  if ((turn < 0) != (FWheelRest < 0)) FWheelRest = 0;
  FWheelRest += turn;
  const int notches = std::abs(FWheelRest) / kNotch;
  FWheelRest %= kNotch;
  if (notches == 0 || FModel->rowCount() == 0) return;

  const int row = currentIndex().row();
  const int first = std::max(0, rowAt(0));
  const int last = first + std::max(1, viewport()->height() / rowHeight(first)) - 1;
  const int step = WheelStep(notches);
  const int down = row == last ? row + step : last;
  const int up = row == first ? row - step : first;
  MoveToRow(turn < 0 ? down : up, std::max(0, currentIndex().column()));
}

void TQXDBGrid::scrollContentsBy(int aDx, int aDy) {
  QTableView::scrollContentsBy(aDx, aDy);
  FFilterEditor->move(FFilterEditor->pos() + QPoint(aDx, 0));
}

}  // namespace dravik
