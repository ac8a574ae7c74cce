#include "desktop/query/page/excel_export.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

constexpr std::size_t kMaxRecords = 1'048'576 - 1;  // below the titles
constexpr std::size_t kMaxColumns = 16'384;
constexpr std::size_t kMaxDigits = 15;
constexpr std::size_t kMaxColumnWidth = 60;
constexpr double kFontSize = 8;

void Check(lxw_error aError) {
  if (aError != LXW_NO_ERROR) throw Exception("The workbook could not be written. {}", lxw_strerror(aError));
}

// Nothing when a spreadsheet would not show the same digits.
std::optional<double> NumberOf(std::string_view aText, bool aExact) {
  double number = 0;
  const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), number);
  if (error != std::errc() || end != aText.data() + aText.size() || !std::isfinite(number))
    return std::nullopt;

  std::string_view digits = aText.substr(std::min(aText.find_first_of("123456789"), aText.size()));
  if (digits.find('.') != std::string_view::npos) digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  const bool fits = static_cast<std::size_t>(std::ranges::count_if(digits, IsDigit)) <= kMaxDigits;
  return fits || !aExact ? std::optional(number) : std::nullopt;
}

struct TSerial {
  double FDays;
  bool FHasFraction;  // of a second
};

// The days since the spreadsheets' epoch, for the text of a date, a date and time, or a time of day, with
// any fraction of a second; nothing for another text, or a date before the day from which all spreadsheets
// count alike.
std::optional<TSerial> SerialOf(std::string_view aText, TDataType aType) {
  static const QRegularExpression kDate(R"(^(\d{4}-\d{2}-\d{2})(?:[ T](.+))?$)");
  static const QRegularExpression kTime(R"(^(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?$)");
  const QString text = QString::fromUtf8(aText.data(), static_cast<qsizetype>(aText.size()));
  QString timeText = text;
  double days = 0;
  if (aType != TDataType::ftTime) {
    const QRegularExpressionMatch date = kDate.match(text);
    const QDate day = QDate::fromString(date.captured(1), Qt::ISODate);
    if (!day.isValid() || day < QDate(1900, 3, 1)) return std::nullopt;
    days = static_cast<double>(QDate(1899, 12, 30).daysTo(day));
    timeText = date.captured(2);
    if (timeText.isEmpty()) return TSerial{days, false};
  }
  const QRegularExpressionMatch time = kTime.match(timeText);
  const QTime clock(time.captured(1).toInt(), time.captured(2).toInt(), time.captured(3).toInt());
  if (!time.hasMatch() || !clock.isValid()) return std::nullopt;
  const QString fraction = time.captured(4);
  const double seconds = clock.msecsSinceStartOfDay() / 1000.0 + ("0." + fraction).toDouble();
  return TSerial{days + seconds / 86'400, !fraction.isEmpty()};
}

// Bytes that are not UTF-8 would spoil the whole workbook. In a workbook "_x0000_" stands for a character, so
// a NUL is written that way, and a text that only looks like it is protected.
std::string SheetText(std::string aText) {
  static const QRegularExpression kLooksEscaped("_(?=x[0-9A-Fa-f]{4}_)");
  if (!IsValidUtf8(aText)) aText = Windows1252ToUtf8(aText);
  if (aText.find("_x") == std::string::npos && aText.find('\0') == std::string::npos) return aText;
  return QString::fromStdString(aText)
      .replace(kLooksEscaped, "_x005F_")
      .replace(QChar::Null, "_x0000_")
      .toStdString();
}

class TWorkbook {
 public:
  TWorkbook(const std::filesystem::path& aFile, const std::vector<TResultField>& aFields);

  void AddRow(const std::vector<TCell>& aCells);
  void Close();

 private:
  lxw_format* NewFormat(const char* aNumberFormat);
  lxw_format* FormatFor(const TResultField& aField);
  void WriteCell(lxw_col_t aColumn, std::string_view aValue);

  const std::vector<TResultField>& FFields;
  std::unique_ptr<lxw_workbook, lxw_error (*)(lxw_workbook*)> FBook{nullptr, workbook_close};
  lxw_worksheet* FSheet = nullptr;
  lxw_format* FPlain = nullptr;
  lxw_format* FDateTimeFraction = nullptr;
  lxw_format* FTimeFraction = nullptr;
  std::vector<lxw_format*> FFormats;
  std::vector<std::size_t> FWidths;
  lxw_row_t FRow = 0;
};

TWorkbook::TWorkbook(const std::filesystem::path& aFile, const std::vector<TResultField>& aFields)
    : FFields(aFields) {
  lxw_workbook_options options{.constant_memory = LXW_TRUE};
  FBook.reset(workbook_new_opt(aFile.c_str(), &options));
  if (FBook) FSheet = workbook_add_worksheet(FBook.get(), nullptr);
  if (!FSheet) Check(LXW_ERROR_CREATING_TMPFILE);

  FPlain = NewFormat("General");
  FDateTimeFraction = NewFormat("yyyy-mm-dd hh:mm:ss.000");
  FTimeFraction = NewFormat("hh:mm:ss.000");
  lxw_format* title = NewFormat("General");
  format_set_bold(title);
  for (lxw_col_t column = 0; column < FFields.size(); ++column) {
    FFormats.push_back(FormatFor(FFields[column]));
    FWidths.push_back(FFields[column].FName.size() + 2);  // the filter's button takes room too
    Check(worksheet_write_string(FSheet, 0, column, SheetText(FFields[column].FName).c_str(), title));
  }
}

lxw_format* TWorkbook::NewFormat(const char* aNumberFormat) {
  lxw_format* format = workbook_add_format(FBook.get());
  format_set_font_size(format, kFontSize);
  format_set_num_format(format, aNumberFormat);
  return format;
}

// A workbook holds these in English; the spreadsheet program shows them with the user's separators.
lxw_format* TWorkbook::FormatFor(const TResultField& aField) {
  using enum TDataType;
  switch (aField.FType) {
    case ftFloat:
      return NewFormat("#,##0.00");
    case ftInteger:
    case ftLargeint:
      return NewFormat("0");  // or long ones would be shown with an exponent
    case ftBCD:
      return aField.FSize > 0
                 ? NewFormat(("0." + std::string(std::min<std::uint64_t>(aField.FSize, 30), '0')).c_str())
                 : FPlain;
    case ftDate:
      return NewFormat("yyyy-mm-dd");
    case ftDateTime:
      return NewFormat("yyyy-mm-dd hh:mm:ss");
    case ftTime:
      return NewFormat("hh:mm:ss");
    default:
      return FPlain;
  }
}

void TWorkbook::AddRow(const std::vector<TCell>& aCells) {
  ++FRow;
  for (lxw_col_t column = 0; column < aCells.size(); ++column) {
    if (aCells[column]) WriteCell(column, *aCells[column]);
  }
}

void TWorkbook::WriteCell(lxw_col_t aColumn, std::string_view aValue) {
  using enum TDataType;
  const TResultField& field = FFields[aColumn];
  FWidths[aColumn] = std::max(FWidths[aColumn], aValue.size());

  // SQLite lets an integer of any length stand in a column of floats.
  const bool exact = field.FType != ftFloat || aValue.find_first_of(".eE") == std::string_view::npos;
  std::optional<double> number;
  if (field.IsNumeric()) number = NumberOf(aValue, exact);
  if (number) return Check(worksheet_write_number(FSheet, FRow, aColumn, *number, FFormats[aColumn]));
  if (field.FType == ftDate || field.FType == ftDateTime || field.FType == ftTime) {
    if (const std::optional<TSerial> serial = SerialOf(aValue, field.FType)) {
      lxw_format* fraction = field.FType == ftTime ? FTimeFraction : FDateTimeFraction;
      return Check(worksheet_write_number(FSheet, FRow, aColumn, serial->FDays,
                                          serial->FHasFraction ? fraction : FFormats[aColumn]));
    }
  }

  const lxw_error error =
      worksheet_write_string(FSheet, FRow, aColumn, SheetText(field.DisplayText(aValue)).c_str(), FPlain);
  if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
    throw Exception("The value of \"{}\" in record {} is longer than a worksheet's cell can hold.",
                    field.FName, FRow);
  }
  Check(error);
}

