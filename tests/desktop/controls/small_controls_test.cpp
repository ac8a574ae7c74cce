#include <gmock/gmock.h>

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

#include "desktop/controls/combo_edit.h"
#include "desktop/controls/header_bar.h"
#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/page_control.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/split_panel.h"
#include "tests/support/desktop/widgets.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

class PageControl : public testing::Test {
 protected:
  PageControl() {
    for (const char* name : {"A", "B", "C"}) (new TQXTabSheet(&FPages))->SetName(name);
    QObject::connect(&FPages, &TQXPageControl::OnChange, [this] { ++FChanges; });
    FPages.resize(700, 600);
    ShowActive(FPages);
  }

  QPoint Button(int aTab) const { return FPages.tabBar()->mapTo(&FPages, FPages.ButtonRect(aTab).center()); }
  QPoint Body(int aTab) const {
    return FPages.tabBar()->mapTo(&FPages, FPages.tabBar()->tabRect(aTab).center());
  }
  QImage Picture(const QRect& aArea) const { return FPages.tabBar()->grab(aArea).toImage(); }
  QImage TabPicture(int aTab) const { return Picture(FPages.tabBar()->tabRect(aTab)); }
  void ClickAt(QPoint aPoint) { QTest::mouseClick(FPages.windowHandle(), Qt::LeftButton, {}, aPoint); }
  QString Captions() const {
    QStringList captions;
    for (int tab = 0; tab < FPages.count(); ++tab) {
      const QString caption = FPages.GetPage(tab)->Caption();
      captions << (tab == FPages.currentIndex() ? "[" + caption + "]" : caption);
    }
    return captions.join(' ');
  }

  int FChanges = 0;
  TQXPageControl FPages;
};

TEST_F(PageControl, TheModifiedMarkSurvivesRenaming) {
  FPages.GetPage(1)->SetModified(true);
  FPages.GetPage(1)->SetName("P&L");
  EXPECT_EQ(Captions(), "[A] * P&L C");
  FPages.GetPage(1)->SetModified(false);
  EXPECT_EQ(Captions(), "[A] P&L C");
}

TEST_F(PageControl, ACloseButtonClosesItsTabWithoutActivatingIt) {
  const QPointer closed = FPages.GetPage(1);
  ClickAt(Button(1));
  Pump();
  EXPECT_EQ(Captions(), "[A] C");
  EXPECT_FALSE(closed);
  EXPECT_EQ(FChanges, 1);

  FPages.setTabPosition(QTabWidget::West);
  Pump();
  ClickAt(Button(0));
  EXPECT_EQ(Captions(), "[C]");
  EXPECT_EQ(FChanges, 2);
}

TEST_F(PageControl, ATabStaysWhenTheHostRefusesOrThePressSlidesOff) {
  QTest::mousePress(FPages.windowHandle(), Qt::LeftButton, {}, Button(1));
  QTest::mouseMove(FPages.windowHandle(), Button(2));
  QTest::mouseRelease(FPages.windowHandle(), Qt::LeftButton, {}, Button(2));

  QStringList asked;
  FPages.OnCanClose = [&](TQXTabSheet& page, bool& canClose) {
    asked << page.Name();
    canClose = false;
  };
  ClickAt(Button(2));
  EXPECT_THAT(asked, ElementsAre("C"));
  EXPECT_EQ(Captions(), "[A] B C");
  EXPECT_EQ(FChanges, 0);
}

TEST_F(PageControl, ADoubleClickIsReportedUnlessItHitsTheCloseButton) {
  QStringList clicked;
  QObject::connect(&FPages, &TQXPageControl::OnDblClick, [&] { clicked << FPages.ActivePage()->Name(); });
  QTest::mouseDClick(FPages.windowHandle(), Qt::LeftButton, {}, Body(1));
  QTest::mouseDClick(FPages.windowHandle(), Qt::LeftButton, {}, Button(2));
  EXPECT_THAT(clicked, ElementsAre("B"));
  EXPECT_EQ(Captions(), "A [B]");
}

TEST_F(PageControl, OnlyTheTabUnderTheMouseShowsAButtonUnlessAllAreAskedFor) {
  const auto hasButton = [this](int tab) {
    const QImage square = Picture(FPages.ButtonRect(tab));
    return square.pixel(square.rect().center()) != square.pixel(0, square.height() / 2);
  };
  QTest::mouseMove(FPages.windowHandle(), Body(1));
  EXPECT_THAT((std::array{hasButton(0), hasButton(1), hasButton(2)}), ElementsAre(false, true, false));
  FPages.SetShowDisabledButtons(true);
  EXPECT_TRUE(hasButton(0) && hasButton(2));
}

TEST_F(PageControl, WorkingAndFlashingTabsMoveUntilTheyAreToldToStop) {
  const QImage restingB = TabPicture(1);
  const QImage restingC = TabPicture(2);
  FPages.GetPage(1)->SetWorking(true);
  FPages.GetPage(2)->SetFlashing(true);
  EXPECT_TRUE(PumpUntil([&] { return TabPicture(2) != restingC; }));
  EXPECT_TRUE(PumpUntil([&] { return FPages.GetPage(1)->WorkPos() == 13; }));
  const QImage lastFrame = TabPicture(1);
  EXPECT_TRUE(PumpUntil([&] { return FPages.GetPage(1)->WorkPos() == 0; }));
  EXPECT_NE(TabPicture(1), lastFrame);

  FPages.GetPage(1)->SetWorking(false);
  FPages.GetPage(2)->SetFlashing(false);
  EXPECT_EQ(TabPicture(1), restingB);
  EXPECT_EQ(TabPicture(2), restingC);
}

