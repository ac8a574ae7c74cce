#include "desktop/query/details/rtf_reader.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

class TRtfReader {
 public:
  explicit TRtfReader(const QString& aDocument) : FRest(aDocument) {}

  std::vector<TRtfRun> Read();

 private:
  enum TDestination { dsText, dsColorTable, dsIgnored };

  struct TGroup {
    TRtfStyle FStyle;
    TDestination FDestination = dsText;
    int FFallbackLength = 1;  // the characters that follow each \u for readers without Unicode
  };

  QStringView Take(qsizetype aCount);
  QStringView TakeWhile(bool (*aTest)(char));
  void ReadEscape();
  void ApplyWord(const QString& aWord, std::optional<int> aNumber);
  void Put(const QString& aText);

  QStringView FRest;
  std::vector<TGroup> FGroups{1};
  QList<QColor> FColors;
  QColor FNextColor;
  int FToSkip = 0;
  std::vector<TRtfRun> FRuns;
};

QStringView TRtfReader::Take(qsizetype aCount) {
  const QStringView taken = FRest.left(aCount);
  FRest = FRest.mid(taken.size());
  return taken;
}

QStringView TRtfReader::TakeWhile(bool (*aTest)(char)) {
  return Take(std::ranges::find_if_not(FRest, aTest, &QChar::toLatin1) - FRest.begin());
}

std::vector<TRtfRun> TRtfReader::Read() {
  while (!FRest.isEmpty()) {
    const QChar character = Take(1).front();
    if (character == '{') {
      FGroups.push_back(TGroup(FGroups.back()));
    } else if (character == '}') {
      if (FGroups.size() > 1) FGroups.pop_back();
      FToSkip = 0;
    } else if (character == '\\') {
      ReadEscape();
    } else if (character >= ' ' || character == '\t') {
      Put(character);
    }
  }
  return std::move(FRuns);
}

void TRtfReader::ReadEscape() {
  const QString word = TakeWhile(IsLetter).toString();
  if (!word.isEmpty()) {
    const int sign = FRest.startsWith('-') && !Take(1).isEmpty() ? -1 : 1;
    const QStringView digits = TakeWhile(IsDigit);
    if (FRest.startsWith(' ')) Take(1);
    return ApplyWord(word, digits.isEmpty() ? std::nullopt : std::optional(sign * digits.toInt()));
  }
  const QString symbol = Take(1).toString();
  if (symbol == "'") {
    Put(QString::fromStdString(Windows1252ToUtf8(FromHex(Take(2).toString().toStdString()).value_or(""))));
  } else if (symbol == "\\" || symbol == "{" || symbol == "}") {
    Put(symbol);
  } else {
    ApplyWord(symbol, std::nullopt);
  }
}

void TRtfReader::ApplyWord(const QString& aWord, std::optional<int> aNumber) {
  static const QSet<QString> kIgnoredGroups = {"*",      "fonttbl", "stylesheet", "info",      "pict",
                                               "header", "footer",  "object",     "listtable", "fldinst"};
  static const QHash<QString, QString> kCharacters = {
      {"par", "\n"},   {"line", "\n"},     {"row", "\n"},      {"\n", "\n"},
      {"\r", "\n"},    {"tab", "\t"},      {"cell", "\t"},     {"~", "\u00A0"},
      {"_", "-"},      {"emdash", "—"},    {"endash", "–"},    {"lquote", "‘"},
      {"rquote", "’"}, {"ldblquote", "“"}, {"rdblquote", "”"}, {"bullet", "•"}};
  static const QHash<QString, void (QColor::*)(int)> kChannels = {
      {"red", &QColor::setRed}, {"green", &QColor::setGreen}, {"blue", &QColor::setBlue}};

  TGroup& group = FGroups.back();
  const int number = aNumber.value_or(0);
  if (kCharacters.contains(aWord)) {
    Put(kCharacters[aWord]);
  } else if (kIgnoredGroups.contains(aWord)) {
    group.FDestination = dsIgnored;
  } else if (aWord == "colortbl") {
    group.FDestination = dsColorTable;
  } else if (kChannels.contains(aWord)) {
    (FNextColor.*kChannels[aWord])(std::clamp(number, 0, 255));
  } else if (aWord == "b" || aWord == "i") {
    (aWord == "b" ? group.FStyle.FBold : group.FStyle.FItalic) = aNumber != 0;
  } else if (aWord == "cf") {
    group.FStyle.FColor = FColors.value(number);
  } else if (aWord == "plain") {
    group.FStyle = {};
  } else if (aWord == "uc") {
    group.FFallbackLength = number;
  } else if (aWord == "u") {
    FToSkip = 0;
    Put(QChar(static_cast<char16_t>(number)));
    FToSkip = group.FFallbackLength;
  } else if (aWord == "bin") {
    Take(std::max(number, 0));
  }
}

void TRtfReader::Put(const QString& aText) {
  const TGroup& group = FGroups.back();
  if (FToSkip > 0) {
    --FToSkip;
  } else if (group.FDestination == dsColorTable && aText == ";") {
    FColors.append(std::exchange(FNextColor, {}));
  } else if (group.FDestination == dsText) {
    if (FRuns.empty() || FRuns.back().FStyle != group.FStyle) FRuns.push_back({{}, group.FStyle});
    FRuns.back().FText += aText;
  }
}

}  // namespace

std::vector<TRtfRun> ReadRtf(const QString& aDocument) {
  return TRtfReader(aDocument).Read();
}

}  // namespace dravik
