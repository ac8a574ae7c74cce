// Jobs over the sample bank, through the real component.
#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <thread>

#include "platform/ascii.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using samples::TRecord;
using samples::TTable;
using testing::HasSubstr;

std::string OrNull(const std::string& aText) {
  return aText.empty() ? kNull : aText;
}

// An amount as SQLite shows a float: 12.5, 12.0.
std::string AsFloat(std::string aAmount) {
  if (aAmount.ends_with('0')) aAmount.pop_back();
  return OrNull(aAmount);
}

std::string AsDate(const std::string& aDate) {
  return fmt::format("{}-{}-{}", aDate.substr(0, 4), aDate.substr(4, 2), aDate.substr(6, 2));
}

// One record of the generator, by column name.
struct TView {
  std::string operator[](std::string_view aColumn) const { return FTable->Text(*FRecord, aColumn); }
  std::vector<std::string> Values(std::string_view aColumn) const {
    return FTable->Values(*FRecord, aColumn);
  }
  double Number(std::string_view aColumn) const { return std::stod((*this)[aColumn]); }
  bool Has(std::string_view aColumn, std::string_view aValue) const {
    return std::ranges::count(Values(aColumn), aValue) > 0;
  }

  const TTable* FTable;
  const TRecord* FRecord;
};

using TViews = std::vector<TView>;

// The parameter is the data source's "Compression". Batches are small, so that every job has many.
class TBankJobs : public testing::TestWithParam<const char*> {
 protected:
  TBankJobs() { FEngine.AddAlias(TAlias(FEngine.Alias()).AddParam("Compression", GetParam())); }

  TViews All(std::string_view aTable) const {
    const TTable& table = FBank.Table(aTable);
    TViews views;
    for (const TRecord& record : table.FRecords) views.push_back({&table, &record});
    return views;
  }
  TView One(std::string_view aTable, std::string_view aId) const {
    return {&FBank.Table(aTable), FBank.Table(aTable).Find(aId)};
  }

  static TRows Each(const TViews& aViews, const std::function<TRow(const TView&)>& aRow) {
    TRows rows(aViews.size());
    std::ranges::transform(aViews, rows.begin(), aRow);
    return rows;
  }
  static TRows Ids(const TViews& aViews) {
    return Each(aViews, [](const TView& view) { return TRow{view["@ID"]}; });
  }

  std::string Failure(std::string_view aSQL) {
    return ErrorOf([&] { FEngine.Rows(aSQL); });
  }

  TRunningBank FBank{{}, {.FSettings = {"batch.size=7"}}};
  TBankEngine FEngine{FBank.Host()};
};

INSTANTIATE_TEST_SUITE_P(Compression, TBankJobs, testing::Values("0", "1"));

TEST_P(TBankJobs, ReadsEveryKindOfStoredColumn) {
  EXPECT_EQ(
      FEngine.Rows("select _ID, SHORT_NAME, NAME_1, SECTOR, BIRTH_DATE, CREDIT_LIMIT, CONTACT_DATA, SEGMENT, "
                   "ADVISER, CUSTOMER_CODE, 'x' from F_CUSTOMER"),
      Each(All("FBNK.CUSTOMER"), [](const TView& c) {
        return TRow{c["@ID"],
                    c["SHORT.NAME"],
                    c["NAME.1"],
                    c["SECTOR"],
                    AsDate(c["BIRTH.DATE"]),
                    AsFloat(c["CREDIT.LIMIT"]),
                    c["CONTACT.DATA"],
                    c["SEGMENT"],
                    OrNull(c["ADVISER"]),
                    c["@ID"],
                    "x"};
      }));
  EXPECT_EQ(FEngine.Rows("select _ID, WORKING_BALANCE from F_ACCOUNT", "company=EU1"),
            Each(All("FEU1.ACCOUNT"), [](const TView& a) {
              return TRow{a["@ID"], AsFloat(a["WORKING.BALANCE"])};
            }));
  EXPECT_EQ(FEngine.Rows("select _ID from F_SECTOR", "company=EU1"), Ids(All("FBNK.SECTOR")));
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER$HIS"), Ids(All("FBNK.CUSTOMER$HIS")));
  EXPECT_EQ(FEngine.Rows("select _ID from f_customer#his"), Ids(All("FBNK.CUSTOMER$HIS")));
  EXPECT_EQ(FEngine.Rows("select _ID from FBNK_CUSTOMER#HIS"), Ids(All("FBNK.CUSTOMER$HIS")));
  EXPECT_EQ(FEngine.Rows("select * from F_CUSTOMER_ACCOUNT"),
            Each(All("FBNK.CUSTOMER.ACCOUNT"), [](const TView& c) {
              return TRow{c["@ID"], c["ACCOUNT.NUMBER"]};
            }));

  TRows contacts;
  for (const TView& customer : All("FBNK.CUSTOMER")) {
    const std::vector<std::string> types = customer.Values("CONTACT.TYPE");
    for (std::size_t value = 0; value < types.size(); ++value) {
      const std::string data = ReplaceAll(customer.Values("CONTACT.DATA")[value], "ü", "|");
      for (const std::string_view entry : Split(data, '|'))
        contacts.push_back({types[value], std::string(entry)});
    }
  }
  EXPECT_EQ(FEngine.Rows("select CONTACT_TYPE[ex], CONTACT_DATA[ex2] from F_CUSTOMER"), contacts);
}

