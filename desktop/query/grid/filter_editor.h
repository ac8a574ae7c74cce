#pragma once

#include <QComboBox>

#include "desktop/query/data/result_view.h"

namespace dravik {

// The box that lies over a column's filter bar while the user types the filter or picks an earlier one.
class TQXFilterEditor final : public QComboBox {
  Q_OBJECT

 public:
  // aGrid gets the keyboard back.
  explicit TQXFilterEditor(QWidget* aGrid);

  void Open(int aColumn, const TQXDBColumn& aState, const QRect& aPlace);
  // Applies the text and hides.
  void Leave();

 signals:
  void OnApply(int aColumn, const QString& aValue);

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;

 private:
  void Apply();

  int FColumn = -1;
};

}  // namespace dravik
