#include "desktop/controls/split_panel.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

constexpr double kMinPosition = 0.02;

class TGripHandle final : public QSplitterHandle {
 public:
  explicit TGripHandle(QSplitter* aSplitter) : QSplitterHandle(aSplitter->orientation(), aSplitter) {
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override {
    QPainter painter(this);
    painter.fillRect(contentsRect(), underMouse() ? colors::kSelection : colors::kFace);
    const bool sideBySide = orientation() == Qt::Horizontal;
    QPoint dot = QPoint(width() / 2, height() / 2) - (sideBySide ? QPoint(1, 41) : QPoint(41, 1));
    for (int i = 0; i < 17; ++i, dot += sideBySide ? QPoint(0, 5) : QPoint(5, 0)) {
      painter.fillRect(QRect(dot, QSize(3, 3)), palette().light());
      painter.fillRect(QRect(dot, QSize(2, 2)), palette().dark());
    }
  }
};

}  // namespace

TQXSplitPanel::TQXSplitPanel(Qt::Orientation aOrientation, double aPosition, int aSplitterSize,
                             QWidget* aParent)
    : QSplitter(aOrientation, aParent), FPosition(aPosition) {
  setHandleWidth(aSplitterSize);
  setChildrenCollapsible(false);
  connect(this, &QSplitter::splitterMoved, this, [this] {
    const QList<int> panes = sizes();
    SetPosition(static_cast<double>(panes[0]) / std::max(1, panes[0] + panes[1]));
    emit OnSplitterMoved();
  });
}

void TQXSplitPanel::SetPosition(double aPosition) {
  if (std::isnan(aPosition)) return;
  FPosition = std::clamp(aPosition, kMinPosition, 1 - kMinPosition);
  ApplyPosition();
}

void TQXSplitPanel::ApplyPosition() {
  const int room = std::max(100, (orientation() == Qt::Horizontal ? width() : height()) - handleWidth());
  const int first = qRound(room * FPosition);
  if (count() == 2) setSizes({first, room - first});
}

QSplitterHandle* TQXSplitPanel::createHandle() {
  return new TGripHandle(this);
}

bool TQXSplitPanel::event(QEvent* aEvent) {
  const bool result = QSplitter::event(aEvent);
  const QEvent::Type type = aEvent->type();
  if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) ApplyPosition();
  return result;
}

}  // namespace dravik