TEST_P(TBankJobs, SelectsByEveryKindOfCondition) {
  const std::vector<std::pair<const char*, std::function<bool(const TView&)>>> cases = {
      {"SECTOR = 1001", [](auto& c) { return c["SECTOR"] == "1001"; }},
      {"SECTOR ne '1001.0'", [](auto& c) { return c["SECTOR"] != "1001"; }},
      {"SECTOR < 1002", [](auto& c) { return c.Number("SECTOR") < 1002; }},
      {"TOWN_COUNTRY >= 'Lisboa'", [](auto& c) { return c["TOWN.COUNTRY"] >= "Lisboa"; }},
      {"TOWN_COUNTRY = 'Zürich'", [](auto& c) { return c["TOWN.COUNTRY"] == "Zürich"; }},
      {"_ID > 100050", [](auto& c) { return c["@ID"] > "100050"; }},
      {"CURR_NO > -1 and CURR_NO in (-1, 3)", [](auto& c) { return c["CURR.NO"] == "3"; }},
      {"CONTACT_TYPE = 'EMAIL'", [](auto& c) { return c.Has("CONTACT.TYPE", "EMAIL"); }},
      {"ADVISER = 'Müller'", [](auto& c) { return c.Has("ADVISER", "Müller"); }},
      {"ADVISER not in ('Müller', 'Grant')",
       [](auto& c) { return !c.Has("ADVISER", "Müller") && !c.Has("ADVISER", "Grant"); }},
      {"SECTOR in (900,3001) and (CURR_NO = 1)",
       [](auto& c) { return (c["SECTOR"] == "900" || c["SECTOR"] == "3001") && c["CURR.NO"] == "1"; }},
      {"SECTOR = 900 or SECTOR = 1001 and not CURR_NO = 1",
       [](auto& c) { return c["SECTOR"] == "900" || (c["SECTOR"] == "1001" && c["CURR.NO"] != "1"); }},
      {"SHORT_NAME like 'O''B%'", [](auto& c) { return c["SHORT.NAME"].starts_with("O'B"); }},
      {"STREET like '% %ill%Lane'", [](auto& c) { return c["STREET"].ends_with("Mill Lane"); }},
      {"NAME_1 not like '% Trading'", [](auto& c) { return c.Values("NAME.1").size() == 1; }},
      {"CONTACT_DATA unlike '+44%'", [](auto& c) { return c.Has("CONTACT.TYPE", "EMAIL"); }},
      {"CREDIT_LIMIT is null", [](auto& c) { return c["CREDIT.LIMIT"].empty(); }},
      {"BIRTH_DATE <= '1979-12-31'", [](auto& c) { return c["BIRTH.DATE"] < "198"; }},
      {"BIRTH_DATE like '1998-06%' or (BIRTH_DATE) like '%-12-31'",
       [](auto& c) { return c["BIRTH.DATE"].starts_with("199806") || c["BIRTH.DATE"].ends_with("1231"); }},
      {"BIRTH_DATE between 19600101 and 19791231",
       [](auto& c) { return c["BIRTH.DATE"] > "196" && c["BIRTH.DATE"] < "198"; }},
      {"RISK_SCORE > CURR_NO and RISK_SCORE <= 30",
       [](auto& c) { return c.Number("RISK.SCORE") > c.Number("CURR.NO") && c.Number("RISK.SCORE") <= 30; }},
      {"EVAL(Nationality:\"-\":CURR_NO * 2) = 'GB-2'",
       [](auto& c) { return c["NATIONALITY"] == "GB" && c["CURR.NO"] == "1"; }},
  };
  for (const auto& [where, holds] : cases) {
    TViews expected = All("FBNK.CUSTOMER");
    EXPECT_GT(std::erase_if(expected, std::not_fn(holds)), 0U) << where;
    EXPECT_FALSE(expected.empty()) << where;
    EXPECT_EQ(FEngine.Rows(fmt::format("select _ID from F_CUSTOMER where {}", where)), Ids(expected))
        << where;
  }

  // Neighbours that are one and the same double.
  EXPECT_EQ(FEngine.Rows("select _ID from F_ACCOUNT where _ID = 9100000000000003"),
            TRows{{"9100000000000003"}});
  const TView holder = All("FBNK.CUSTOMER.ACCOUNT").back();
  ASSERT_GT(holder.Values("ACCOUNT.NUMBER").size(), 1U);
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER_ACCOUNT where ACCOUNT_NUMBER = " +
                         holder.Values("ACCOUNT.NUMBER").back()),
            Ids({holder}));
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER where SECTOR = 1"), TRows{});
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER where 1 = 0"), TRows{});
}

