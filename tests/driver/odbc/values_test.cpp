#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/unicode.h"
#include "tests/driver/odbc/driver_test.h"

namespace dravik::test {
namespace {

using driver::FromOdbcText;
using testing::ElementsAre;

class Values : public TDriverTest {
 protected:
  void SetUp() override { Connect(); }

  // The first column of the current row as "outcome value"; a value that is not written shows as 7.
  template <typename TValue>
  std::string Get(SQLSMALLINT aCType) const {
    TValue value = 7;
    const std::string outcome = Outcome(SQLGetData(FStatement, 1, aCType, &value, 0, nullptr));
    return fmt::format("{} {}", outcome, value);
  }

  std::string GetAs(SQLSMALLINT aCType) const {
    switch (aCType) {
      case SQL_C_SBIGINT:
        return Get<std::int64_t>(aCType);
      case SQL_C_UBIGINT:
        return Get<std::uint64_t>(aCType);
      case SQL_C_SLONG:
        return Get<std::int32_t>(aCType);
      case SQL_C_SSHORT:
        return Get<std::int16_t>(aCType);
      case SQL_C_DOUBLE:
        return Get<double>(aCType);
      case SQL_C_FLOAT:
        return Get<float>(aCType);
      default:
        return Get<std::uint8_t>(aCType);
    }
  }

