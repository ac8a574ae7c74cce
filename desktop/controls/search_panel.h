#pragma once

#include <QFrame>
#include <QPersistentModelIndex>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace dravik {

enum TQXSearchMode { smSearchFirst, smSearchNext };

// The slim search bar at the bottom of a tree. It searches as the user types, by asking its owner.
class TQXSearchPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit TQXSearchPanel(QWidget* aOwner);

  // Called for every search with a text. aData holds the last hit and takes the new one, or none.
  std::function<void(const QString& aSearchText, TQXSearchMode aMode, QPersistentModelIndex& aData)> OnSearch;

  // Shows the bar, gives it the keyboard and searches from the top. Without a text the last one is kept.
  void Open(const QString& aSearchStr = {});

  const QPersistentModelIndex& Data() const { return FData; }
  void SetData(const QModelIndex& aData) { FData = aData; }

  int IconSize() const { return FIconSize; }
  void SetIconSize(int aSize);

 signals:
  // Esc has hidden the bar.
  void OnClose();

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  QToolButton* AddButton(const QString& aHint, const QString& aIconName, TQXSearchMode aMode);
  void Search(TQXSearchMode aMode);

  QLabel* FFindImage;
  QLineEdit* FEdit;
  QToolButton* FButtonFirst = nullptr;
  QToolButton* FButtonNext = nullptr;
  QLabel* FLabel;
  QPersistentModelIndex FData;
  int FIconSize = 16;
  int FPosition = 0;  // hits since the search began at the top
};

}  // namespace dravik
