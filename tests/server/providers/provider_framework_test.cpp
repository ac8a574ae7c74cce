#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "samples/record_builder.h"
#include "tests/support/error_of.h"
#include "tests/support/relational/relational_bank.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class ProviderTest : public testing::Test {
 protected:
  void AddFileControl(const std::string& aName, const std::string& aClassification) {
    FBank.Database().AddRecord("F_FILE_CONTROL",
                               samples::MakeRecord(aName, {"", "", "", "", "", aClassification}));
  }
  std::size_t Reads(std::string_view aTable) { return FBank.Database().Statements(aTable).size(); }

  TRelationalBank FBank{{.FSchema = {.FCatalogue = TCatalogue::cTafj, .FRecType = "X", .FConcatType = "X"}}};
  TEngine& FEngine = FBank.Engine().Engine();
};

TEST_F(ProviderTest, TheListNamesWhatIsMissing) {
  FBank.Engine().AddAlias(TAlias().SetName("ODD").SetAliasType("FOO").SetHost("h"));
  FBank.Database().Run("delete from T24.F_SPF");
  const auto error = [&](const char* name) { return ErrorOf([&] { FEngine.ProviderList().Get(name); }); };
  EXPECT_EQ(error("NOPE"), "EInvalidAlias: Alias \"NOPE\" not found.");
  EXPECT_EQ(error("odd"), "Exception: Provider \"FOO\" not found.");
  EXPECT_EQ(error("bank"), "EMissingSPFRecord: F.SPF>SYSTEM record not found.");
}

TEST_F(ProviderTest, DescribesTheInstallation) {
  FBank.Database().AddRecord("F_COMPANY", samples::MakeRecord("ZZ1", {"First \"one\"", "", "AAA"}));
  const auto provider = FBank.Provider();
  EXPECT_EQ(provider->GetDBProductName(), "Harbour Bank");
  EXPECT_EQ(provider->GetDBProductVersion(), "R15.005");
  EXPECT_EQ(provider->GetDBMajorVersion(), 15);
  EXPECT_EQ(provider->GetDBMinorVersion(), 5);
  EXPECT_EQ(provider->GetCompanyList(),
            R"([{"Mnm":"AAA","Name":"First \"one\""},{"Mnm":"BNK","Name":"Harbour Bank"},)"
            R"({"Mnm":"EU1","Name":"Harbour Bank Europe"}])");
}

TEST_F(ProviderTest, ExpandsAGenericNameByItsClassification) {
  std::vector<std::string> company(65);
  for (const int field : {18, 20, 25, 30, 32, 34, 64}) company[field] = fmt::format("C{}", field);
  company[2] = "NEW";
  FBank.Database().AddRecord("F_COMPANY", samples::MakeRecord("XX1", company));
  for (const char* classification : {"FTF", "CCY", "NOS", "FTD", "FRP", "ABC"})
    AddFileControl(classification, classification);
  const auto provider = FBank.Provider();
  const auto error = [&](const char* name, const char* mnemonic) {
    return ErrorOf([&] { provider->ExpandTableName(name, mnemonic); });
  };
  EXPECT_EQ(error("F.CUSTOMER", ""), "EInvalidCompanyCode: Company code not specified for alias \"BANK\".");
  EXPECT_EQ(error("F.SPF", "XXX"), "EInvalidCompanyCode: Invalid company code \"XXX\"");
  EXPECT_EQ(error("F.ABC", "BNK"), "Exception: Invalid classification \"ABC\"");

  provider->SetDefaultCompany("NEW");
  const std::pair<const char*, const char*> names[] = {{"F.CUSTOMER", "FC18.CUSTOMER"},
                                                       {"F_CUSTOMER#HIS", "FC18_CUSTOMER#HIS"},
                                                       {"F.CUSTOMER$NAU", "FC18.CUSTOMER$NAU"},
                                                       {"F.ACCOUNT", "FC64.ACCOUNT"},
                                                       {"F.SECTOR", "FC20.SECTOR"},
                                                       {"F.FTF", "FC32.FTF"},
                                                       {"F.CCY", "FC30.CCY"},
                                                       {"F.NOS", "FC34.NOS"},
                                                       {"F.FTD", "FC25.FTD"},
                                                       {"F.FRP", "FNEW.FRP"},
                                                       {"F.SPF", "F.SPF"},
                                                       {"F.UNLISTED", "F.UNLISTED"},
                                                       {"FBNK.CUSTOMER", "FBNK.CUSTOMER"},
                                                       {"CUSTOMER", "CUSTOMER"},
                                                       {"@MYUDF.X(1)", "@MYUDF.X"}};
  for (const auto& [name, expanded] : names) EXPECT_EQ(provider->UDFInfo().ExpandTableName(name), expanded);
  EXPECT_EQ(provider->ExpandTableName("F.CUSTOMER", ""), "FC18.CUSTOMER");
  EXPECT_EQ(provider->ExpandTableName("F.FRP", ""), "F.FRP");
  EXPECT_EQ(provider->ExpandTableName("F.CUSTOMER", "eu1"), "FEU1.CUSTOMER");
}

