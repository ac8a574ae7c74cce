#pragma once

#include <QSplitter>

namespace dravik {

// Two panes (addWidget) with a dotted grip between them. The first keeps its share of the room when the panel
// is resized or turned, or a pane is hidden and shown again. Neither can be dragged below 2 % of it.
class TQXSplitPanel final : public QSplitter {
  Q_OBJECT

 public:
  TQXSplitPanel(Qt::Orientation aOrientation, double aPosition, int aSplitterSize,
                QWidget* aParent = nullptr);

  // The first pane's share, from 0 to 1.
  double Position() const { return FPosition; }
  void SetPosition(double aPosition);

 signals:
  // The user has dragged the bar.
  void OnSplitterMoved();

 protected:
  QSplitterHandle* createHandle() override;
  bool event(QEvent* aEvent) override;

 private:
  void ApplyPosition();

  double FPosition;
};

}  // namespace dravik
