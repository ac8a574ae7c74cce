#include <gmock/gmock.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLineEdit>
#include <csignal>

#include "desktop/admin/main_window.h"
#include "desktop/admin/sign_in/glass_panel.h"
#include "desktop/admin/sign_in/sign_in_dialog.h"
#include "platform/user_settings.h"
#include "tests/support/desktop/admin/operator.h"
#include "tests/support/places.h"
#include "tests/support/server/api_session.h"
#include "tests/support/server/running_server.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace admin;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

QString Text(std::string_view aText) {
  return QString::fromUtf8(aText.data(), static_cast<qsizetype>(aText.size()));
}

// A server that accepts connections but answers nothing while this lives.
class TFrozen {
 public:
  explicit TFrozen(TServerProcess& aServer) : FProcess(aServer.Process()) {
    FProcess.Signal(SIGSTOP);
    siginfo_t stopped{};
    waitid(P_PID, FProcess.Id(), &stopped, WSTOPPED | WEXITED | WNOWAIT);
  }
  ~TFrozen() { FProcess.Signal(SIGCONT); }

 private:
  TChildProcess& FProcess;
};

TEST(AdminSignIn, StaysOpenWithTheReasonUntilAddressAndPasswordAreRight) {
  TServerProcess server;
  server.Start();
  TfmSplash dialog;
  ShowActive(dialog);
  const TOperator user(dialog);
  const auto attempt = [&](const QString& port, const QString& password) {
    user.Enter("edPort", port);
    user.Enter("edPassword", password + "\n");
    EXPECT_TRUE(PumpUntil([&] { return !dialog.findChild<TQXWaitingPanel*>(); }));
    return user.Field("lbError").toStdString();
  };
  user.Enter("edAppServer", "127.0.0.1");
  user.Enter("edUsername", Text(kAdminName));
  const QString port = QString::number(server.Port());

  EXPECT_THAT(attempt("port", Text(kAdminPassword)), HasSubstr("port"));
  EXPECT_THAT(attempt(QString::number(FreePort()), Text(kAdminPassword)), HasSubstr("refused"));
  EXPECT_THAT(attempt(port, "wrong"), testing::AllOf(HasSubstr("password"), Not(HasSubstr("errorText"))));
  EXPECT_TRUE(dialog.isVisible());
  {
    const TFrozen frozen(server);
    user.Enter("edPassword", Text(kAdminPassword) + "\n\n");
    Press(Qt::Key_Escape);
    dialog.close();
    EXPECT_EQ(dialog.findChildren<TQXWaitingPanel*>().size(), 1);
    EXPECT_TRUE(dialog.isVisible());
  }
  ASSERT_TRUE(PumpUntil([&] { return dialog.result() == QDialog::Accepted; }));
  EXPECT_THAT(dialog.TakeLink()->Service().GetDataSourceList(), IsEmpty());

  using testing::Pair;
  EXPECT_THAT(TUserSettings("Driver").Read().Values(),
              ElementsAre(Pair("DefaultPort", port.toStdString()), Pair("DefaultServer", "127.0.0.1"),
                          Pair("DefaultUsername", kAdminName)));
}

class AdminTool : public testing::Test {
 protected:
  AdminTool() { Open(); }

  std::unique_ptr<TServerLink> NewLink() {
    auto link = std::make_unique<TServerLink>(TConnectivityDetails{
        "127.0.0.1", std::to_string(FServer.Port()), std::string(kAdminName), std::string(kAdminPassword)});
    link->Connect();
    return link;
  }
  void Open() {
    ShowActive(FWindow.emplace(NewLink()));
    FUser.emplace(*FWindow).Settle();
  }
  TDataSourceRecords Stored() { return NewLink()->Service().GetDataSourceList(); }
  std::string Test(const QString& aName) {
    FUser->Choose(aName, "Test Connection");
    return FDialogs.NextMessage().toStdString();
  }
  void Delete(const QString& aName) {
    FDialogs.Answer("Yes");
    FUser->Choose(aName, "Delete Data Source");
    EXPECT_EQ(FDialogs.NextMessage(), "Do you really want to delete <" + aName + ">?");
    FUser->Settle();
  }
  testing::AssertionResult StatusesBecome(const QStringList& aStatuses) {
    const auto statuses = [this] { return RowTexts(FUser->Jobs(), 3); };
    return testing::AssertionResult(PumpUntil([&] { return statuses() == aStatuses; }))
           << statuses().join(' ').toStdString();
  }

  TRunningServer FServer;
  TDialogs FDialogs;
  std::optional<TfmMain> FWindow;
  std::optional<TOperator> FUser;
};

