#include "desktop/controls/generic_tree.h"

#include <gmock/gmock.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QThread>
#include <future>
#include <mutex>

#include "desktop/controls/look.h"
#include "tests/support/desktop/widgets.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const char* const kOperationNames[] = {"",       "load", "add",  "delete", "update",
                                       "rename", "move", "copy", "open"};
const QStringList kLoaded = {"Loans", "  Arrears", "  Old", "    Closed", "balances", "Customers"};

class GenericTree : public testing::Test {
 protected:
  GenericTree() {
    FTree->SetAutoSort(true);
    FTree->OnGTBeforeLoad = [this](const QVariant&, TGTDataSet& rows) { rows = FRows; };
    FTree->OnGTUpdate = std::bind_front(&GenericTree::Update, this);
    new QAbstractItemModelTester(FTree->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 FTree.get());
    FTree->resize(400, 300);
    ShowActive(*FTree);
    Reload();
  }

  // Notes each call as "<1 or 2> <operation> <name> <value>".
  void Update(TTreeUpdateType aType, TGTNodeData& aData, QVariant& aValue) {
    EXPECT_EQ(aData.FWorking, QThread::currentThread() != qApp->thread());
    const int call = aData.FWorking ? 1 : 2;
    if (call == 1 && FGate.valid()) FGate.wait();
    const std::lock_guard lock(FLock);
    FCalls << QString("%1 %2 %3 %4")
                  .arg(call)
                  .arg(kOperationNames[aType], aData.FName, aValue.toString())
                  .trimmed();
    if (call == FFailingCall) throw Exception("refused in call {}", call);
  }

  void Reload() {
    FTree->LoadItems({}, false);
    Settle();
    FTree->expandAll();
  }
  void Settle() {
    ASSERT_TRUE(PumpUntil([this] { return FTree->IsIdle(); }));
  }
  QStringList TakeCalls() {
    Settle();
    return std::exchange(FCalls, {});
  }
  // First calls wait until the promise is set or gone.
  [[nodiscard]] std::promise<void> HoldFirstCalls() {
    std::promise<void> release;
    FGate = release.get_future().share();
    return release;
  }

  TGTNode* Node(const QString& aName) const { return FTree->GetNodeByName(aName); }
  QRect RowOf(const QString& aName) const { return FTree->visualRect(FTree->IndexOf(Node(aName))); }
  void ClickNode(const QString& aName) { ClickRow(*FTree, FTree->IndexOf(Node(aName))); }
  QStringList Rows() const { return RowTexts(*FTree); }
  QString Focused() const {
    const TGTNode* node = FTree->FocusedNode();
    EXPECT_EQ(FTree->selectionModel()->selectedRows(),
              node ? QModelIndexList{FTree->IndexOf(node)} : QModelIndexList());
    return node ? node->FData.FName : "none";
  }

  void Drag(const QString& aName, QPoint aTo, Qt::KeyboardModifiers aKeys = {}) {
    const auto place = [this](QPoint point) { return FTree->viewport()->mapTo(FTree.get(), point); };
    QTest::mousePress(FTree->windowHandle(), Qt::LeftButton, {}, place(RowOf(aName).center()));
    QTest::mouseMove(FTree->windowHandle(), place(aTo + QPoint(30, 0)));
    QTest::mouseMove(FTree->windowHandle(), place(aTo));
    QTest::mouseRelease(FTree->windowHandle(), Qt::LeftButton, aKeys, place(aTo));
  }

  TGTDataSet FRows = {{5, 4, 1, "Closed", "settled loans"},
                      {1, 0, 1, "Customers", "by sector", 77},
                      {2, 0, 0, "Loans"},
                      {3, 2, 0, "Arrears"},
                      {4, 2, 0, "Old"},
                      {6, 0, 1, "balances"},
                      {7, 99, 1, "Orphan"},
                      {8, -1, 1, "Negative"}};
  std::mutex FLock;
  QStringList FCalls;
  std::shared_future<void> FGate;
  int FFailingCall = 0;
  TDialogs FDialogs;
  std::unique_ptr<TQXGenericTree> FTree = std::make_unique<TQXGenericTree>();
};