TEST_F(ProviderTest, ListsTheTablesThatCanBeQueried) {
  FBank.Database().Run("delete from T24.F_STANDARD_SELECTION where RECID in ('ACCOUNT', 'CUSTOMER.ACCOUNT')");
  FBank.Database().Run("delete from T24.F_FILE_CONTROL where RECID not in ('CUSTOMER', 'ACCOUNT', 'SPF')");
  const auto provider = FBank.Provider();
  std::vector<std::string> names;
  for (const auto& table : nlohmann::json::parse(provider->GetTableList("", "TABLE")))
    names.push_back(table["Name"]);
  EXPECT_THAT(names, ElementsAre("F_SPF", "F_CUSTOMER", "FBNK_CUSTOMER", "F_CUSTOMER$HIS",
                                 "FBNK_CUSTOMER$HIS", "FEU1_CUSTOMER"));

  EXPECT_EQ(provider->GetTableList("fbnk.account", ""),
            R"([{"Name":"FBNK_ACCOUNT","Desc":"Customer accounts"}])");
  EXPECT_EQ(provider->GetTableList("FBNK_SECTOR", ""), R"([{"Name":"FBNK_SECTOR","Desc":""}])");
  EXPECT_EQ(provider->GetTableList("", "VIEW"), "[]");
  EXPECT_EQ(ErrorOf([&] { provider->GetTableList("NOPE", ""); }), "ETableNotFound: Table \"NOPE\" not found");
  EXPECT_EQ(ErrorOf([&] { provider->GetTableFields("NOPE", ""); }),
            "ETableNotFound: Table \"NOPE\" not found.");
  EXPECT_EQ(ErrorOf([&] { provider->GetTableFields("FBNK_ACCOUNT", ""); }),
            "ETableNotFound: \"ACCOUNT\" definition not found in F.STANDARD.SELECTION table.");
}

TEST_F(ProviderTest, ReadsWhatItCachesOnce) {
  const auto provider = FBank.Provider();
  const auto answer = nlohmann::json::parse(provider->GetTableFieldsAsJson("F_CUSTOMER", "BNK"));
  EXPECT_EQ(answer["Name"], "F_CUSTOMER");
  EXPECT_EQ(answer["Fields"][1]["Name"], "MNEMONIC");
  EXPECT_EQ(answer["Indexes"][0]["Columns"], "_ID");

  const std::size_t statements = Reads("");
  provider->GetTableFieldsAsJson("F_CUSTOMER", "BNK");
  provider->GetTableFields("FEU1.CUSTOMER", "");
  FBank.Provider()->ExpandTableName("F.CUSTOMER", "EU1");
  EXPECT_EQ(Reads(""), statements);

  // The cache holds a definition, which is no answer to whether a company's file exists.
  EXPECT_EQ(ErrorOf([&] { provider->GetTableFields("FEU1_CUSTOMER$HIS", ""); }),
            "ETableNotFound: Table \"FEU1_CUSTOMER$HIS\" not found.");
  EXPECT_EQ(ErrorOf([&] { provider->GetTableFieldsAsJson("F_CUSTOMER$HIS", "EU1"); }),
            "ETableNotFound: Table \"FEU1_CUSTOMER$HIS\" not found.");
  EXPECT_EQ(provider->GetTableFields("F_CUSTOMER#HIS", "BNK")->GetField(1).Name(), "MNEMONIC");
}