  SQLLEN NumberAttribute(SQLUSMALLINT aColumn, SQLUSMALLINT aField) const {
    SQLLEN number = -99;
    SQLColAttributeW(FStatement, aColumn, aField, nullptr, 0, nullptr, &number);
    return number;
  }
};

TEST_F(Values, EveryIntegerIsABigint) {
  Query("EDGES integer, LATE integer, LOW integer, EMPTY integer, \"SUM(A.B)\" character(35)",
        "(2147483647, 2147483648, 0, null, 'x'), (-2147483648, 1, -2147483649, null, 'y')");
  EXPECT_THAT(Columns(),
              ElementsAre("EDGES -5 19", "LATE -5 19", "LOW -5 19", "EMPTY -5 19", "SUM(A.B) -9 35"));
  EXPECT_EQ(NumberAttribute(2, SQL_DESC_CONCISE_TYPE), SQL_BIGINT);
  EXPECT_EQ(NumberAttribute(2, SQL_DESC_DISPLAY_SIZE), 20);
  EXPECT_EQ(NumberAttribute(5, SQL_DESC_DISPLAY_SIZE), 4 * 35);
  EXPECT_EQ(NumberAttribute(1, SQL_DESC_COUNT), 5);

  SQLFetch(FStatement);
  std::int64_t value = 0;
  EXPECT_EQ(SQLGetData(FStatement, 2, SQL_C_DEFAULT, &value, sizeof value, nullptr), SQL_SUCCESS);
  EXPECT_EQ(value, 2147483648);
}

// An application that binds as the prepared statement was described reads every row.
TEST_F(Values, ThePreparedDescriptionHoldsForTheRows) {
  FServer.Play({.FFiles = {ResultFile("N integer", "(1000123456789012), (-1000123456789013)")},
                .FDescriptionFile = ResultFile("N integer")});
  SQLPrepareW(FStatement, TWide("select n"), SQL_NTS);
  EXPECT_THAT(Columns(), ElementsAre("N -5 19"));
  SQLExecute(FStatement);

  std::array<std::int64_t, 2> valueAndNeighbour{7, 7};
  SQLBindCol(FStatement, 1, SQL_C_DEFAULT, valueAndNeighbour.data(), 0, nullptr);
  EXPECT_EQ(Outcome(SQLFetch(FStatement)), "ok");
  EXPECT_THAT(valueAndNeighbour, ElementsAre(1000123456789012, 7));
  EXPECT_EQ(Outcome(SQLFetch(FStatement)), "ok");
  EXPECT_THAT(valueAndNeighbour, ElementsAre(-1000123456789013, 7));
}

TEST_F(Values, AColumnMayHaveAnyName) {
  Query(R"("a""b" integer, "it's ?; {d}" integer, "--" integer, "/*" integer, "order" integer)",
        "(1, 2, 3, 4, 5)");
  EXPECT_THAT(Columns(),
              ElementsAre("a\"b -5 19", "it's ?; {d} -5 19", "-- -5 19", "/* -5 19", "order -5 19"));
  EXPECT_THAT(Rows(), ElementsAre("1|2|3|4|5"));
}

TEST_F(Values, TheOrderingColumnsCannotBeReached) {
  SQLINTEGER bound = -1;
  EXPECT_EQ(SQLBindCol(FStatement, 2, SQL_C_SLONG, &bound, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(SQLBindCol(FStatement, 5000, SQL_C_SLONG, &bound, 0, nullptr), SQL_SUCCESS);
  Query("N integer", "(5)");
  EXPECT_EQ(NextRow(), "5");
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 2, SQL_C_SLONG, &bound, 0, nullptr)), "07009");
  EXPECT_EQ(bound, -1);
  EXPECT_EQ(Outcome(SQLDescribeColW(FStatement, 2, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr)),
            "07009");
  EXPECT_EQ(NumberAttribute(2, SQL_DESC_TYPE), -99);
}

TEST_F(Values, ANumberArrivesUnchangedOrNotAtAll) {
  struct TCase {
    const char* FType;
    const char* FValue;
    SQLSMALLINT FCType;
    const char* FExpected;
  };
  const TCase cases[] = {
      {"integer", "1000123456789012", SQL_C_SBIGINT, "ok 1000123456789012"},
      {"integer", "-9223372036854775808", SQL_C_SBIGINT, "ok -9223372036854775808"},
      {"integer", "1000123456789012", SQL_C_SLONG, "22003 7"},
      {"integer", "1000123456789012", SQL_C_DOUBLE, "ok 1000123456789012"},
      {"integer", "9900123456789013", SQL_C_DOUBLE, "22003 7"},
      {"integer", "16777217", SQL_C_FLOAT, "22003 7"},
      {"integer", "-32768", SQL_C_SSHORT, "ok -32768"},
      {"integer", "32768", SQL_C_SSHORT, "22003 7"},
      {"integer", "-1", SQL_C_UBIGINT, "22003 7"},
      {"integer", "2", SQL_C_BIT, "22003 7"},
      {"integer", "null", SQL_C_SLONG, "22002 7"},
      {"float", "-12.75", SQL_C_DOUBLE, "ok -12.75"},
      {"float", "-12.75", SQL_C_SLONG, "01S07 -12"},
      {"float", "12", SQL_C_SLONG, "ok 12"},
      {"float", "1e15", SQL_C_SBIGINT, "ok 1000000000000000"},
      {"float", "1e19", SQL_C_SBIGINT, "22003 7"},
      {"float", "1e300", SQL_C_FLOAT, "22003 7"},
      {"text", "' +42 '", SQL_C_UTINYINT, "ok 42"},
      {"text", "' 9900123456789013 '", SQL_C_SBIGINT, "ok 9900123456789013"},
      {"text", "'9900123456789013.00'", SQL_C_SBIGINT, "ok 9900123456789013"},
      {"text", "'18446744073709551615'", SQL_C_UBIGINT, "ok 18446744073709551615"},
      {"text", "'-9223372036854775809'", SQL_C_SBIGINT, "22003 7"},
      {"text", "'12a'", SQL_C_SLONG, "22018 7"},
      {"text", "''", SQL_C_DOUBLE, "22018 7"},
  };
  for (const TCase& item : cases) {
    Query(fmt::format("V {}", item.FType), fmt::format("({})", item.FValue));
    SQLFetch(FStatement);
    EXPECT_EQ(GetAs(item.FCType), item.FExpected) << item.FValue << " as " << item.FCType;
  }
}

TEST_F(Values, ANumberAsTextMayLoseOnlyDecimals) {
  Query("N integer, F float", "(123456, 123.456)");
  SQLFetch(FStatement);
  std::array<char, 6> text{};
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 1, SQL_C_CHAR, text.data(), text.size(), nullptr)), "22003");
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 2, SQL_C_CHAR, text.data(), text.size(), nullptr)), "01004");
  EXPECT_STREQ(text.data(), "123.4");
}