TEST_F(GenericTree, LoadsRowsInAnyOrderAndKeepsItsNodesWhenALoadFails) {
  EXPECT_EQ(Rows(), kLoaded);
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(FTree->GetNodeDataByID(1)->FObj, 77);
  EXPECT_EQ(FTree->GetNodeByName("CLOSED"), FTree->GetNodeByID(5));
  EXPECT_EQ(FTree->GetNodeDataByID(7), nullptr);

  for (const bool sync : {false, true}) {
    FTree->OnGTBeforeLoad = [sync](const QVariant& obj, TGTDataSet&) {
      EXPECT_EQ(QThread::currentThread() == qApp->thread(), sync);
      throw Exception("cannot read {}", obj.toInt());
    };
    FTree->LoadItems(12, sync);
    EXPECT_EQ(FDialogs.NextMessage(), "cannot read 12");
    EXPECT_EQ(Rows(), kLoaded);
  }
}

TEST_F(GenericTree, IdsThatRepeatDoNotMakeItEndless) {
  FRows = {{0, 0, 0, "a"}, {1, 0, 0, "b"}, {1, 1, 0, "c"}};
  Reload();
  EXPECT_THAT(Rows(), ElementsAre("a", "b", "  c"));
}

TEST_F(GenericTree, AddsAfterTheNameIsTypedOrAtOnceWithAnObject) {
  FTree->AddItem(Node("Closed"), "New", "", 1);
  EXPECT_TRUE(FTree->IsEditing());
  Type("Aged\n");
  EXPECT_THAT(TakeCalls(), ElementsAre("1 add Aged", "2 add Aged"));
  EXPECT_EQ(Focused(), "Aged");
  EXPECT_FALSE(Node("Aged")->FData.FIsNew);
  EXPECT_EQ(Node("Aged")->FData.FParentID, 4);

  FTree->AddItem(Node("Loans"), "In folder", "", 1, 5);
  EXPECT_FALSE(FTree->IsEditing());
  Settle();
  FTree->AddItem(nullptr, "Zone", "", 0, 5);
  EXPECT_EQ(TakeCalls().size(), 4);
  EXPECT_THAT(Rows(), ElementsAre("Loans", "  Arrears", "  Old", "    Aged", "    Closed", "  In folder",
                                  "Zone", "balances", "Customers"));
}

TEST_F(GenericTree, EscTakesANewNodeAwayWithoutTellingTheHost) {
  FTree->AddItem(Node("Old"), "New", "", 1);
  Type("never");
  Press(Qt::Key_Escape);
  EXPECT_THAT(TakeCalls(), IsEmpty());
  EXPECT_EQ(Rows(), kLoaded);
  EXPECT_EQ(Focused(), "Old");
  EXPECT_FALSE(FTree->IsEditing());
  EXPECT_TRUE(FTree->hasFocus());
}

TEST_F(GenericTree, RenamesOnlyWhenTheTextDiffersAndOnlyAfterTheHostAgreed) {
  ClickNode("Customers");
  Press(Qt::Key_F2);
  Type("Customers\n");
  Press(Qt::Key_F2);
  Type("Dropped");
  Press(Qt::Key_Escape);
  EXPECT_THAT(TakeCalls(), IsEmpty());

  Press(Qt::Key_F2);
  Type("Accounts");
  ClickNode("Old");  // leaving the editor confirms, for the node that was edited
  EXPECT_THAT(TakeCalls(), ElementsAre("1 rename Customers Accounts", "2 rename Customers Accounts"));
  EXPECT_THAT(Rows().mid(4), ElementsAre("Accounts", "balances"));
  EXPECT_EQ(Focused(), "Old");
}

