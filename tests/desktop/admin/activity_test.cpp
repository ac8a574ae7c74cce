#include <gmock/gmock.h>

#include <QApplication>
#include <QElapsedTimer>

#include "desktop/admin/activity/activity_frame.h"
#include "tests/desktop/admin/scripted_service.h"
#include "tests/support/desktop/admin/operator.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

TActivityRecord Job(int aId, int aTime = 0) {
  return {.FId = aId,
          .FDBServerName = "LIVE",
          .FClientIP = "10.0.0.7",
          .FTime = aTime,
          .FStatus = "Running",
          .FRPS = 12,
          .FWPS = 34,
          .FSQL = "select " + std::to_string(aId),
          .FRecordCount = 5000};
}

class Activity : public testing::Test {
 protected:
  Activity() {
    QObject::connect(&FFrame, &admin::TActivityFrame::OnNotification,
                     [this](const QString& text) { FNotes << text; });
    FFrame.resize(800, 500);
    ShowActive(FFrame);
  }
  ~Activity() override { FService.Set(&TScript::FHold, false); }

  void Show(TActivityRecords aJobs) {
    const auto count = static_cast<int>(aJobs.size());
    FService.Set(&TScript::FJobs, std::move(aJobs));
    ASSERT_TRUE(PumpUntil([&] { return FUser.Jobs().model()->rowCount() == count; }));
  }
  bool Reported(const QString& aText) {
    FNotes.clear();
    return PumpUntil([&] { return FNotes.contains(aText); });
  }
  std::ptrdiff_t Calls(const std::string& aCall) { return std::ranges::count(FService.Now().FCalls, aCall); }

  TScriptedService FService;
  QStringList FNotes;
  admin::TActivityFrame FFrame{FService};
  TOperator FUser{FFrame};
};

TEST_F(Activity, ListsTheJobsAndFocusesTheFirstUntilTheOperatorChoosesNone) {
  FFrame.Resume();
  Show({Job(1, 3725), Job(2, 90061)});
  QStringList cells;
  for (int column = 0; column < 6; ++column) cells << RowTexts(FUser.Jobs(), column).back();
  EXPECT_THAT(cells, ElementsAre("LIVE", "10.0.0.7", "01:01:01", "Running", "12/34", "5000"));
  EXPECT_EQ(RowTexts(FUser.Jobs(), 2).front(), "01:02:05");
  EXPECT_EQ(FUser.Details(), "select 1");

  ClickAt(*FUser.Jobs().viewport(), {10, 150});
  Show({Job(1)});
  EXPECT_EQ(FUser.Details(), "hidden");
  EXPECT_THROW(ChooseFromMenu(*FUser.Jobs().viewport(), {10, 150}, "Cancel Query"), Exception);
}

TEST_F(Activity, TheFocusAndCancelFollowTheJobNotItsRow) {
  FFrame.Resume();
  Show({Job(1), Job(2), Job(3)});
  ClickRow(FUser.Jobs(), FUser.Jobs().model()->index(2, 0));
  Show({Job(3), Job(4)});
  EXPECT_EQ(FUser.Details(), "select 3");
  FUser.CancelJob(FUser.Jobs().currentIndex().row());
  EXPECT_TRUE(PumpUntil([&] { return Calls("cancel 3") == 1; }));

  // The job goes while its menu is open, and a restarted server has given its number to another.
  ClickAt(*FUser.Jobs().viewport(), {10, 10}, Qt::RightButton);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  TActivityRecord other = Job(3);
  other.FSQL = "select other";
  Show({other});
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(FUser.Details(), "hidden");
}

TEST_F(Activity, ARefusalIsShownUntilACallIsOverdueOrSucceeds) {
  FService.Set(&TScript::FJobs, {Job(1)});
  FService.Set(&TScript::FFailure, ERestError(401, "Not an administrator"));
  FFrame.Resume();
  EXPECT_TRUE(Reported("Server communication errror"));
  EXPECT_EQ(FUser.Details(), "Not an administrator");

  FService.Set(&TScript::FHold, true);
  EXPECT_TRUE(Reported(""));
  FService.Set(&TScript::FFailure, std::nullopt);
  FService.Set(&TScript::FHold, false);
  EXPECT_TRUE(PumpUntil([&] { return FUser.Details() == "select 1"; }));
}

TEST_F(Activity, PollsAtMostOnceASecondAndDropsAnswersAfterAPause) {
  QElapsedTimer clock;
  clock.start();
  while (Calls("activity") < 3) {
    FFrame.Pause();
    FFrame.Resume();
    FFrame.Resume();
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  EXPECT_GE(clock.elapsed(), 1900);

  FService.Set(&TScript::FHold, true);
  FService.Set(&TScript::FCalls, {});
  ASSERT_TRUE(PumpUntil([&] { return Calls("activity") == 1; }));
  FFrame.Pause();
  FNotes.clear();
  FService.Set(&TScript::FHold, false);
  EXPECT_FALSE(
      PumpUntil([&] { return !FNotes.empty() || Calls("activity") > 1; }, std::chrono::milliseconds(1300)));
}

}  // namespace
}  // namespace dravik::test
