#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>

namespace dravik {

// Bytes, sixteen to a line: their offset, their digits and their ASCII characters. Only the lines in sight
// are formatted, so a value of any size opens at once.
class THexView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit THexView(QWidget* aParent = nullptr);

  void SetBytes(QByteArray aBytes, int aGrouping);

  int LineCount() const;
  QString Line(int aNumber) const;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void UpdateRanges();

  QByteArray FBytes;
  int FGrouping = 1;
};

}  // namespace dravik