TEST_F(Values, TextComesInPiecesOfAnySize) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "aü€😀\U0010FFFD";
  const std::u16string wide = UTF8ToUnicode(text);
  const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  Query("T text, EMPTY text", "('" + text + "', '')");
  SQLFetch(FStatement);

  for (const SQLLEN size : {4, 7, 64, 5000}) {
    for (const auto& [type, terminator, expected] :
         {std::tuple{SQL_C_CHAR, 1, text}, {SQL_C_WCHAR, 2, wideBytes}, {SQL_C_BINARY, 0, text}}) {
      const SQLLEN room = type == SQL_C_WCHAR ? (size - 2) / 2 * 2 : size - terminator;
      std::vector<char> buffer(size);
      std::string received;
      SQLLEN left = 0;
      for (std::string outcome; outcome != "ok";) {
        outcome = Outcome(SQLGetData(FStatement, 1, type, buffer.data(), size, &left));
        ASSERT_EQ(left, std::ssize(expected) - std::ssize(received));
        ASSERT_EQ(outcome, left > room ? "01004" : "ok");
        received.append(buffer.data(), std::min(left, room));
      }
      EXPECT_EQ(received, expected);
      EXPECT_EQ(SQLGetData(FStatement, 1, type, buffer.data(), size, &left), SQL_NO_DATA);
      EXPECT_EQ(SQLGetData(FStatement, 2, type, buffer.data(), size, &left), SQL_SUCCESS);
      EXPECT_EQ(left, 0);
    }
  }
}

TEST_F(Values, ABoundTextThatIsCutCanStillBeReadWhole) {
  std::array<char, 4> cut{};
  SQLLEN length = 0;
  SQLBindCol(FStatement, 1, SQL_C_CHAR, cut.data(), cut.size(), &length);
  Query("T character(20)", "('abcdefgh'), (null), ('xyz')");
  EXPECT_EQ(Outcome(SQLFetch(FStatement)), "01004");
  EXPECT_STREQ(cut.data(), "abc");
  EXPECT_EQ(length, 8);
  std::array<char, 20> whole{};
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 1, SQL_C_CHAR, whole.data(), whole.size(), nullptr)), "ok");
  EXPECT_STREQ(whole.data(), "abcdefgh");
  EXPECT_EQ(NextRow(), "NULL");
  EXPECT_EQ(length, SQL_NULL_DATA);
  EXPECT_EQ(NextRow(), "xyz");
}

TEST_F(Values, DatesAndTimesArriveAsStructures) {
  Query("D date, T datetime, MIDNIGHT datetime, NONE date, WORD text",
        "('1899-12-31', '2013-12-31T12:05:07', '2013-12-31', null, 'soon')");
  SQLFetch(FStatement);
  const auto timestamp = [&](SQLUSMALLINT column) {
    SQL_TIMESTAMP_STRUCT v{};
    SQLLEN length = 0;
    const std::string outcome =
        Outcome(SQLGetData(FStatement, column, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &length));
    if (outcome != "ok" || length == SQL_NULL_DATA) return outcome + " null";
    return fmt::format("{}-{}-{} {}:{}:{}", v.year, v.month, v.day, v.hour, v.minute, v.second);
  };
  EXPECT_EQ(timestamp(1), "1899-12-31 0:0:0");
  EXPECT_EQ(timestamp(2), "2013-12-31 12:5:7");
  EXPECT_EQ(timestamp(3), "2013-12-31 0:0:0");
  EXPECT_EQ(timestamp(4), "ok null");
  EXPECT_EQ(timestamp(5), "22018 null");
}