TEST_F(GenericTree, DeletingMovesTheFocusToTheNextThePreviousThenTheParent) {
  FRows.push_back({9, 2, 1, "Rates"});
  Reload();
  ClickNode("Old");
  for (const char* next : {"Rates", "Arrears", "Loans", "balances", "Customers", "none"}) {
    FTree->DeleteItem(FTree->FocusedNode());
    Settle();
    EXPECT_EQ(Focused(), next);
  }
  EXPECT_EQ(FTree->FocusedItemType(), -1);
}

TEST_F(GenericTree, AWorkingNodeShowsTheHourglassAndRefusesChanges) {
  FTree->IconNames()[1] = "NO_SUCH_ICON";
  FTree->LoadIcons();
  const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
  const auto shown = [&](const char* name) {
    return picture(FTree->IndexOf(Node(name)).data(Qt::DecorationRole).value<QIcon>());
  };
  EXPECT_EQ(shown("Customers"), picture(LoadIcon("GT_FOLDER")));
  FTree->UpdateIcon({LoadIcon("GT_ITEM2")}, 0, 1);
  EXPECT_EQ(shown("Customers"), picture(LoadIcon("GT_ITEM2")));

  auto release = HoldFirstCalls();
  TGTNode* old = Node("Old");
  FTree->UpdateItem(old);
  EXPECT_EQ(shown("Old"), picture(LoadIcon("GT_HOURGLASS")));
  const std::string busy = "Exception: Can't update. Work in progress.";
  EXPECT_EQ(ErrorOf([&] { FTree->DeleteItem(old); }), busy);
  EXPECT_EQ(ErrorOf([&] { FTree->UpdateItem(old); }), busy);
  EXPECT_EQ(ErrorOf([&] { FTree->RenameItem(old, "x"); }), busy);
  EXPECT_EQ(ErrorOf([&] { FTree->AddItem(Node("Closed"), "x", "", 1); }), busy);
  FTree->EditNode(old);
  EXPECT_FALSE(FTree->IsEditing());
  FTree->OpenItem(Node("Loans"), "a folder");

  release.set_value();
  EXPECT_THAT(TakeCalls(), ElementsAre("1 update Old", "2 update Old"));
  EXPECT_EQ(shown("Old"), picture(LoadIcon("GT_FOLDER")));
  EXPECT_EQ(Rows(), kLoaded);
}

TEST_F(GenericTree, AFailureInEitherCallUndoesTheOperationAndIsShownOnce) {
  QStringList reported;
  FTree->OnGTException = [&](const std::exception& error, bool&) { reported << error.what(); };
  const std::function<void()> operations[] = {
      [&] { FTree->AddItem(nullptr, "New", "", 1, 1); },
      [&] { FTree->DeleteItem(Node("Old")); },
      [&] { FTree->RenameItem(Node("Old"), "Other"); },
      [&] { Drag("Closed", RowOf("Arrears").center()); },
  };
  for (const int call : {1, 2}) {
    FFailingCall = call;
    for (const auto& operation : operations) {
      operation();
      EXPECT_EQ(FDialogs.NextMessage(), QString("refused in call %1").arg(call));
      EXPECT_EQ(TakeCalls().size(), call);
      EXPECT_EQ(std::exchange(reported, {}).size(), call == 1 ? 1 : 0);
      EXPECT_EQ(Rows(), kLoaded);
    }
  }

  FFailingCall = 1;
  FTree->OnGTException = [](const std::exception&, bool& handled) { handled = true; };
  FTree->UpdateItem(Node("Old"));
  Settle();
  EXPECT_EQ(FDialogs.Messages().size(), 8);
}