TEST_P(TBankJobs, SortsAndLimits) {
  TViews customers = All("FBNK.CUSTOMER");
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER", "", 9),
            Ids({customers.begin(), customers.begin() + 9}));

  std::ranges::stable_sort(customers, {},
                           [](const TView& c) { return std::pair(-c.Number("SECTOR"), c["SHORT.NAME"]); });
  EXPECT_EQ(FEngine.Rows("select _ID from F_CUSTOMER order by SECTOR desc, SHORT_NAME", "spu=5"),
            Ids(customers));
  EXPECT_EQ(FEngine.Rows("select top 10 _ID from F_CUSTOMER order by EVAL(0 - SECTOR), SHORT_NAME"),
            Ids({customers.begin(), customers.begin() + 10}));

  TViews accounts = All("FBNK.ACCOUNT");
  std::ranges::stable_sort(accounts, {}, [](const TView& a) { return a.Number("WORKING.BALANCE"); });
  EXPECT_EQ(FEngine.Rows("select _ID from F_ACCOUNT order by WORKING_BALANCE"), Ids(accounts));
}

TEST_P(TBankJobs, Aggregates) {
  const TViews customers = All("FBNK.CUSTOMER");
  int scores = 0;
  int withLimit = 0;
  double limits = 0;
  for (const TView& customer : customers) {
    scores += std::stoi(customer["RISK.SCORE"]);
    if (customer["CREDIT.LIMIT"].empty()) continue;
    ++withLimit;
    limits += customer.Number("CREDIT.LIMIT");
  }
  const TRow row =
      FEngine
          .Rows(
              "select top 1 count(*), 'all', sum(RISK_SCORE), count(CREDIT_LIMIT), sum(CREDIT_LIMIT), "
              "avg(CREDIT_LIMIT) from F_CUSTOMER")
          .at(0);
  EXPECT_THAT(row, testing::ElementsAre("60", "all", std::to_string(scores), std::to_string(withLimit),
                                        testing::_, testing::_));
  EXPECT_NEAR(std::stod(row[4]), limits, 0.001);
  EXPECT_NEAR(std::stod(row[5]), limits / withLimit, 0.001);

  EXPECT_EQ(FEngine.Rows("select count(*) from F_CUSTOMER where CURR_NO = 3"), TRows{{"15"}});
  EXPECT_EQ(FEngine.Rows("select sum(SECTOR) from F_CUSTOMER where SECTOR = 1"), TRows{{kNull}});
  EXPECT_EQ(FEngine.Rows("select count(*) from F_CUSTOMER where 0 = 1"), TRows{{"0"}});
  EXPECT_THAT(Failure("select sum(SHORT_NAME) from F_CUSTOMER"), HasSubstr("Record \"100001\": \""));
  EXPECT_THAT(Failure("select avg(_ID) from F_CUSTOMER"), HasSubstr("Field \"_ID\" not found."));
  EXPECT_THAT(Failure("select SECTOR, count(*) from F_CUSTOMER"),
              HasSubstr("SECTOR cannot be selected beside"));
  EXPECT_THAT(Failure("select SECTOR, count(*) from F_CUSTOMER group by SECTOR"),
              HasSubstr("GROUP BY is not supported"));
}