TEST_F(ProviderTest, AChangedDataSourceKeepsNothingOfItsOldBackEnd) {
  const auto oldSession = FBank.Provider();
  FBank.Database().Run("update T24.F_SPF set XMLRECORD = replace(XMLRECORD, 'R15', 'R16')");
  EXPECT_EQ(FBank.Provider()->GetDBMajorVersion(), 15);

  FEngine.ProviderContext().DropCache("bank");
  oldSession->GetCompanyList();
  FBank.Database().Run("delete from T24.F_COMPANY");
  EXPECT_EQ(FBank.Provider()->GetDBMajorVersion(), 16);
  EXPECT_EQ(FBank.Provider()->GetCompanyList(), "[]");

  // As by an edit of the file, of which nobody tells the caches.
  FBank.Engine().AddAlias(FBank.Alias().SetHost("elsewhere"));
  FBank.Provider();
  EXPECT_EQ(Reads("FROM T24.TAFJ_VOC"), 3U);
  EXPECT_EQ(FBank.Database().ConnectionsOpened(), 2);
}

TEST_F(ProviderTest, AJobFiresItsEventsOnceAndInOrder) {
  for (const auto& [sql, expected] :
       {std::pair("select MNEMONIC from FBNK_CUSTOMER", "start ids finished "),
        {"select MNEMONIC from FBNK_CUSTOMER where _ID = 'none'", "start ids finished "},
        {"select count(*) from FBNK_CUSTOMER", "ids finished "}}) {
    const auto job = FBank.Engine().CreateJob(sql, "spu=5");
    std::string events;
    const TSubscription subscriptions[] = {
        job->Events().RegisterSubscriber<TStartRecordSelection>([&](auto&) { events += "start "; }),
        job->Events().RegisterSubscriber<TIdsSelectedEvent>([&](auto&) { events += "ids "; }),
        job->Events().RegisterSubscriber<TRecordSelectionFinishedEvent>(
            [&](auto&) { events += "finished "; })};
    job->Start();
    EXPECT_EQ(FBank.Engine().Finish(*job).FStatus, jsFinished);
    EXPECT_EQ(events, expected) << sql;
    EXPECT_EQ(FEngine.SPUPool().Count(), 5);
    EXPECT_EQ(FEngine.SPUPool().ActiveJobCount(), 0);
  }
}

TEST_F(ProviderTest, AFailureAtAnyStepStopsTheJobWithItsReason) {
  const auto reasonWhenFailing = [&](const char* statement) {
    FBank.Database().BeforeStatement(statement,
                                     [](auto&) { throw EDatabaseError("ORA-01555: snapshot too old"); });
    const TQueryResult result = FBank.Engine().Run("select MNEMONIC from FBNK_CUSTOMER");
    EXPECT_EQ(result.FStatus, jsCanceled);
    EXPECT_FALSE(result.FHasFile);
    return result.FReason;
  };
  EXPECT_EQ(reasonWhenFailing("lengthb"), "EDatabaseError: ORA-01555: snapshot too old");
  EXPECT_EQ(reasonWhenFailing("recid in"), "EDatabaseError: ORA-01555: snapshot too old");

  FBank.Database().BreakLink("lengthb", 30);
  EXPECT_THAT(FBank.Engine().Run("select _ID from FBNK_CUSTOMER").FReason, HasSubstr("ORA-03113"));
  EXPECT_EQ(FEngine.SPUPool().ActiveJobCount(), 0);
}

TEST(ProviderJobTest, AnUnknownRecordTypeFailsTheJob) {
  TRelationalBank bank({.FSchema = {.FCatalogue = TCatalogue::cStubFiles}});
  bank.Database().Run("update T24.STUBFILES set TYPE = 'Q' where ID = 'FBNK_SECTOR'");
  EXPECT_THAT(bank.Engine().Run("select * from FBNK_SECTOR").FReason, StartsWith("EUnknownRecordType: "));
}

}  // namespace
}  // namespace dravik::test
