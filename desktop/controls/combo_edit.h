#pragma once

#include <QLineEdit>

class QToolButton;

namespace dravik {

// An edit with a square "..." button at its right end.
class TQXComboEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TQXComboEdit(QWidget* aParent = nullptr);

  QToolButton* Button() const { return FButton; }

 signals:
  void OnButtonClick();

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  QToolButton* FButton;
};

}  // namespace dravik