TEST_P(TBankJobs, ComputesUserDefinedLinkAndEvalFields) {
  EXPECT_EQ(
      FEngine.Rows("select EVAL(Nationality:'/':(RISK_SCORE + 1) / 4 * 8), SECTOR>F_SECTOR>DESCRIPTION, "
                   "@LABEL(SHORT_NAME, 'né'), _ID, @DOUBLE(RISK_SCORE) from F_CUSTOMER"),
      Each(All("FBNK.CUSTOMER"), [&](const TView& c) {
        const int score = std::stoi(c["RISK.SCORE"]);
        return TRow{fmt::format("{}/{}", c["NATIONALITY"], 2 * score + 2),
                    One("FBNK.SECTOR", c["SECTOR"])["DESCRIPTION"], c["SHORT.NAME"] + " (né)", c["@ID"],
                    std::to_string(2 * score)};
      }));
  EXPECT_EQ(FEngine.Run("select @DOUBLE(_ID), @LABEL(_ID, 1) from F_SECTOR").FTypes,
            (TRow{"integer", "character(80)"}));

  TRows holders;
  for (const TView& account : All("FBNK.ACCOUNT")) {
    const std::string segment = One("FBNK.CUSTOMER", account["CUSTOMER"])["SEGMENT"];
    for (const std::string& id : account.Values("JOINT.HOLDER")) {
      const TView holder = One("FBNK.CUSTOMER", id);
      holders.push_back({id, holder["SHORT.NAME"], holder["RISK.SCORE"], segment});
    }
  }
  EXPECT_EQ(FEngine.Rows("select JOINT_HOLDER[ex], JOINT_HOLDER>F_CUSTOMER>SHORT_NAME[ex], "
                         "JOINT_HOLDER>F_CUSTOMER>RISK_SCORE[ex], "
                         "CUSTOMER>F_CUSTOMER>SEGMENT from F_ACCOUNT where JOINT_HOLDER is not null"),
            holders);

  // A local field with several values is the same through a link as in its own table.
  for (const char* tags : {"", "[2]", "[ex]", "[ex2]", "[vn]"}) {
    EXPECT_EQ(FEngine.Rows(fmt::format("select _ID>F_CUSTOMER>ADVISER{} from F_CUSTOMER", tags)),
              FEngine.Rows(fmt::format("select ADVISER{} from F_CUSTOMER", tags)))
        << tags;
  }
}

TEST_P(TBankJobs, ReadsAProgramAsATable) {
  EXPECT_EQ(FEngine.Rows("select _ID, BASE, RATE from @RATES('GBP') where RATE > 1.2 order by RATE desc"),
            (TRows{{"USD", "GBP", "1.5625"}, {"EUR", "GBP", "1.25"}}));
  EXPECT_EQ(FEngine.Rows("select count(*) from @RATES('EUR')"), TRows{{"4"}});
  EXPECT_THAT(Failure("select * from @RATES('XXX')"), HasSubstr("ended with code 1. Unknown currency: XXX"));
}

// The cases below do not depend on compression.
using TBankProvider = TBankJobs;
INSTANTIATE_TEST_SUITE_P(Default, TBankProvider, testing::Values("yes"));

TEST_P(TBankProvider, RefusesWhatTheComponentCannotEvaluate) {
  const std::pair<const char*, const char*> cases[] = {
      {"select _ID from F_CUSTOMER where NOPE = 1", "Field \"NOPE\" not found."},
      {"select _ID from F_CUSTOMER where CURR_NO = 3-2", "\"-\" is not supported here"},
      {"select _ID from F_CUSTOMER where CURR_NO = 3 -2", "\"-\" is not supported here"},
      {"select _ID from F_CUSTOMER where CURR_NO + 1 = 2", "\"+\" is not supported here"},
      {"select _ID from F_CUSTOMER where upper(STREET) = 'X'", "\"UPPER\" is not supported here"},
      {"select EVAL(FIELD(STREET,' ',1)) from F_CUSTOMER", "\"FIELD\" is not supported here"},
      {"select EVAL(SECTOR / (CURR_NO - 3)) from F_CUSTOMER where _ID < 100005",
       "Record \"100004\": division by zero."},
      {"select EVAL(STREET * 2) from F_CUSTOMER", "is not a number."},
      {"select @NOPE(_ID) from F_CUSTOMER", "Program \"NOPE\" not found"},
      {"select _ID from F_NOPE", "Table \"F_NOPE\" not found"},
  };
  for (const auto& [sql, message] : cases) EXPECT_THAT(Failure(sql), HasSubstr(message)) << sql;
}

TEST_P(TBankProvider, AnswersCatalogueQuestions) {
  const auto provider = FEngine.Engine().ProviderList().Get("BANK");
  EXPECT_EQ(provider->GetDBProductName(), "Harbour Bank");
  EXPECT_EQ(provider->GetCompanyList(),
            R"([{"Mnm":"BNK","Name":"Harbour Bank"},{"Mnm":"EU1","Name":"Harbour Bank Europe"}])");
  EXPECT_THAT(provider->GetTableList("", ""),
              HasSubstr(R"({"Name":"F_SECTOR","Desc":"Sectors of the economy"})"));
  EXPECT_EQ(provider->GetRecord("FBNK.SECTOR", "2002")->GetField(0).FText, "Cafés & restaurants");
  EXPECT_EQ(provider->GetRecord("FBNK.SECTOR", "1"), nullptr);
}