TEST_F(GenericTree, ANodeReleasedMeanwhileGetsNoSecondCallAndFreesItsObject) {
  auto object = std::make_shared<int>();
  const std::weak_ptr<int> watched = object;
  Node("Closed")->FData.FObj = QVariant::fromValue(std::exchange(object, nullptr));
  auto release = HoldFirstCalls();
  FTree->DeleteItem(Node("Closed"));

  bool loaded = false;
  FTree->OnGTAfterLoad = [&](const TGTDataSet&) { loaded = true; };
  FTree->LoadItems({}, true);
  EXPECT_TRUE(PumpUntil([&] { return loaded; }));
  EXPECT_FALSE(watched.expired());  // the first call may be using it
  release.set_value();
  EXPECT_THAT(TakeCalls(), ElementsAre("1 delete Closed"));
  EXPECT_EQ(Rows(), kLoaded);
  EXPECT_TRUE(watched.expired());
}

TEST_F(GenericTree, CanBeDestroyedWhileOperationsRunAndANameIsBeingTyped) {
  auto release = HoldFirstCalls();
  FTree->OpenItem(Node("Closed"), "value");
  FTree->LoadItems({}, true);
  FTree->AddItem(nullptr, "New", "", 1);
  const std::jthread releaser([&] { release.set_value(); });
  FTree.reset();
  Pump();
  EXPECT_THAT(FCalls, ElementsAre("1 open Closed value"));
}

TEST_F(GenericTree, DropsLandByWhereTheMouseIsOnTheRow) {
  FTree->SetAutoSort(false);
  Reload();
  const struct {
    QString FDragged;
    QPoint FTo;
    QStringList FRows;
    int FParentID;
    int FCalls;
  } cases[] = {
      {"Customers",
       RowOf("Old").center(),
       {"Loans", "  Arrears", "  Old", "    Closed", "    Customers", "balances"},
       4,
       2},
      {"Closed",
       RowOf("Customers").center(),
       {"Customers", "Closed", "Loans", "  Arrears", "  Old", "balances"},
       0,
       2},
      {"balances",
       RowOf("Old").topLeft() + QPoint(40, 1),
       {"Customers", "Loans", "  Arrears", "  balances", "  Old", "    Closed"},
       2,
       2},
      {"Arrears",
       RowOf("Old").bottomLeft() + QPoint(40, -1),
       {"Customers", "Loans", "  Old", "    Closed", "  Arrears", "balances"},
       2,
       0},
      {"Old", QPoint(100, 250), {"Old", "  Closed", "Customers", "Loans", "  Arrears", "balances"}, 0, 2},
      {"Loans",
       RowOf("Old").center(),
       {"Customers", "Loans", "  Arrears", "  Old", "    Closed", "balances"},
       0,
       0},
  };
  for (const auto& drop : cases) {
    SCOPED_TRACE(drop.FDragged.toStdString());
    Reload();
    Drag(drop.FDragged, drop.FTo);
    const QStringList calls = TakeCalls();
    EXPECT_EQ(calls.size(), drop.FCalls);
    EXPECT_THAT(calls, testing::Each(testing::Truly([&](const QString& call) {
                  return call.endsWith(QString("move %1 %2").arg(drop.FDragged).arg(drop.FParentID));
                })));
    EXPECT_EQ(Rows(), drop.FRows);
    EXPECT_EQ(Node(drop.FDragged)->FData.FParentID, drop.FParentID);
    EXPECT_EQ(Focused(), drop.FDragged);
  }
}

TEST_F(GenericTree, CtrlCopiesItemsButNotFoldersAndDraggingCanBeSwitchedOff) {
  Drag("Old", RowOf("Arrears").center(), Qt::ControlModifier);
  FTree->SetAllowDrag(false);
  Drag("Closed", RowOf("Arrears").center());
  EXPECT_THAT(TakeCalls(), IsEmpty());
  EXPECT_EQ(Rows(), kLoaded);

  FTree->SetAllowDrag(true);
  Drag("Customers", RowOf("Arrears").center(), Qt::ControlModifier);
  EXPECT_THAT(TakeCalls(), ElementsAre("2 copy Customers 77", "1 add Customers", "2 add Customers"));
  EXPECT_EQ(Rows().count("    Customers") + Rows().count("Customers"), 2);
  EXPECT_EQ(Node("Arrears")->Child(0)->FData.FParentID, 3);
}

