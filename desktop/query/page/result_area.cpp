#include "desktop/query/page/result_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include "desktop/controls/look.h"
#include "desktop/controls/split_panel.h"
#include "desktop/query/details/details_pane.h"
#include "desktop/query/grid/db_grid.h"
#include "desktop/query/widgets.h"
#include "platform/error.h"

namespace dravik {
namespace {

QString RecordCountText(std::size_t aCount) {
  // The "C" locale has no thousands separator.
  const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
  return locale.toString(static_cast<qulonglong>(aCount)) + " records";
}

QString ElapsedText(std::chrono::milliseconds aElapsed) {
  const std::chrono::hh_mm_ss time(aElapsed);
  return QString::fromStdString(fmt::format("{:02}:{:02}:{:02}.{:03}", time.hours().count(),
                                            time.minutes().count(), time.seconds().count(),
                                            time.subseconds().count()));
}

}  // namespace

TResultArea::TResultArea(QWidget* aParent)
    : QWidget(aParent),
      FGrid(new TQXDBGrid),
      FDetails(new TDetailsPane),
      FSplit(new TQXSplitPanel(Qt::Vertical, 0.7, 6)),
      FRecordCount(new QLabel),
      FElapsed(new QLabel) {
  FGrid->SetExOptions(eoShowTitleHint | eoShowFilterBar);
  FSplit->addWidget(Borderless(FGrid));
  FSplit->addWidget(FDetails);
  StackIn(this, {FSplit, NewStatusBar()}, FSplit);
  LoadFrom({});

  connect(FGrid, &TQXDBGrid::OnCellChange, this, &TResultArea::CellChanged);
  connect(FDetails, &TDetailsPane::OnClose, this, &TResultArea::OnCloseDetails);
  connect(FSplit, &TQXSplitPanel::OnSplitterMoved, this, [this] {
    (FSplit->orientation() == Qt::Horizontal ? FPositionGridVT : FPositionGridHZ) = FSplit->Position();
  });
}

QWidget* TResultArea::NewStatusBar() {
  auto* bar = new QFrame;
  bar->setStyleSheet(
      QString(".QFrame { border-top: 1px solid %1 } QLabel { border-right: 1px solid %1; padding: 0 4px }")
          .arg(colors::kBorder.name()));
  bar->setMinimumHeight(22);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  FRecordCount->setObjectName("recordCount");
  FElapsed->setObjectName("elapsed");
  for (QLabel* label : {FRecordCount, FElapsed}) {
    label->setProperty("role", "muted");
    label->setMinimumWidth(135);
    layout->addWidget(label);
  }
  layout->addStretch();
  return bar;
}

void TResultArea::LoadFrom(const TQXQueryParameter& aQuery) {
  FPositionGridHZ = aQuery.FPositionGridHZ;
  FPositionGridVT = aQuery.FPositionGridVT;
  SetDetailsKind(aQuery.FDetailsKind);
}

void TResultArea::SaveTo(TQXQueryParameter& aQuery) const {
  aQuery.FPositionGridHZ = FPositionGridHZ;
  aQuery.FPositionGridVT = FPositionGridVT;
  aQuery.FDetailsKind = FDetailsKind;
}

void TResultArea::SetDetailsKind(TDetailsKind aKind) {
  FDetailsKind = aKind;
  if (aKind == dkNone || View()) FShowsMessage = false;
  LayOutDetails();
}

void TResultArea::Clear() {
  FGrid->SetResult(nullptr);
  FRecordCount->clear();
  FElapsed->clear();
  FShowsMessage = false;
  LayOutDetails();
}

void TResultArea::ShowResult(std::shared_ptr<const TResultSet> aRows, std::chrono::milliseconds aElapsed) {
  if (aRows && aRows->IsUniDirectional())
    throw Exception("Unidirectional dataset cannot be displayed in Data Grid");
  FRecordCount->setText(aRows ? RecordCountText(aRows->RecordCount()) : "Completed");
  FElapsed->setText(ElapsedText(aElapsed));
  FGrid->SetResult(std::move(aRows));
}

void TResultArea::ShowMessage(const QString& aCaption, const QString& aText) {
  FShowsMessage = true;
  FDetails->ShowMessage(aCaption, aText);
  LayOutDetails();
}

const TResultView* TResultArea::View() const {
  return FGrid->View();
}

void TResultArea::CellChanged() {
  if (FDetailsKind == dkNone) return;
  FShowsMessage = false;
  LayOutDetails();
}

void TResultArea::LayOutDetails() {
  const bool atRight = FDetailsKind == dkRight && !FShowsMessage;
  FSplit->setOrientation(atRight ? Qt::Horizontal : Qt::Vertical);
  FDetails->setVisible(FDetailsKind != dkNone || FShowsMessage);
  FSplit->SetPosition(atRight ? FPositionGridVT : FPositionGridHZ);
  if (FShowsMessage || FDetailsKind == dkNone) return;

  const QModelIndex cell = FGrid->currentIndex();
  FDetails->ShowDetails(cell.isValid()
                            ? DescribeCell(View()->Fields()[cell.column()],
                                           View()->Cell(cell.row(), cell.column()), FDetailsKind == dkBinary)
                            : TCellDetails{.FCaption = "Field"});
}

}  // namespace dravik
