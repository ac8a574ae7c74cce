#include <gmock/gmock.h>

#include "samples/record_builder.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"
#include "tests/support/relational/relational_bank.h"

// A report must not depend on where the bank keeps its books.
namespace dravik::test {
namespace {

struct TQuery {
  const char* FSql;
  const char* FItems = "";
  // What says the same on jBASE, which has no arithmetic but in an outer statement.
  const char* FOnJbase = nullptr;
};

constexpr TQuery kQueries[] = {
    {"select * from FBNK_CUSTOMER order by _ID"},
    {"select * from F_ACCOUNT order by _ID", "company=EU1"},
    {"select * from F_SECTOR order by DESCRIPTION", "company=EU1"},
    {"select _ID, CURR_NO from FBNK_CUSTOMER$HIS order by _ID"},
    {"select _ID, CURR_NO from F_CUSTOMER#HIS order by _ID"},
    {"select _ID from FBNK_ACCOUNT order by _ID desc"},
    {"select top 7 _ID, WORKING_BALANCE from F_ACCOUNT order by WORKING_BALANCE desc"},
    {"select _ID, SECTOR from F_CUSTOMER order by SECTOR, _ID desc"},

    {"select _ID, ENTRY_DATE, ENTRY_AMOUNT from F_ACCOUNT order by _ID", "autoexpand=1"},
    {"select _ID, CONTACT_TYPE[ex], CONTACT_DATA[ex2], CONTACT_DATA[vn], NAME_1[2] from F_CUSTOMER order by "
     "_ID"},
    {"select _ID, SEGMENT, RISK_SCORE, ADVISER from F_CUSTOMER order by _ID", "autoexpand=1"},
    {"select * from F_CUSTOMER_ACCOUNT order by _ID"},
    {"select _ID, ACCOUNT_NUMBER[ex] from F_CUSTOMER_ACCOUNT order by _ID"},
    {"select _ID, ACCOUNT_NUMBER[exr] from F_CUSTOMER_ACCOUNT order by _ID"},
    {"select * from F_CUSTOMER_ACCOUNT where _ID = '100002'"},

    {"select * from F_ACCOUNT where _ID = '9100000000000003'"},
    {"select _ID from F_ACCOUNT where WORKING_BALANCE > 90000.5 and not (CURRENCY = 'EUR') order by _ID"},
    {"select _ID from F_ACCOUNT where CURRENCY in ('CHF', 'USD') or OPENING_DATE < '20100101' order by _ID"},
    {"select _ID from F_CUSTOMER where TOWN_COUNTRY = 'Zürich' order by _ID"},
    {"select _ID from F_CUSTOMER where SHORT_NAME like 'O''Brien...' order by _ID"},
    {"select _ID from F_CUSTOMER where SHORT_NAME not like '%Ольга' order by _ID"},
    {"select _ID from F_FILE_CONTROL where _ID like 'CUSTOMER.%' and _ID like '%.%' and _ID like "
     "'%.ACCOUNT'"},
    {"select _ID from F_FILE_CONTROL where _ID like 'CUSTOMER....' and _ID like '....ACCOUNT'"},
    {"select _ID from F_SECTOR where DESCRIPTION = 'Cafés & restaurants'"},
    {"select _ID from F_CUSTOMER where CREDIT_LIMIT = '' order by _ID"},
    {"select _ID from F_CUSTOMER where CREDIT_LIMIT <> '' order by _ID"},
    {"select _ID from F_CUSTOMER where CONTACT_TYPE = 'EMAIL' order by _ID"},
    {"select _ID from F_CUSTOMER where NAME_1 = 'O''Brien Trading' or NAME_1 = 'Müller Trading' order by "
     "_ID"},
    {R"(select _ID from F_CUSTOMER where NAME_1 = 'x" or c1 != "&' or MNEMONIC = 'C100007')"},
    {"select _ID from F_CUSTOMER where SEGMENT = 'RETAIL' and RISK_SCORE >= 30 order by _ID"},
    {"select _ID from F_CUSTOMER where ADVISER = 'Grant' order by _ID"},
    {"select _ID, SEGMENT from F_CUSTOMER where SEGMENT = 'RETAIL' or SEGMENT > 'Q' order by SEGMENT, _ID"},
    {"select _ID from F_CUSTOMER where SECTOR = '1001' or SECTOR < '1000' or SECTOR = 'x' order by _ID"},
    {"select _ID from F_CUSTOMER where RISK_SCORE < '25' or CURR_NO > '1' order by _ID"},

    // These columns have indexes.
    {"select _ID from F_CUSTOMER where NATIONALITY = 'CH' order by _ID"},
    {"select _ID from F_CUSTOMER where NATIONALITY <> '' and SECTOR > 1002 order by _ID"},
    {"select _ID from F_CUSTOMER where BIRTH_DATE between '1980-06-15' and '1994-06-15' order by _ID"},
    {"select _ID from F_CUSTOMER where BIRTH_DATE like '1998-06%' or BIRTH_DATE like '19__-12-3_' order by "
     "_ID"},
    {"select _ID from F_CUSTOMER where BIRTH_DATE >= '19800101' and BIRTH_DATE < '19950101' order by _ID"},
    {"select _ID from F_CUSTOMER where TOWN_COUNTRY > 'Dublin' and TOWN_COUNTRY <= 'Liège' order by _ID"},

    {"select count(*) from F_CUSTOMER_ACCOUNT"},
    {"select count(*), sum(WORKING_BALANCE), avg(WORKING_BALANCE) from F_ACCOUNT where CURRENCY = 'GBP'"},
    {"select count(CREDIT_LIMIT), sum(CURR_NO) from F_CUSTOMER"},
    {"select avg(SECTOR), sum(SECTOR), avg(CURR_NO), avg(RISK_SCORE) from F_CUSTOMER"},
    {"select CURRENCY, count(*) from (select CURRENCY from F_ACCOUNT) a group by CURRENCY order by CURRENCY"},

    // A number as the client writes it, which the record may hold in another form (-757.80).
    {"select _ID from F_ACCOUNT where ENTRY_AMOUNT = -757.8 or ENTRY_AMOUNT in ('828.6', -506, 'x') order by "
     "_ID"},
    {"select _ID from F_CUSTOMER where CURR_NO in ('2', '3') order by _ID"},
    {"select _ID from F_CUSTOMER where CREDIT_LIMIT in ('', 'none', '20000.5') order by _ID"},
    {"select _ID from F_CUSTOMER where RISK_SCORE between '30' and '60' order by _ID"},
    {"select _ID from F_CUSTOMER where RISK_SCORE between 100 and '120' or CURR_NO in (3.0) order by _ID"},
    // jBASE reads a sign and a point on either side as a number too.
    {"select _ID from F_CUSTOMER where CURR_NO in ('+1', '3.') or RISK_SCORE between '+30' and '.4e2' "
     "order by _ID"},
    {"select _ID from F_ACCOUNT where ENTRY_AMOUNT = '+828.60' or ENTRY_AMOUNT in ('-506.', '-.5') order by "
     "_ID"},
    // An empty value of a multi-valued field is written as an empty element.
    {"select _ID from F_CUSTOMER where ADVISER is null order by _ID"},
    {"select _ID from F_CUSTOMER where ADVISER is not null order by _ID"},
    {"select count(ADVISER), count(RISK_SCORE), avg(RISK_SCORE), count(*) from F_CUSTOMER"},
    // A quotient of whole numbers keeps its fraction.
    {"select sum(CURR_NO) / count(*) from F_CUSTOMER", "",
     "select sum(CURR_NO) / count(*) from (select CURR_NO;F from F_CUSTOMER) x"},
    // Texts keep their characters, and compare and sort by them.
    {"select _ID, SHORT_NAME from F_CUSTOMER order by SHORT_NAME desc, _ID"},
    {"select _ID from F_CUSTOMER where SHORT_NAME > 'Smith' order by _ID"},
    {"select _ID from F_CUSTOMER where SHORT_NAME = 'SMITH, DAVID' or SHORT_NAME like 'smith%' or _ID = "
     "'100002'"},
};

// A customer whose first local value has sub-values, which T24 writes with "s" alone in XML.
const samples::TRecord kSubValuedCustomer = samples::MakeRecord(
    "100999", {"C100999", "Sub, Valued", "Sub Valued", "1 High Street", "London", "1001", "GB", "19800101",
               "PHONE", "+44 20 7946 0999", "",
               samples::JoinValues({samples::JoinSubValues({"RETAIL", "PRIVATE"}), "7", "Grant"}), "1",
               "2401010000", "GB0010001"});

// A customer whose risk score and adviser are empty values, which XML holds as empty elements.
const samples::TRecord kCustomerWithEmptyValues =
    samples::MakeRecord("100998", {"C100998", "Empty, Values", "Empty Values", "2 High Street", "London",
                                   "1001", "GB", "19800101", "PHONE", "+44 20 7946 0998", "",
                                   samples::JoinValues({"RETAIL", "", ""}), "2", "2401010000", "GB0010001"});

// With each catalogue, each record type that it can name.
const TSchemaOptions kLayouts[] = {
    {.FCatalogue = TCatalogue::cStubFilesAndVoc, .FRecType = "XML", .FConcatType = "XML"},
    {.FCatalogue = TCatalogue::cStubFilesAndVoc, .FRecType = "XML", .FConcatType = "BLOB"},
    {.FCatalogue = TCatalogue::cStubFiles, .FRecType = "XMLTYPE", .FConcatType = "BLOB"},
    {.FCatalogue = TCatalogue::cTafj, .FRecType = "X", .FConcatType = "X"},
    {.FCatalogue = TCatalogue::cTafj, .FRecType = "X", .FConcatType = "B"},
    {.FCatalogue = TCatalogue::cTafj, .FRecType = "X", .FConcatType = "C"},
};

// Each back end computes an average in its own way: jBASE gives ten places, a database as many as a double
// holds.
TQueryResult WithRoundedFloats(TQueryResult aResult) {
  for (auto& row : aResult.FRows) {
    for (std::size_t column = 0; column < row.size() && column < aResult.FTypes.size(); ++column) {
      char* end = nullptr;
      const double number = std::strtod(row[column].c_str(), &end);
      if (aResult.FTypes[column] == "float" && !row[column].empty() && *end == '\0')
        row[column] = fmt::format("{:.10g}", number);
    }
  }
  return aResult;
}

struct TBackEnd {
  const char* FName;
  TDialect FDialect;
  bool FCompression = false;
};

class BackEndTest : public testing::TestWithParam<TBackEnd> {};

INSTANTIATE_TEST_SUITE_P(, BackEndTest,
                         testing::Values(TBackEnd{"Oracle", TDialect::dOracle},
                                         TBackEnd{"OracleStoredProcedures", TDialect::dOracle, true},
                                         TBackEnd{"SqlServer", TDialect::dSqlServer}),
                         [](const auto& test) { return test.param.FName; });

TEST_P(BackEndTest, GivesTheSameRowsAsJbase) {
  TRunningBank host;
  for (const samples::TRecord& customer : {kSubValuedCustomer, kCustomerWithEmptyValues}) {
    std::string lines = customer.FContent + '\n';
    std::ranges::replace(lines, samples::kFieldMark, '\n');
    host.Folder().Write("data/FBNK.CUSTOMER/" + customer.FId, lines);
  }
  TBankEngine jbase(host.Host());
  std::vector<TQueryResult> expected;
  for (const TQuery& query : kQueries) {
    expected.push_back(
        WithRoundedFloats(jbase.Run(query.FOnJbase ? query.FOnJbase : query.FSql, query.FItems)));
    ASSERT_THAT(expected.back().FRows, testing::Not(testing::IsEmpty()))
        << query.FSql << ": " << expected.back().FReason;
  }
  const auto jbaseProvider = jbase.Engine().ProviderList().Get(TRunningBank::kAlias);

  for (TSchemaOptions layout : kLayouts) {
    SCOPED_TRACE(layout.FRecType + " and " + layout.FConcatType);
    layout.FDialect = GetParam().FDialect;
    TRelationalBank bank({.FSchema = layout, .FCompression = GetParam().FCompression});
    bank.Database().AddRecord("FBNK_CUSTOMER", kSubValuedCustomer);
    bank.Database().AddRecord("FBNK_CUSTOMER", kCustomerWithEmptyValues);
    EXPECT_EQ(bank.Provider()->GetCompanyList(), jbaseProvider->GetCompanyList());
    EXPECT_EQ(bank.Provider()->GetTableList("", ""), jbaseProvider->GetTableList("", ""));
    for (auto wanted = expected.begin(); const TQuery& query : kQueries) {
      const TQueryResult result = WithRoundedFloats(bank.Engine().Run(query.FSql, query.FItems));
      EXPECT_EQ(std::tie(result.FReason, result.FColumns, result.FTypes, result.FRows),
                std::tie(wanted->FReason, wanted->FColumns, wanted->FTypes, wanted->FRows))
          << query.FSql;
      ++wanted;
    }
  }
}

}  // namespace
}  // namespace dravik::test
