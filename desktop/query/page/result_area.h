#pragma once

#include <QWidget>
#include <chrono>

#include "desktop/query/data/data_connection.h"
#include "desktop/query/data/result_view.h"
#include "desktop/query/page/query_parameter.h"

class QLabel;

namespace dravik {

class TDetailsPane;
class TQXDBGrid;
class TQXSplitPanel;

// The lower half of a page: the grid, the pane with the current cell's details or a message, and the status
// bar.
class TResultArea final : public QWidget {
  Q_OBJECT

 public:
  explicit TResultArea(QWidget* aParent = nullptr);

  // The kind of details and the grid's two split positions.
  void LoadFrom(const TQXQueryParameter& aQuery);
  void SaveTo(TQXQueryParameter& aQuery) const;

  TDetailsKind DetailsKind() const { return FDetailsKind; }
  void SetDetailsKind(TDetailsKind aKind);

  void Clear();
  // Null rows are those of a statement that has none. Raises for rows that the grid cannot browse.
  void ShowResult(std::shared_ptr<const TResultSet> aRows, std::chrono::milliseconds aElapsed);
  // It stays until the pane is closed or is wanted for a cell.
  void ShowMessage(const QString& aCaption, const QString& aText);

  // Null while no result is shown.
  const TResultView* View() const;

 signals:
  // The pane's close button was clicked.
  void OnCloseDetails();

 private:
  QWidget* NewStatusBar();
  void CellChanged();
  void LayOutDetails();

  TQXDBGrid* FGrid;
  TDetailsPane* FDetails;
  TQXSplitPanel* FSplit;
  QLabel* FRecordCount;
  QLabel* FElapsed;
  TDetailsKind FDetailsKind = dkNone;
  double FPositionGridHZ = 0;
  double FPositionGridVT = 0;
  bool FShowsMessage = false;
};

}  // namespace dravik