TEST_F(AdminTool, AddsEditsTestsRenamesAndDeletesADataSource) {
  EXPECT_EQ(FWindow->windowTitle(), "Ostrel Dravik Admin v1.0 (64 bit)  - Ostrel Systems");
  FUser->Add({});
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("BANK", "NEW_DATA_SOURCE"));
  EXPECT_EQ(FUser->Field("edDBServerName"), "NEW_DATA_SOURCE");

  Type("Second branch");  // the description has the keyboard
  FUser->Pick("cmbBackentType", "TAFC");
  FUser->Enter("edHost", Text(FServer.Bank().Host()));
  FUser->Enter("edUsername", "teller");
  FUser->Enter("edPassword", "s3cret");
  FUser->Push("Apply");
  EXPECT_EQ(FUser->Sources().back(), "NEW_DATA_SOURCE: Second branch");
  EXPECT_EQ(FUser->Field("edPassword"), "");
  FUser->Push("Test Connection");
  EXPECT_THAT(FDialogs.NextMessage().toStdString(), testing::StartsWith("Connected successfully to "));

  FUser->Rename("NEW_DATA_SOURCE", "a branch");
  EXPECT_EQ(FUser->Sources().front(), "A_BRANCH: Second branch");
  EXPECT_EQ(FUser->Field("edDBServerName") + " " + FUser->Field("edUsername"), "A_BRANCH teller");
  EXPECT_THAT(Test("A_BRANCH"), testing::StartsWith("Connected successfully to "));

  const QStringList shown = FUser->Sources();
  Open();
  EXPECT_EQ(FUser->Sources(), shown);
  Delete("A_BRANCH");
  EXPECT_EQ(FUser->Field("edDBServerName"), "BANK");
  EXPECT_THAT(Stored(), ElementsAre(testing::Field(&TDataSourceRecord::FName, "BANK")));
  EXPECT_THAT(FDialogs.Messages(), testing::SizeIs(3));
}

TEST_F(AdminTool, RefusalsShowTheServersTextAndChangeNothing) {
  // Added by another operator since the window was opened.
  NewLink()->Service().DataSourceUpdate({.FName = "OTHER", .FDSType = "MSSQL", .FHost = "sql/t24"});
  const TDataSourceRecords before = Stored();
  FUser->Add("draft");
  for (const QString name : {"bank", "other", "Draft"}) {
    FUser->Add(name);
    EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"" + name.toUpper() + "\" already exists");
  }
  FUser->Rename("DRAFT", "bank");
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"BANK\" already exists");
  EXPECT_THAT(Test("DRAFT"), HasSubstr("not found"));
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("BANK", "DRAFT"));

  FUser->Rename("DRAFT", "sketch");
  Delete("SKETCH");
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("BANK"));
  EXPECT_EQ(Stored(), before);
}

// Deleted by another operator since the window was opened, a source leaves the list at the first command
// that the server refuses for it, with the server's reason.
TEST_F(AdminTool, ADeleteOrRenameOfASourceThatTheServerNoLongerHasDropsIt) {
  for (const char* name : {"AUDIT_3A", "AUDIT_3B"}) {
    NewLink()->Service().DataSourceUpdate({.FName = name, .FDSType = "MSSQL", .FHost = "sql/t24"});
  }
  Open();
  NewLink()->Service().DataSourceDelete("AUDIT_3A");
  Delete("AUDIT_3A");
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"AUDIT_3A\" not found.");
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("AUDIT_3B", "BANK"));

  NewLink()->Service().DataSourceDelete("AUDIT_3B");
  FUser->Select("AUDIT_3B");
  Press(Qt::Key_F2);
  Type("AUDIT_3C\n");
  FUser->Settle();
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"AUDIT_3B\" not found.");
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("BANK"));
  EXPECT_EQ(FUser->Field("edDBServerName"), "BANK");
  EXPECT_THAT(Stored(), ElementsAre(testing::Field(&TDataSourceRecord::FName, "BANK")));
}

TEST_F(AdminTool, AChangeToASqlServerSourceKeepsItsSchemaAndSecrets) {
  NewLink()->Service().DataSourceUpdate({.FName = "SQL",
                                         .FDSType = "MSSQL",
                                         .FHost = "sql/t24",
                                         .FPassword = "one",
                                         .FSchema = "dbo",
                                         .FParameters = {"Password=two"}});
  std::string expected = ReadFile(FServer / "aliases.json");
  expected.replace(expected.rfind("sql/t24"), 7, "new/t24");
  Open();
  FUser->Select("SQL");
  FUser->Enter("edHost", "new/t24");
  FUser->Push("Apply");
  EXPECT_EQ(ReadFile(FServer / "aliases.json"), expected);
}