// However the file writes them, dates and times arrive as text in the standard's form, bound or not, narrow
// or wide; a value that is no date stays as it is.
TEST_F(Values, DatesAndTimesAsTextHaveTheStandardsForm) {
  Query("D date, T datetime, MIDNIGHT datetime, P datetime, ODD date",
        "('1899-12-31', '2013-12-31T12:05:07', '2013-12-31', '2013-12-31T12:05:07.250', 'soon')");
  const TTexts expected = {"1899-12-31", "2013-12-31 12:05:07", "2013-12-31 00:00:00",
                           "2013-12-31 12:05:07.25", "soon"};
  std::array<char, 40> narrow{};
  std::array<SQLWCHAR, 40> wide{};
  SQLBindCol(FStatement, 2, SQL_C_CHAR, narrow.data(), narrow.size(), nullptr);
  SQLBindCol(FStatement, 4, SQL_C_WCHAR, wide.data(), sizeof wide, nullptr);
  ASSERT_EQ(SQLFetch(FStatement), SQL_SUCCESS);
  EXPECT_EQ(narrow.data(), expected[1]);
  EXPECT_EQ(FromOdbcText(wide.data()), expected[3]);
  TTexts seenNarrow;
  TTexts seenWide;
  for (SQLUSMALLINT column = 1; column <= expected.size(); ++column) {
    SQLLEN length = 0;
    SQLGetData(FStatement, column, SQL_C_CHAR, narrow.data(), narrow.size(), &length);
    seenNarrow.emplace_back(narrow.data(), length);
    SQLGetData(FStatement, column, SQL_C_WCHAR, wide.data(), sizeof wide, nullptr);
    seenWide.push_back(FromOdbcText(wide.data()));
  }
  EXPECT_EQ(seenNarrow, expected);
  EXPECT_EQ(seenWide, expected);

  // A short buffer takes the same text in pieces, and is told its whole length.
  std::array<char, 11> piece{};
  SQLLEN length = 0;
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 3, SQL_C_CHAR, piece.data(), piece.size(), &length)), "01004");
  EXPECT_STREQ(piece.data(), "2013-12-31");
  EXPECT_EQ(length, 19);
  EXPECT_EQ(Outcome(SQLGetData(FStatement, 3, SQL_C_CHAR, piece.data(), piece.size(), &length)), "ok");
  EXPECT_STREQ(piece.data(), " 00:00:00");
}