TEST_F(GenericTree, TypingSearchesNamesAndDescriptionsRoundTheTree) {
  int switches = 0;
  QObject::connect(FTree.get(), &TQXGenericTree::OnSwitchSearchBar, [&] { ++switches; });
  auto& edit = Child<QLineEdit>(*FTree);
  const auto& counter = Child<QLabel>(*FTree, "counter");
  const auto isRed = [&] {
    return edit.grab().toImage().pixelColor(edit.width() - 6, edit.height() / 2) == QColor(255, 106, 106);
  };
  FTree->collapseAll();

  Type("LOAN");
  EXPECT_EQ(edit.text(), "LOAN");
  EXPECT_EQ(Focused(), "Loans");
  EXPECT_EQ(counter.text(), "Located item: 1");
  Press(Qt::Key_Return);
  EXPECT_EQ(Focused(), "Closed");
  EXPECT_TRUE(RowOf("Closed").isValid());
  EXPECT_EQ(counter.text(), "Located item: 2");
  EXPECT_FALSE(isRed());
  ClickButton(*FTree, "Find Next");
  EXPECT_EQ(counter.text(), "");
  EXPECT_TRUE(isRed());
  Press(Qt::Key_Return);
  EXPECT_EQ(Focused(), "Loans");
  Press(Qt::Key_Return);
  ClickButton(*FTree, "Find First");
  EXPECT_EQ(Focused(), "Loans");

  Press(Qt::Key_Escape);
  EXPECT_FALSE(FTree->ShowSearchBar());
  EXPECT_TRUE(FTree->hasFocus());
  Type("Ж");
  EXPECT_FALSE(FTree->ShowSearchBar());
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(edit.selectedText(), "LOAN");
  EXPECT_EQ(switches, 3);

  Reload();  // the last hit is gone, so the next search starts at the top
  Press(Qt::Key_Return);
  EXPECT_EQ(Focused(), "Loans");
}

TEST_F(GenericTree, TheSearchBarCoversNeitherRowsNorScrollBar) {
  for (int id = 100; id < 200; ++id) FRows.push_back({id, 0, 1, QString("z%1").arg(id)});
  Reload();
  const int fullHeight = FTree->viewport()->height();
  Type("z199");
  const auto bottomOf = [&](const QWidget& widget) {
    return widget.mapTo(FTree.get(), widget.rect().bottomLeft()).y();
  };
  const auto& bar = Child<TQXSearchPanel>(*FTree);
  EXPECT_TRUE(FTree->rect().contains(bar.geometry()));
  EXPECT_LT(bottomOf(*FTree->viewport()), bar.y());
  EXPECT_LT(bottomOf(*FTree->verticalScrollBar()), bar.y());
  EXPECT_TRUE(FTree->viewport()->rect().contains(RowOf("z199")));
  Press(Qt::Key_Escape);
  EXPECT_EQ(FTree->viewport()->height(), fullHeight);
}

TEST_F(GenericTree, DrivesTheBreadcrumbAndFollowsIt) {
  TQXHeaderBar bar;
  bar.resize(400, 22);
  FTree->SetHeaderBar(&bar);
  const auto path = [&] {
    QStringList names;
    for (const TBreadcrumbEntry& entry : bar.Breadcrumb()) names << entry.FText;
    return names.join('/');
  };
  ClickNode("Closed");
  FTree->RenameItem(Node("Old"), "Past");
  Settle();
  EXPECT_EQ(path(), "Loans/Past/Closed");
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.EntryRects()[1].center());
  EXPECT_EQ(Focused(), "Past");
  EXPECT_EQ(path(), "Loans/Past");

  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, QPoint(100, 250));
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(path(), "");
}

}  // namespace
}  // namespace dravik::test
