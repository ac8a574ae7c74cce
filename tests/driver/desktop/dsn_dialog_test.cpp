#include "driver/odbc/setup/dsn_dialog.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "platform/files.h"
#include "tests/support/desktop/widgets.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/driver/scripted_server.h"

namespace dravik::test {
namespace {

using driver::TDSNSettings;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class DsnDialog : public testing::Test {
 protected:
  void Open(const std::string& aName) { ShowActive(FDialog.emplace(BuiltDriver(), aName)); }
  void Enter(const char* aEdit, const std::string& aText) {
    Retype(Child<QLineEdit>(*FDialog, aEdit), QString::fromStdString(aText));
  }
  void Push(const char* aButton) { Click(Child<QPushButton>(*FDialog, aButton)); }
  QComboBox& List(const char* aName) { return Child<QComboBox>(*FDialog, aName); }

  // Presses OK, which is to be refused, and gives the reason.
  std::string Refusal() {
    Push("btOK");
    std::string message = FDialogs.NextMessage().toStdString();
    EXPECT_TRUE(FDialog->isVisible());
    ShowActive(*FDialog);
    return message;
  }

  TScriptedServer FServer;
  TOdbcFiles FOdbc;
  std::optional<driver::TfDSNSettings> FDialog;
  TDialogs FDialogs;
};

TEST_F(DsnDialog, AddsADataSourceFromWhatTheServerOffers) {
  Open("");
  EXPECT_EQ(Refusal(), "Name missing");
  Enter("edName", "Sales");
  EXPECT_EQ(Refusal(), "Alias missing");
  EXPECT_FALSE(Child<QPushButton>(*FDialog, "btConnectAlias").isEnabled());

  Enter("edHost", FServer.Address());
  Push("btConnect");
  EXPECT_EQ(List("cbAlias").currentText(), "BANK (Sample bank)");
  EXPECT_EQ(Refusal(), "Company missing");
  EXPECT_EQ(ReadFile(FOdbc.UserFile()), "");

  List("cbAlias").setCurrentIndex(1);
  Push("btConnectAlias");
  EXPECT_EQ(Child<QLabel>(*FDialog, "lbEnvironment").text(), "T24 Süd");
  List("cbCompany").setCurrentIndex(1);
  Child<QCheckBox>(*FDialog).click();
  Push("btOK");

  EXPECT_EQ(FDialog->result(), QDialog::Accepted);
  const TDSNSettings saved = TDSNSettings::Load("Sales");
  EXPECT_THAT((std::vector{saved.FHost, saved.FAlias, saved.FCompany, saved.FAutoExpand, saved.FLogLevel}),
              ElementsAre(FServer.Address(), "TEST (Test data)", "EU1 (Zürich)", "1", "1 - Errors"));
  EXPECT_THAT(FServer.TakeCalls(),
              ElementsAre("Connect ;ver=3;client=odbc;pack=synlz", kDisconnectCall,
                          "Connect alias=TEST;ver=3;client=odbc;pack=synlz", kDisconnectCall));
}

TEST_F(DsnDialog, KeepsTheStoredChoicesThroughFailuresAndARename) {
  FOdbc.AddDataSource("Old", "nowhere", {{"alias", "TEST (Test data)"}, {"loglevel", "4 - Trace"}});
  Open("Old");
  Push("btConnect");
  EXPECT_THAT(FDialogs.NextMessage().toStdString(), HasSubstr("nowhere"));
  EXPECT_FALSE(List("cbAlias").isEnabled());
  ShowActive(*FDialog);
  Enter("edHost", FServer.Address());
  Push("btConnect");
  EXPECT_EQ(List("cbAlias").currentText(), "TEST (Test data)");

  Enter("edName", "not[valid]");
  EXPECT_THAT(Refusal(), HasSubstr("Cannot write the data source"));
  Enter("edName", "New");
  Press(Qt::Key_Return);

  EXPECT_THAT(ReadFile(FOdbc.UserFile()), Not(HasSubstr("[Old]")));
  const TDSNSettings saved = TDSNSettings::Load("New");
  EXPECT_THAT((std::vector{saved.FAlias, saved.FCompany, saved.FLogLevel}),
              ElementsAre("TEST (Test data)", "BNK (Head office)", "1 - Errors"));
}

}  // namespace
}  // namespace dravik::test