TEST_F(AdminTool, AChangeDoesNotUndoOneMadeOnTheServerMeanwhile) {
  FUser->Add("draft");
  FUser->Pick("cmbBackentType", "MSSQL");
  FUser->Enter("edHost", "sql/t24");
  FUser->Push("Apply");
  FUser->Rename("DRAFT", "sql");
  FUser->Enter("edUsername", "teller");
  FUser->Push("Apply");  // the operator's own changes are no obstacle

  TDataSourceRecord record = Stored().back();
  record.FSchema = "dbo";
  NewLink()->Service().DataSourceUpdate(record);
  for (const char* host : {"sql/t24", "new/t24"}) {
    FUser->Enter("edHost", "new/t24");
    FUser->Push("Apply");
    record.FHost = host;
    EXPECT_EQ(Stored().back(), record);
  }
  EXPECT_THAT(
      FDialogs.Messages(),
      ElementsAre("Datasource \"SQL\" was changed on the server meanwhile. Enter your changes again."));
}

TEST_F(AdminTool, AnApplyBringsBackNoSourceThatWasDeletedOnTheServer) {
  FUser->Add("draft");
  FUser->Enter("edDBServerDesc", "first");
  FUser->Push("Apply");  // an incomplete source of the operator's own goes to the server all the same
  EXPECT_EQ(FUser->Sources().back(), "DRAFT: first");
  NewLink()->Service().DataSourceDelete("DRAFT");
  FUser->Enter("edDBServerDesc", "second");
  FUser->Push("Apply");
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"DRAFT\" was deleted on the server meanwhile.");
  EXPECT_THAT(RowTexts(FUser->Tree()), ElementsAre("BANK"));
  EXPECT_EQ(FUser->Field("edDBServerName"), "BANK");
  EXPECT_THAT(NewLink()->Service().DataSourceRename("DRAFT", "DRAFT").FErrorMsg, HasSubstr("not found"));
  EXPECT_THAT(FDialogs.Messages(), testing::SizeIs(1));
}

TEST_F(AdminTool, CancelsTheChosenQueryAndNoOther) {
  TApiSession session(FServer.ClientSettings());
  session.Await(session.Execute("select _ID from FBNK_SECTOR"));
  const int first = session.Execute(kEndlessQuery);
  FUser->OpenTab("Activity Monitor");
  ASSERT_TRUE(StatusesBecome({"Running", "Finished"}));
  session.Execute(kEndlessQuery);  // takes the first row, and pushes the focused job down
  ASSERT_TRUE(StatusesBecome({"Running", "Running", "Finished"}));
  ASSERT_EQ(FUser->Jobs().currentIndex().row(), 1);

  FUser->CancelJob(1);
  EXPECT_TRUE(StatusesBecome({"Running", "Finished", "Canceled"}));
  EXPECT_EQ(FUser->Jobs().currentIndex().row(), 2);
  EXPECT_EQ(FUser->Details(), Text(kEndlessQuery));
  EXPECT_THAT(session.Await(first).FReason, HasSubstr("Admin canceled."));
}

TEST_F(AdminTool, OutlivesAServerThatGoesAwayAndComesBack) {
  FUser->Select("BANK");
  const QString description = FUser->Field("edDBServerDesc");
  FServer.Kill();
  FUser->Enter("edDBServerDesc", "lost");
  FUser->Push("Apply");
  EXPECT_THAT(FDialogs.NextMessage().toStdString(), HasSubstr("refused"));
  EXPECT_EQ(FUser->Field("edDBServerDesc"), description);
  EXPECT_THAT(Test("BANK"), HasSubstr("refused"));

  FUser->OpenTab("Activity Monitor");
  EXPECT_TRUE(
      PumpUntil([&] { return FUser->Field("StatusBar") == "Unable to communicate with the server"; }));
  EXPECT_THAT(FUser->Details().toStdString(), HasSubstr("refused"));
  FServer.Start();
  EXPECT_TRUE(PumpUntil([&] { return FUser->Field("StatusBar") == "" && FUser->Details() == "hidden"; }));

  FUser->OpenTab("Data Sources");
  EXPECT_TRUE(FUser->Tree().hasFocus());
  EXPECT_THAT(Test("BANK"), testing::StartsWith("Connected successfully to "));
}

TEST_F(AdminTool, ClosesWithoutWaitingForAServerThatDoesNotAnswer) {
  const TFrozen frozen(FServer);
  FUser->Choose("BANK", "Test Connection");
  FUser->OpenTab("Activity Monitor");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(FWindow->close());
  FWindow.reset();
  Pump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // a call times out after 90
  EXPECT_THAT(FDialogs.Messages(), IsEmpty());
}

TEST(AdminProgram, SaysSoWhenThereIsNoDesktop) {
  const TRunResult result =
      RunCommand({.FArguments = {BuildFolder() / "bin/qxdrvadm"},
                  .FEnvironment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}});
  EXPECT_EQ(result.FExitCode, 1);
  EXPECT_EQ(result.FOutput, "Exception: Ostrel Dravik Admin needs a desktop, but DISPLAY is not set.\n");
}

}  // namespace
}  // namespace dravik::test