TEST_P(TBankProvider, KeepsTwoServersWithTheSameJobNumbersApart) {
  const auto run = [this](const char* table) {
    TBankEngine engine(FBank.Host());
    for (int round = 0; round < 8; ++round) {
      EXPECT_EQ(engine.Rows(fmt::format("select _ID from {}", table), "spu=4"), Ids(All(table)));
    }
  };
  const std::jthread other(run, "FBNK.ACCOUNT");
  run("FBNK.CUSTOMER");
}

TEST_P(TBankProvider, StartsAComponentThatIsDown) {
  FBank.Component().Stop();
  EXPECT_EQ(Failure("select _ID from F_SECTOR"),
            "EJavaClientNotRunning: Could not connect to Dravik java client. Make sure you started "
            "\"dravik_startup.sh\" command on T24 host.");
  FEngine.Clients().Manage(FBank.Component());
  EXPECT_EQ(FEngine.Rows("select _ID from F_SECTOR"), Ids(All("FBNK.SECTOR")));
}

// The connection ends without a word, as for a stranger, but this is no refusal, and the job must say so.
TEST_P(TBankProvider, SaysThatAComponentKilledDuringAJobHasEnded) {
  const std::filesystem::path started = FBank.Folder() / "started";
  std::filesystem::permissions(
      FBank.Folder().Write("programs/RATES",
                           fmt::format("#!/bin/sh\necho $$ > '{}'\nexec sleep 60\n", started.string())),
      std::filesystem::perms::owner_all);
  const auto job = FEngine.StartJob("select * from @RATES('EUR')");
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(started) && !ReadFile(started).empty(); }));
  kill(FBank.Component().ProcessId(), SIGKILL);
  const TQueryResult result = FEngine.Finish(*job);
  EXPECT_EQ(result.FStatus, jsCanceled);
  EXPECT_EQ(result.FReason,
            fmt::format("EComponentGone: coreclient.jar on {} closed the connection or died during "
                        "the request.",
                        FBank.Host()));
  kill(std::stoi(ReadFile(started)), SIGKILL);
}

// Started again behind the server's back, the component has a key that this server does not know.
TEST_P(TBankProvider, SaysThatAComponentWhichServesAnotherRefusesIt) {
  TRunningBank bank({}, {.FSettings = {"allow="}});
  TBankEngine engine(bank.Host());
  engine.Clients().Manage(bank.Component());
  EXPECT_EQ(engine.Rows("select _ID from F_SECTOR"), Ids(All("FBNK.SECTOR")));
  bank.Component().Stop();
  bank.Component().Start();
  EXPECT_THAT(
      ErrorOf([&] { engine.Rows("select _ID from F_SECTOR"); }),
      HasSubstr(fmt::format("EComponentRefused: coreclient.jar on {} refused this server", bank.Host())));
}

TEST_P(TBankProvider, UpdatesAndRestartsADifferingArchive) {
  // The same classes with a comment behind them, whose length the archive's last two bytes give.
  std::string newer = ReadFile(BuiltJar());
  newer[newer.size() - 2] = 2;
  newer += "v2";
  FEngine.Folder().Write("coreclient.jar", newer);

  // The old code runs on although its file has been replaced, so the check must not pass the second time
  // either.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(
        Failure("select _ID from F_SECTOR"),
        fmt::format("EClientRestartFailed: Failed to restart coreclient.jar on {}. Restart it manually.",
                    FBank.Host()));
  }
  EXPECT_TRUE(ReadFile(FBank.Folder() / "coreclient.jar") == newer);

  const TCapturedLog log(llInfo);
  FEngine.Clients().Manage(FBank.Component());
  EXPECT_EQ(FEngine.Rows("select _ID from F_SECTOR"), Ids(All("FBNK.SECTOR")));
  EXPECT_EQ(FEngine.Rows("select count(*) from F_SECTOR"), TRows{{"6"}});
  EXPECT_EQ(FEngine.Clients().StartCount(), 1);
  EXPECT_THAT(log.Text(), HasSubstr("coreclient.jar updated on " + FBank.Host()));

  std::filesystem::remove(FEngine.Folder() / "coreclient.jar");
  EXPECT_THAT(Failure("select _ID from F_SECTOR"), HasSubstr("coreclient.jar\": No such file"));
}

}  // namespace
}  // namespace dravik::test