// Every column type against every C type: a value arrives as it is, or with the warning that a part was
// dropped, or not at all.
TEST_F(Values, AValueWithoutASoundConversionIsAnError) {
  Query(
      "I integer, B integer, F float, N text, W character(9), D date, T datetime, M datetime, P datetime, S "
      "text, H text, Z date",
      "(100024, 1000123456789012, 43705.7, '42', 'soon', '2013-12-31', '2013-12-31T12:05:07', '2013-12-31', "
      "'2013-12-31T12:05:07.250', ' 2013-12-31 12:05:07.5', '12:05:07', null)");
  SQLFetch(FStatement);
  const auto cell = [&](SQLUSMALLINT aColumn, SQLSMALLINT aCType) -> std::string {
    SQL_TIMESTAMP_STRUCT v{};
    std::array<char, 32> any{};
    SQLLEN length = 0;
    const bool isDateTime =
        aCType == SQL_C_TYPE_DATE || aCType == SQL_C_TYPE_TIME || aCType == SQL_C_TYPE_TIMESTAMP;
    SQLPOINTER target = isDateTime ? static_cast<SQLPOINTER>(&v) : any.data();
    const std::string outcome = Outcome(SQLGetData(FStatement, aColumn, aCType, target, sizeof any, &length));
    if (outcome != "ok" && outcome != "01S07") return outcome;
    if (length == SQL_NULL_DATA) return "null";
    std::string value;
    switch (aCType) {
      case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT date{};
        std::memcpy(&date, &v, sizeof date);
        value = fmt::format("{}-{}-{}", date.year, date.month, date.day);
        break;
      }
      case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT time{};
        std::memcpy(&time, &v, sizeof time);
        value = fmt::format("{}:{}:{}", time.hour, time.minute, time.second);
        break;
      }
      case SQL_C_TYPE_TIMESTAMP:
        value = fmt::format("{}-{}-{} {}:{}:{}.{}", v.year, v.month, v.day, v.hour, v.minute, v.second,
                            v.fraction);
        break;
      case SQL_C_SLONG: {
        SQLINTEGER number = 0;
        std::memcpy(&number, any.data(), sizeof number);
        value = std::to_string(number);
        break;
      }
      case SQL_C_DOUBLE: {
        double number = 0;
        std::memcpy(&number, any.data(), sizeof number);
        value = fmt::format("{}", number);
        break;
      }
      case SQL_C_BIT:
        value = std::to_string(any[0]);
        break;
      default:
        value = any.data();
    }
    return outcome + " " + value;
  };
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string today = fmt::format("{}-{}-{}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

  const SQLSMALLINT types[] = {SQL_C_TYPE_DATE, SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, SQL_C_SLONG,
                               SQL_C_DOUBLE,    SQL_C_BIT,       SQL_C_NUMERIC,        SQL_C_CHAR};
  const std::vector<TTexts> expected = {
      {"07006", "07006", "07006", "ok 100024", "ok 100024", "22003", "07006", "ok 100024"},
      {"07006", "07006", "07006", "22003", "ok 1000123456789012", "22003", "07006", "ok 1000123456789012"},
      {"07006", "07006", "07006", "01S07 43705", "ok 43705.7", "22003", "07006", "ok 43705.7"},
      {"22018", "22018", "22018", "ok 42", "ok 42", "22003", "07006", "ok 42"},
      {"22018", "22018", "22018", "22018", "22018", "22018", "07006", "ok soon"},
      {"ok 2013-12-31", "07006", "ok 2013-12-31 0:0:0.0", "07006", "07006", "07006", "07006",
       "ok 2013-12-31"},
      {"01S07 2013-12-31", "ok 12:5:7", "ok 2013-12-31 12:5:7.0", "07006", "07006", "07006", "07006",
       "ok 2013-12-31 12:05:07"},
      {"ok 2013-12-31", "ok 0:0:0", "ok 2013-12-31 0:0:0.0", "07006", "07006", "07006", "07006",
       "ok 2013-12-31 00:00:00"},
      {"01S07 2013-12-31", "01S07 12:5:7", "ok 2013-12-31 12:5:7.250000000", "07006", "07006", "07006",
       "07006", "ok 2013-12-31 12:05:07.25"},
      {"01S07 2013-12-31", "01S07 12:5:7", "ok 2013-12-31 12:5:7.500000000", "22018", "22018", "22018",
       "07006", "ok  2013-12-31 12:05:07.5"},
      {"22018", "ok 12:5:7", fmt::format("ok {} 12:5:7.0", today), "22018", "22018", "22018", "07006",
       "ok 12:05:07"},
      {"null", "null", "null", "null", "null", "null", "null", "null"},
  };
  for (std::size_t column = 0; column < expected.size(); ++column) {
    TTexts seen;
    for (const SQLSMALLINT type : types) seen.push_back(cell(static_cast<SQLUSMALLINT>(column + 1), type));
    EXPECT_EQ(seen, expected[column]) << "column " << column + 1;
  }

  SQL_TIME_STRUCT bound{};
  SQLBindCol(FStatement, 1, SQL_C_TYPE_TIME, &bound, sizeof bound, nullptr);
  Query("I integer", "(100024)");
  EXPECT_EQ(Outcome(SQLFetch(FStatement)), "07006");
  EXPECT_EQ(bound.hour, 0);
}

