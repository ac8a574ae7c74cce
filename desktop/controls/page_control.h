#pragma once

#include <QIcon>
#include <QTabWidget>
#include <functional>

namespace dravik {

class TQXPageControl;
class TQXTabBar;

// Whether the animation of a working page stands beside the tab's image or in its place.
enum TQXWorkImageStyle { wsSecondImage, wsReplaceStatic };

// A page of a TQXPageControl, which owns it. It has no layout of its own.
class TQXTabSheet : public QWidget {
  Q_OBJECT

 public:
  // Becomes the last page; it is not made the active one, unless it is the first.
  explicit TQXTabSheet(TQXPageControl* aPageControl);

  const QString& Name() const { return FName; }
  void SetName(const QString& aName);
  bool Modified() const { return FModified; }
  void SetModified(bool aModified);
  // The name, after "* " while the page is modified.
  QString Caption() const;

  const QIcon& Image() const { return FImage; }
  void SetImage(const QIcon& aImage);

  bool Working() const { return FWorking; }
  void SetWorking(bool aWorking);
  // The frame of the animation, 0 to 13.
  int WorkPos() const { return FWorkPos; }

  bool Flashing() const { return FFlashing; }
  void SetFlashing(bool aFlashing);
  bool FlashPos() const { return FFlashPos; }

  // Asks OnCanClose. When that agrees, the page leaves the control at once and is deleted when control
  // returns to the event loop.
  bool Close();

 private:
  friend class TQXPageControl;

  void TabChanged();

  TQXPageControl* FPageControl;
  QString FName;
  QIcon FImage;
  bool FModified = false;
  bool FWorking = false;
  int FWorkPos = 0;
  bool FFlashing = false;
  bool FFlashPos = false;
};

// Tabs of equal width with close buttons, a modified mark, a working animation and a flashing look.
// Pages are added by making a TQXTabSheet and removed by its Close.
class TQXPageControl final : public QTabWidget {
  Q_OBJECT

 public:
  explicit TQXPageControl(QWidget* aParent = nullptr);
  ~TQXPageControl() override;

  // aCanClose starts true.
  std::function<void(TQXTabSheet& aTabSheet, bool& aCanClose)> OnCanClose;

  // Null when there is none.
  TQXTabSheet* GetPage(int aIndex) const;
  TQXTabSheet* ActivePage() const { return GetPage(currentIndex()); }

  int ButtonSize() const { return FButtonSize; }
  void SetButtonSize(int aSize);
  TQXWorkImageStyle WorkImageStyle() const { return FWorkImageStyle; }
  void SetWorkImageStyle(TQXWorkImageStyle aStyle);
  // Whether the tabs that are not under the mouse show a close button too.
  bool ShowDisabledButtons() const { return FShowDisabledButtons; }
  void SetShowDisabledButtons(bool aShow);

  // A tab's close button, in the coordinates of tabBar().
  QRect ButtonRect(int aIndex) const;

 signals:
  // Another page has become the active one, or a page was closed with its button (count() may be 0).
  void OnChange();
  // On a tab, which is the active one by then, outside its close button.
  void OnDblClick();

 private:
  friend class TQXTabBar;
  friend class TQXTabSheet;

  void CloseByButton(int aIndex);
  void UpdateTimers();
  void AdvanceWorking();
  void AdvanceFlashing();

  QTimer* FWorkingTimer;
  QTimer* FFlashingTimer;
  int FButtonSize = 13;
  TQXWorkImageStyle FWorkImageStyle = wsReplaceStatic;
  bool FShowDisabledButtons = false;
  bool FHoldOnChange = false;
};

}  // namespace dravik