void TWorkbook::Close() {
  lxw_format* red = workbook_add_format(FBook.get());
  format_set_font_color(red, LXW_COLOR_RED);
  for (lxw_col_t column = 0; column < FFields.size(); ++column) {
    const bool isFloat = FFields[column].FType == TDataType::ftFloat;
    const std::size_t width = std::min(FWidths[column], kMaxColumnWidth) + (isFloat ? 6 : 1);
    Check(worksheet_set_column(FSheet, column, column, static_cast<double>(width), FPlain));
    if (!isFloat) continue;
    lxw_conditional_format negative{.type = LXW_CONDITIONAL_TYPE_CELL,
                                    .criteria = LXW_CONDITIONAL_CRITERIA_LESS_THAN,
                                    .value = 0,
                                    .format = red};
    Check(worksheet_conditional_format_range(FSheet, 1, column, kMaxRecords, column, &negative));
  }
  worksheet_freeze_panes(FSheet, 1, 0);
  Check(worksheet_autofilter(FSheet, 0, 0, FRow, static_cast<lxw_col_t>(FFields.size() - 1)));
  Check(workbook_close(FBook.release()));
}

}  // namespace

void ExportToExcel(const TResultView& aRows, const std::filesystem::path& aFile,
                   const std::stop_token& aStop) {
  if (aRows.RecordCount() > kMaxRecords || aRows.Fields().size() > kMaxColumns) {
    throw Exception("The result has {} records of {} fields; a worksheet holds {} records of {} fields.",
                    aRows.RecordCount(), aRows.Fields().size(), kMaxRecords, kMaxColumns);
  }
  TWorkbook workbook(aFile, aRows.Fields());
  std::vector<TCell> cells;
  for (std::size_t row = 0; row < aRows.RecordCount(); ++row) {
    if (aStop.stop_requested()) throw Exception("The export was cancelled.");
    aRows.ReadRow(row, cells);
    workbook.AddRow(cells);
  }
  workbook.Close();
}

}  // namespace dravik
