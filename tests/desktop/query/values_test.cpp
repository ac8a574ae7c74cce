#include <gmock/gmock.h>

#include "desktop/query/data/connection_items.h"
#include "desktop/query/data/result_view.h"
#include "desktop/query/details/cell_details.h"
#include "desktop/query/details/rtf_reader.h"
#include "desktop/query/page/excel_export.h"
#include "desktop/query/page/workbook_opener.h"
#include "platform/ascii.h"
#include "tests/desktop/query/results.h"
#include "tests/support/desktop/opener.h"
#include "tests/support/desktop/widgets.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

using enum TDataType;
using testing::HasSubstr;
using namespace std::literals;

std::string Outline(const TConnectionItems& aItems) {
  std::string text;
  for (const TConnectionItem& item : aItems) {
    text += "<" + item.FKey + ":" + (item.IsNested() ? Outline(item.FChildren) : item.FValue) + ">";
  }
  return text;
}

TEST(ConnectionStrings, SurviveParsingAndBuilding) {
  const struct {
    std::string FText, FRows, FForOdbc;
  } cases[] = {
      {"Provider=MSDASQL.1;Data Source=srv", "<Provider:MSDASQL.1><Data Source:srv>", "DSN=srv;"},
      {R"(A="a;b";B=)", "<A:a;b><B:>", "A={a;b};B=;"},
      {R"(Extended Properties="DSN=x;UID=y";Password=p)", "<Extended Properties:<DSN:x><UID:y>><Password:p>",
       "DSN=x;UID=y;PWD=p;"},
      {R"(A="say ""hi""")", R"(<A:say "hi">)", R"(A=say "hi";)"},
      {R"(Driver={A;B=C};PWD={a}};"b=})", R"(<Driver:{A;B=C}><PWD:{a}};"b=}>)",
       R"(Driver={A;B=C};PWD={a}};"b=};)"},
      {"PWD=a=b==;DBQ=(HOST=h)", "<PWD:a=b==><DBQ:<(HOST:h)>>", "PWD=a=b==;DBQ=(HOST=h);"},
      {R"(Extended Properties="PWD={;}";X="{open")", "<Extended Properties:<PWD:{;}>><X:{open>",
       "PWD={;};X={{open};"},
      {R"(Database="/y=1/o'hara.db";Init="set a;set b=1")", "<Database:/y=1/o'hara.db><Init:set a;set b=1>",
       "Database=/y=1/o'hara.db;Init={set a;set b=1};"},
  };
  for (const auto& [text, rows, forOdbc] : cases) {
    EXPECT_EQ(Outline(ParseConnectionString(text)), rows);
    EXPECT_EQ(BuildConnectionString(ParseConnectionString(text)), text);
    EXPECT_EQ(ToOdbcConnectionString(text), forOdbc);
  }
  EXPECT_EQ(Outline(ParseConnectionString(R"(;PWD=a"b;;X=1;)")), R"(<PWD:a"b><X:1>)");
  EXPECT_THAT(ErrorOf([] { ToOdbcConnectionString("Provider=Other.1"); }),
              HasSubstr("\"Other.1\" is not available"));
}

TEST(ConnectionStrings, MaskPasswordsAndGiveThemBack) {
  const std::string text = R"(Password=one;Extended Properties="DSN=x;pwd={t;wo}")";
  EXPECT_EQ(MaskSecrets(text), R"(Password=********;Extended Properties="DSN=x;pwd=********")");
  EXPECT_EQ(UnmaskSecrets("DSN=y;PWD=********;Password=new", text), "DSN=y;PWD={t;wo};Password=new");

  const std::string braced = "Driver={A=B};pqopt={sslmode=require password=x}";
  EXPECT_EQ(MaskSecrets(braced), "Driver={A=B};pqopt=********");
  EXPECT_EQ(UnmaskSecrets(MaskSecrets(braced), braced), braced);
}

std::string ColumnOf(const TResultView& aView, std::size_t aColumn) {
  std::vector<std::string> values;
  for (std::size_t row = 0; row < aView.RecordCount(); ++row) {
    values.emplace_back(aView.Cell(row, aColumn).value_or("NULL"));
  }
  return Join(values, " ");
}

TEST(ResultSet, KeepsValuesOfEverySize) {
  std::vector<std::string> values;
  for (const std::size_t size : {0, 126, 127, 128, 16383, 3'000'000, 1}) values.emplace_back(size, '\x80');
  TResultSet rows({{"a"}, {"b"}, {"c"}});
  for (const std::string& value : values) rows.AddRow(std::vector<TCell>{value, std::nullopt, "\0z"sv});
  for (std::size_t row = 0; row < values.size(); ++row) {
    EXPECT_TRUE(rows.Cell(row, 0) == values[row]) << row;
    EXPECT_EQ(rows.Cell(row, 1), std::nullopt);
    EXPECT_EQ(rows.Cell(row, 2), "\0z"sv);
  }
}

TEST(ResultView, SortsNumbersByValueToTheLastDigit) {
  TResultView view(MakeResult({{"n", ftBCD}}, {{"9007199254740993"},
                                               {"10"},
                                               {{}},
                                               {"-9007199254740992"},
                                               {"9.5"},
                                               {"9007199254740992"},
                                               {"-9007199254740993"},
                                               {"n/a"}}));
  view.Sort(0, stAscending);
  EXPECT_EQ(ColumnOf(view, 0),
            "NULL -9007199254740993 -9007199254740992 9.5 10 9007199254740992 9007199254740993 n/a");
}

TEST(ResultView, CombinesSortsAndFilters) {
  const std::vector<TResultField> fields = {{"city", ftWideString}, {"id", ftInteger}};
  TResultView view(MakeResult(fields, {{"CAB", "12"}, {"abc", "112"}, {"Zürich", "3"}, {"cab", "120"}}));
  view.Sort(1, stDescending);
  view.Sort(0, stAscending);
  EXPECT_EQ(ColumnOf(view, 1), "112 120 12 3");

  const std::array<std::string, 3> cases[] = {{"", "12", "12"}, {"", "*12", "112 120 12"},
                                              {"ZÜR", "", "3"}, {"ca", "*2", "120 12"},
                                              {"ab", "3", ""},  {"*", "*", "112 120 12 3"}};
  for (const auto& [city, id, shown] : cases) {
    view.Filter(0, city);
    view.Filter(1, id);
    EXPECT_EQ(ColumnOf(view, 1), shown) << city << " and " << id;
  }

  TResultView onServer(MakeResult(fields, {}, {.FCursorLocation = clUseServer}));
  EXPECT_FALSE(onServer.Column(0).FSortable);
  EXPECT_THAT(ErrorOf([&] { onServer.Sort(0, stAscending); }),
              testing::EndsWith("\r\nSetting cursor location to Client may solve the problem."));
}

TEST(CellDetails, FollowTheFormOfTheValue) {
  const struct {
    TDataType FType;
    TCell FValue;
    bool FBinary;
    TDetailsForm FForm;
    QString FInfo, FText;
  } cases[] = {
      {ftWideString, "Zürich", false, dfText, "6 characters", "Zürich"},
      {ftWideString, "Zürich", true, dfBytes, "12 bytes"},
      {ftString, "Zürich", true, dfBytes, "7 bytes"},
      {ftInteger, std::nullopt, false, dfText, "0 characters"},
      {ftMemo, R"({"a": 1})", false, dfJson, "8 characters", R"({"a": 1})"},
      {ftBlob, R"({\rtf1 x})", false, dfRichText, "9 Bytes", R"({\rtf1 x})"},
      {ftBlob, "<\0a\0/\0>\0"sv, false, dfXml, "4 characters", "<a/>"},
      {ftBlob, "\x89PNG", false, dfBytes, "4 bytes"},
      {ftString, "<a><b></a>", false, dfXml, "10 characters", "<a><b></a>"},
  };
  for (const auto& test : cases) {
    const TCellDetails details = DescribeCell({"F", test.FType}, test.FValue, test.FBinary);
    EXPECT_EQ(details.FForm, test.FForm) << test.FValue.value_or("");
    EXPECT_EQ(details.FCaption, "Field [F] " + test.FInfo);
    EXPECT_EQ(details.FText, test.FText);
  }
  EXPECT_EQ(
      IndentXml(
          "<?xml version='1.0'?><row id='1' xml:space='preserve'>\n<c1>A &amp; B</c1><x:c2> </x:c2></row>"),
      "<?xml version='1.0'?>\n<row id=\"1\" xml:space=\"preserve\">\n  <c1>A &amp; B</c1>\n  <x:c2> "
      "</x:c2>\n</row>");
}

TEST(RichText, GivesParagraphsStylesAndColours) {
  const auto outline = [](const QString& document) {
    QString text;
    for (const auto& [piece, style] : ReadRtf(document)) {
      text += QString("[") + (style.FBold ? "b:" : "") + (style.FItalic ? "i:" : "") +
              (style.FColor.isValid() ? style.FColor.name() : "") + piece + "]";
    }
    return text;
  };
  EXPECT_EQ(outline(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue16;}{\*\generator x;})"
                    R"(A {\b b\i c}\par\cf1 \'80\u937?\{\cf0\b1 d\b0 e})"),
            "[A ][b:b][b:i:c][\n][#ff0010€Ω{][b:d][e]");
  EXPECT_EQ(outline(R"({\rtf1 a}}}\cf99 b\bin99999999999\'z)"), "[ab]");
}

TEST(ExcelExport, ChangesNoValue) {
  const TTempFolder folder;
  TResultView view(
      MakeResult({{"Name", ftWideString}, {"Account", ftLargeint}, {"Amount", ftFloat}, {"Day", ftDate}},
                 {{"=1+1", "1000123456789012", "-1234.5", "2024-02-29"},
                  {"hidden", "1", "1", {}},
                  {"007 Zürich", "42", {}, "1899-01-01"}}));
  view.Filter(1, "*2");
  ExportToExcel(view, folder / "book.xlsx");
  EXPECT_EQ(ReadWorkbook(folder / "book.xlsx", R"(
for row in sheet.iter_rows(): print(*(f"{c.data_type}:{c.value}" for c in row))
print(sheet.freeze_panes, sheet.auto_filter.ref, sheet["A2"].font.sz, sheet["C2"].number_format)
for cells in sheet.conditional_formatting:
  rule = cells.rules[0]
  print(cells.sqref, rule.operator, *rule.formula, rule.dxf.font.color.rgb))"),
            "s:Name s:Account s:Amount s:Day\n"
            "s:=1+1 s:1000123456789012 n:-1234.5 d:2024-02-29 00:00:00\n"
            "s:007 Zürich n:42 n:None s:1899-01-01\n"
            "A2 A1:D3 8.0 #,##0.00\n"
            "C2:C1048576 lessThan 0 FFFF0000\n");
}

TEST(ExcelExport, WritesDatesAndTimesWithFractionsAsDateCells) {
  const TTempFolder folder;
  ExportToExcel(TResultView(MakeResult({{"At", ftDateTime}, {"Time", ftTime}},
                                       {{"2024-02-29 13:45:07.123", "13:45:07.5"},
                                        {"2024-02-29T13:45:07.1234567", "23:59:59"},
                                        {"2024-02-29 13:45:07", "24:00:00"},
                                        {"2024-02-29 13:45:07+01", "7:05"}})),
                folder / "book.xlsx");
  EXPECT_EQ(ReadWorkbook(folder / "book.xlsx", R"(
for row in sheet.iter_rows(min_row=2): print(*(f"{c.data_type}:{c.value}|{c.number_format}" for c in row)))"),
            "d:2024-02-29 13:45:07.123000|yyyy-mm-dd hh:mm:ss.000 d:13:45:07.500000|hh:mm:ss.000\n"
            "d:2024-02-29 13:45:07.123000|yyyy-mm-dd hh:mm:ss.000 d:23:59:59|hh:mm:ss\n"
            "d:2024-02-29 13:45:07|yyyy-mm-dd hh:mm:ss s:24:00:00|General\n"
            "s:2024-02-29 13:45:07+01|General s:7:05|General\n");
}

TEST(ExcelExport, RefusesWhatDoesNotFit) {
  const TTempFolder folder;
  const auto errorOf = [&](std::shared_ptr<const TResultSet> rows) {
    return ErrorOf([&] { ExportToExcel(TResultView(std::move(rows)), folder / "book.xlsx"); });
  };
  EXPECT_THAT(errorOf(MakeResult({{"n"}}, std::vector<std::vector<TCell>>(1'048'576, {"1"}))),
              HasSubstr("a worksheet holds 1048575"));
  EXPECT_THAT(errorOf(MakeResult({{"n"}}, {{std::string(40'000, 'x')}})),
              HasSubstr("\"n\" in record 1 is longer"));
}

TEST(WorkbookOpener, SaysWhereTheWorkbookLiesWhenNothingOpenedIt) {
  const TTempFolder folder;
  const auto outcome = [&](TOpenerStandIn::TKind aKind, const std::string& aName = "book.xlsx") {
    const TOpenerStandIn opener(aKind);
    const std::filesystem::path book = folder.Write(aName, "PK");
    TWorkbookOpener workbooks;
    QString message;
    QObject::connect(&workbooks, &TWorkbookOpener::OnFailure, [&](const QString& text) { message = text; });
    workbooks.Open(book);
    EXPECT_TRUE(PumpUntil([&] { return !message.isEmpty() || !opener.Opened().empty(); }));
    Pump();
    return message.isEmpty() ? "opened " + QString::number(opener.Opened().size()) : message;
  };
  const QString book = QString::fromStdString((folder / "book.xlsx").string());
  EXPECT_EQ(outcome(TOpenerStandIn::okOpens), "opened 1");
  EXPECT_EQ(outcome(TOpenerStandIn::okFails),
            "The workbook could not be opened: xdg-open: no method available for opening '" + book +
                "'\n\nIt was saved as " + book);
  // A verdict too long for a message box is cut between two words.
  const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e') + "/book.xlsx";
  EXPECT_EQ(
      outcome(TOpenerStandIn::okFails, deep),
      "The workbook could not be opened: xdg-open: no method available for opening…\n\nIt was saved as " +
          QString::fromStdString((folder / deep).string()));
  EXPECT_THAT(
      outcome(TOpenerStandIn::okMissing).toStdString(),
      testing::AllOf(testing::StartsWith("The workbook could not be opened: xdg-open could not be started."),
                     testing::EndsWith("It was saved as " + book.toStdString())));
}

}  // namespace
}  // namespace dravik::test