TEST(HeaderBar, ABreadcrumbReplacesTheCaptionAndIsCutAtTheClickedEntry) {
  TQXHeaderBar bar("Caption");
  bar.resize(200, 22);
  const QImage withCaption = bar.grab().toImage();
  bar.SetBreadcrumb({{"Bank", 1}, {QString(60, 'w'), 2}, {"Tables", 3}});
  EXPECT_NE(bar.grab().toImage(), withCaption);
  EXPECT_TRUE(bar.rect().contains(bar.EntryRects()[2]));

  QVariantList clicked;
  QObject::connect(&bar, &TQXHeaderBar::OnBreadcrumbClick,
                   [&](const QVariant& object) { clicked << object; });
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.EntryRects()[0].topRight() + QPoint(8, 10));  // a separator
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.EntryRects()[1].center());
  EXPECT_EQ(clicked, QVariantList{2});
  EXPECT_EQ(bar.Breadcrumb().size(), 2);

  bar.SetBreadcrumb({});
  EXPECT_EQ(bar.grab().toImage(), withCaption);
}

TEST(HeaderBar, TheButtonCountsOnlyWhileShownAndReleasedInside) {
  TQXHeaderBar bar;
  bar.resize(200, 22);
  int clicks = 0;
  QObject::connect(&bar, &TQXHeaderBar::OnButtonClick, [&] { ++clicks; });
  const QPoint button = bar.ButtonRect().center();
  QTest::mouseClick(&bar, Qt::LeftButton, {}, button);
  bar.SetShowButton(true);
  QTest::mousePress(&bar, Qt::LeftButton, {}, button);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(clicks, 0);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, button);
  EXPECT_EQ(clicks, 1);
}

TEST(Panel, NeighboursOnAToolBarShareOneGradient) {
  TQXToolBar bar;
  for (int i = 0; i < 2; ++i) {
    auto* panel = new TQXPanel;
    panel->setFixedSize(128, 20);
    panel->SetGradientDirection(Qt::Horizontal);
    panel->SetGradientStartColor(Qt::black);
    panel->SetGradientEndColor(Qt::white);
    bar.addWidget(panel);
  }
  ShowActive(bar);
  const QImage picture = bar.grab().toImage();
  for (const int x : {20, 110, 150, 250}) {
    EXPECT_NEAR(picture.pixelColor(x, bar.height() / 2).red(), 255.0 * x / bar.width(), 3) << x;
  }
}

TEST(ComboEdit, KeepsASquareButtonAtItsRightEndAndTheTextOffIt) {
  TQXComboEdit edit;
  int clicks = 0;
  QObject::connect(&edit, &TQXComboEdit::OnButtonClick, [&] { ++clicks; });
  ShowActive(edit);
  edit.resize(300, 32);
  Click(*edit.Button());
  EXPECT_EQ(edit.Button()->geometry(), QRect(269, 1, 30, 30));
  EXPECT_EQ(edit.textMargins().right(), 32);
  EXPECT_EQ(clicks, 1);
}

TEST(SplitPanel, KeepsTheDraggedShareThroughResizingTurningAndHiding) {
  TQXSplitPanel panel(Qt::Horizontal, 0.3, 8);
  auto* first = new QWidget(&panel);
  auto* second = new QWidget(&panel);
  panel.resize(508, 408);
  ShowActive(panel);
  EXPECT_EQ(first->width(), 150);

  QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, {154, 100});
  QTest::mouseMove(panel.windowHandle(), {0, 100});
  EXPECT_EQ(first->width(), 10);
  QTest::mouseMove(panel.windowHandle(), {304, 100});
  QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, {304, 100});
  EXPECT_DOUBLE_EQ(panel.Position(), 0.6);

  second->hide();
  panel.resize(708, 408);
  Pump();
  second->show();
  Pump();
  EXPECT_EQ(first->width(), 420);
  panel.setOrientation(Qt::Vertical);
  Pump();
  EXPECT_NEAR(first->height(), 240, 1);
}

TEST(Icons, EveryOneDrawsSomething) {
  const QFileInfoList files = QDir(":/icons").entryInfoList();
  EXPECT_FALSE(files.isEmpty());
  for (const QFileInfo& file : files) {
    const QImage picture = LoadIcon(file.baseName()).pixmap(32).toImage();
    QImage blank = picture;
    blank.fill(Qt::transparent);
    EXPECT_NE(picture, blank) << file.baseName().toStdString();
  }
}

TEST(MessageBox, ShowsEveryLine) {
  TDialogs dialogs;
  int shownLines = 0;
  dialogs.Handle([&](QWidget& box) {
    const auto& label = Child<QLabel>(box, "qt_msgbox_label");
    shownLines = label.contentsRect().height() / label.fontMetrics().height();
    ClickButton(box, "OK");
  });
  ShowError(nullptr, "1\n2\n3\n4\n5");
  EXPECT_GE(shownLines, 5);
}

}  // namespace
}  // namespace dravik::test