TEST_F(Values, ANameIsMeasuredInTheUnitOfEachCall) {
  Query("\"ÄÖ😀Z\" integer", "");
  std::array<SQLWCHAR, 10> name{};
  SQLSMALLINT length = 0;
  EXPECT_EQ(
      Outcome(SQLDescribeColW(FStatement, 1, name.data(), 4, &length, nullptr, nullptr, nullptr, nullptr)),
      "01004");
  EXPECT_EQ(FromOdbcText(name.data()), "ÄÖ");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(Outcome(SQLColAttributeW(FStatement, 1, SQL_DESC_LABEL, name.data(), 12, &length, nullptr)),
            "ok");
  EXPECT_EQ(FromOdbcText(name.data()), "ÄÖ😀Z");
  EXPECT_EQ(length, 10);
  EXPECT_EQ(Outcome(SQLColAttributeW(FStatement, 1, SQL_DESC_TYPE_NAME, name.data(), 8, &length, nullptr)),
            "01004");
  EXPECT_EQ(FromOdbcText(name.data()), "BIG");
  EXPECT_EQ(length, 12);
}

class Rowsets : public Values {
 protected:
  void SetUp() override {
    Connect();
    SQLSetStmtAttrW(FStatement, SQL_ATTR_ROW_ARRAY_SIZE, Attribute(FNumbers.size()), 0);
    SQLSetStmtAttrW(FStatement, SQL_ATTR_ROWS_FETCHED_PTR, &FFetched, 0);
    SQLBindCol(FStatement, 1, SQL_C_SLONG, FNumbers.data(), 0, nullptr);
  }

  // "outcome" and the numbers of the rowset.
  std::string Fetch(SQLSMALLINT aOrientation = SQL_FETCH_NEXT, SQLLEN aOffset = 0) {
    FNumbers = {};
    FFetched = 0;
    std::string text = Outcome(SQLFetchScroll(FStatement, aOrientation, aOffset));
    for (SQLULEN i = 0; i < FFetched; ++i) text += " " + std::to_string(FNumbers.at(i));
    return text;
  }

  std::array<SQLINTEGER, 3> FNumbers{};
  SQLULEN FFetched = 0;
};

TEST_F(Rowsets, SurviveExecutionsAndSpanFiles) {
  Query("N integer", "(1), (2), (3), (4)");
  EXPECT_EQ(Fetch(), "ok 1 2 3");
  EXPECT_EQ(Outcome(SQLSetPos(FStatement, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE)), "HY109");
  EXPECT_EQ(Get<SQLINTEGER>(SQL_C_SLONG), "HY109 7");
  EXPECT_EQ(Fetch(SQL_FETCH_FIRST), "HY106");
  EXPECT_EQ(Fetch(), "ok 4");
  EXPECT_EQ(Fetch(), "end");

  FServer.Play({.FFiles = {ResultFile("N integer", "(5), (6)"), ResultFile("N integer", "(7), (8)")}});
  Execute("select more");
  for (const char* rowset : {"ok 5 6 7", "ok 8", "end"}) EXPECT_EQ(Fetch(), rowset);
}

TEST_F(Rowsets, ARowThatFailsIsNeverPassedOffAsGood) {
  const char* rows = "(1), (1000123456789012)";
  Query("N integer", rows);
  EXPECT_EQ(Fetch(), "22003 1 0");

  std::array<SQLUSMALLINT, 3> status{};
  SQLSetStmtAttrW(FStatement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
  Query("N integer", rows);
  EXPECT_EQ(SQLFetch(FStatement), SQL_SUCCESS_WITH_INFO);
  EXPECT_THAT(status, ElementsAre(SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_NOROW));
}

TEST_F(Rowsets, BindByRowWithAnOffset) {
  struct TRow {
    std::int64_t FNumber;
    std::array<char, 5> FName;
    SQLLEN FNameLength;
  };
  std::array<TRow, 4> rows{};
  SQLULEN offset = sizeof(TRow);
  SQLSetStmtAttrW(FStatement, SQL_ATTR_ROW_BIND_TYPE, Attribute(sizeof(TRow)), 0);
  SQLSetStmtAttrW(FStatement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0);
  Query("N integer, NAME character(4)", "(1000123456789012, 'ab'), (2, null), (3, 'cdef')");
  ASSERT_EQ(NumberAttribute(1, SQL_DESC_CONCISE_TYPE), SQL_BIGINT);
  SQLBindCol(FStatement, 1, SQL_C_DEFAULT, &rows[0].FNumber, 0, nullptr);
  SQLBindCol(FStatement, 2, SQL_C_CHAR, rows[0].FName.data(), 5, &rows[0].FNameLength);
  ASSERT_EQ(SQLFetch(FStatement), SQL_SUCCESS);
  TTexts seen;
  for (const TRow& row : rows)
    seen.push_back(fmt::format("{} {} {}", row.FNumber, row.FName.data(), row.FNameLength));
  EXPECT_THAT(seen, ElementsAre("0  0", "1000123456789012 ab 2", "2  -1", "3 cdef 4"));
}

TEST_F(Rowsets, ExtendedFetchHasASizeOfItsOwn) {
  SQLSetStmtAttrW(FStatement, SQL_ROWSET_SIZE, Attribute(2), 0);
  Query("N integer", "(1), (2), (3)");
  SQLULEN fetched = 0;
  std::array<SQLUSMALLINT, 2> status{};
  EXPECT_EQ(SQLExtendedFetch(FStatement, SQL_FETCH_NEXT, 0, &fetched, status.data()), SQL_SUCCESS);
  EXPECT_EQ(fetched, 2U);
  EXPECT_THAT(FNumbers, ElementsAre(1, 2, 0));
}

TEST_F(Rowsets, AStaticCursorScrolls) {
  ASSERT_EQ(SQLSetStmtAttrW(FStatement, SQL_ATTR_CURSOR_TYPE, Attribute(SQL_CURSOR_STATIC), 0), SQL_SUCCESS);
  Query("N integer", "");
  EXPECT_EQ(Fetch(SQL_FETCH_LAST), "end");
  Query("N integer", "(1), (2), (3), (4), (5), (6), (7)");
  const std::tuple<SQLSMALLINT, SQLLEN, const char*> steps[] = {
      {SQL_FETCH_NEXT, 0, "ok 1 2 3"},      {SQL_FETCH_NEXT, 0, "ok 4 5 6"},
      {SQL_FETCH_NEXT, 0, "ok 7"},          {SQL_FETCH_NEXT, 0, "end"},
      {SQL_FETCH_PRIOR, 0, "ok 5 6 7"},     {SQL_FETCH_PRIOR, 0, "ok 2 3 4"},
      {SQL_FETCH_PRIOR, 0, "ok 1 2 3"},     {SQL_FETCH_PRIOR, 0, "end"},
      {SQL_FETCH_RELATIVE, 2, "ok 2 3 4"},  {SQL_FETCH_ABSOLUTE, -2, "ok 6 7"},
      {SQL_FETCH_RELATIVE, -3, "ok 3 4 5"}, {SQL_FETCH_ABSOLUTE, 8, "end"},
      {SQL_FETCH_ABSOLUTE, -8, "end"},      {SQL_FETCH_FIRST, 0, "ok 1 2 3"},
      {SQL_FETCH_LAST, 0, "ok 5 6 7"}};
  for (const auto& [orientation, offset, expected] : steps)
    EXPECT_EQ(Fetch(orientation, offset), expected) << orientation << " " << offset;

  EXPECT_EQ(Get<SQLINTEGER>(SQL_C_SLONG), "ok 5");
  EXPECT_EQ(SQLSetPos(FStatement, 2, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
  EXPECT_EQ(Get<SQLINTEGER>(SQL_C_SLONG), "ok 6");
  EXPECT_EQ(Outcome(SQLSetPos(FStatement, 2, SQL_DELETE, SQL_LOCK_NO_CHANGE)), "HYC00");
}

}  // namespace
}  // namespace dravik::test
