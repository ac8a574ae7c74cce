#include "tests/support/relational/dialect.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <variant>
#include <vector>

#include "platform/ascii.h"
#include "platform/regex.h"
#include "platform/unicode.h"

namespace dravik::test {
namespace {

using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct TArgument {
  std::string_view FText;
  bool FIsBlob;
};
using TArguments = std::span<const TArgument>;

// Each gives NULL when an argument is NULL.
struct TFunction {
  const char* FName;
  int FArgumentCount;
  TValue (*FBody)(TArguments);
};

struct TRewrite {
  const char* FPattern;
  const char* FReplacement;  // a format, whose arguments are the groups
};

std::string ReplaceMatches(std::string_view aText, const TRegex& aPattern,
                           const std::function<std::string(const TRegexMatch&)>& aReplacement) {
  std::string result;
  std::size_t done = 0;
  while (const auto match = aPattern.Match(aText, done)) {
    result.append(aText.substr(done, match->FPosition - done)).append(aReplacement(*match));
    done = match->FPosition + match->Group(0).size();
  }
  return result.append(aText.substr(done));
}

// XPath 1.0 orders only numbers, XQuery orders texts as texts. A comparison in a predicate of the row is
// evaluated here, as XQuery would, and stands in the path as its outcome.
bool CompareTexts(const pugi::xml_document& aDocument, const TRegexMatch& aComparison,
                  const pugi::xpath_variable_set& aVariables) {
  const std::string_view text = aVariables.get(std::string(aComparison.Group(3)).c_str())->get_string();
  const std::string_view relation = aComparison.Group(2);
  const std::string path = "/row/" + std::string(aComparison.Group(1));
  for (const pugi::xpath_node& node : aDocument.select_nodes(path.c_str())) {
    const int order = std::string_view(node.node().text().get()).compare(text);
    if (relation == "<"    ? order < 0
        : relation == ">"  ? order > 0
        : relation == "<=" ? order <= 0
                           : order >= 0)
      return true;
  }
  return false;
}

// The texts of the nodes that an XQuery path selects. XPath 1.0 has no escapes, so literals become variables.
std::vector<std::string> SelectNodes(const TArgument& aRecord, std::string_view aPath) {
  static const TRegex kLiteral("\"([^\"]*)\"");
  static const TRegex kBareAmpersand("&(?!amp;|quot;|lt;|gt;|apos;)");
  static const TRegex kTextOrder(R"((c\d+(?:/text\(\))?)\s*(<=|>=|<|>)\s*\$(v\d+))");
  pugi::xml_document document;
  if (aRecord.FIsBlob || !document.load_buffer(aRecord.FText.data(), aRecord.FText.size())) {
    throw Exception("inconsistent datatypes: expected XML");
  }
  pugi::xpath_variable_set variables;
  int count = 0;
  std::string path = ReplaceMatches(aPath, kLiteral, [&](const TRegexMatch& literal) {
    if (kBareAmpersand.IsMatch(literal.Group(1))) throw Exception("XQuery syntax error: {}", aPath);
    const std::string name = fmt::format("v{}", ++count);
    variables.set(name.c_str(),
                  ReplaceAll(ReplaceAll(literal.Group(1), "&quot;", "\""), "&amp;", "&").c_str());
    return "$" + name;
  });
  path = ReplaceAll(ReplaceAll(path, "$xmlrecvar", ""), "fn:", "");
  path = ReplaceMatches(path, kTextOrder, [&](const TRegexMatch& comparison) {
    return CompareTexts(document, comparison, variables) ? "true()" : "false()";
  });
  std::vector<std::string> texts;
  for (const pugi::xpath_node& node : document.select_nodes(path.c_str(), &variables)) {
    texts.emplace_back(node.node().text().get());
  }
  return texts;
}

TValue NodeExists(TArguments aArguments) {
  return std::int64_t{!SelectNodes(aArguments[0], aArguments[1].FText).empty()};
}

std::optional<std::string> SingleNode(TArguments aArguments) {
  const std::vector<std::string> texts = SelectNodes(aArguments[0], aArguments[1].FText);
  if (texts.size() > 1) {
    throw Exception("ORA-19025: EXTRACTVALUE returns value of only one node ({})", aArguments[1].FText);
  }
  return texts.empty() ? std::nullopt : std::optional(texts[0]);
}

// Raises aError for a text that is no number.
TValue Number(std::string_view aText, const char* aError) {
  if (const auto whole = ParseInt64(aText)) return *whole;
  const std::string text(aText);
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (*end != '\0' || text.empty()) throw Exception("{}", aError);
  return number;
}

TValue ByteLength(TArguments aArguments) {
  return static_cast<std::int64_t>(aArguments[0].FText.size());
}

std::string Characters(std::string_view aText, std::size_t aFirst, std::size_t aCount) {
  const std::u16string text = UTF8ToUnicode(aText);
  return aFirst < text.size() ? UnicodeToUTF8(text.substr(aFirst, aCount)) : "";
}

// In Oracle an empty text is NULL.
TValue OracleText(std::string aText) {
  return aText.empty() ? TValue() : TValue(std::move(aText));
}

TValue XmlAsText(const TArgument& aRecord, std::size_t aLongest) {
  if (aRecord.FIsBlob) throw Exception("ORA-22806: not an object or REF");
  if (aRecord.FText.size() > aLongest) throw Exception("ORA-19011: Character string buffer too small");
  return std::string(aRecord.FText);
}

std::size_t Count(const TArgument& aArgument) {
  return static_cast<std::size_t>(ParseInt(aArgument.FText).value());
}

constexpr TFunction kOracleFunctions[] = {
    {"extractvalue", 2, [](TArguments all) { return OracleText(SingleNode(all).value_or("")); }},
    {"node_exists", 2, NodeExists},
    {"getclobval", 1, [](TArguments all) { return XmlAsText(all[0], std::string::npos); }},
    {"getstringval", 1, [](TArguments all) { return XmlAsText(all[0], 4000); }},
    {"lob_substr", 3,
     [](TArguments all) { return OracleText(Characters(all[0].FText, Count(all[2]) - 1, Count(all[1]))); }},
    {"to_char", 1, [](TArguments all) { return OracleText(std::string(all[0].FText)); }},
    {"to_number", 1, [](TArguments all) { return Number(all[0].FText, "ORA-01722: invalid number"); }},
    {"lengthb", 1, ByteLength},
};

// Group 1 is a bracketed list of arguments, for the patterns below.
constexpr std::string_view kArguments = R"((?(DEFINE)(\((?:[^()]++|(?1))*+\))))";

// What an operand of a comparison is, as far as converting it goes: "" for a text, else the number type.
using TOperandType = std::function<std::string(std::string_view aOperand)>;

// Both databases compare a number with a text as numbers, so the text must be one. So do a list of IN and the
// bounds of BETWEEN. An operand of them matches a pattern, and its type tells it apart; each text beside a
// number becomes a conversion of it into the number type that wins.
class TNumberConversions {
 public:
  explicit TNumberConversions(std::string_view aOperand)
      : FConditions{
            TRegex(fmt::format(R"({0}{1}\s*(?:<>|!=|<=|>=|=|<|>)\s*{1})", kArguments, aOperand), roIgnoreCase),
            TRegex(fmt::format(R"({0}{1}\s+(?:not\s+)?between\s+{1}\s+and\s+{1})", kArguments, aOperand),
                   roIgnoreCase),
            TRegex(fmt::format(R"({0}{1}\s+(?:not\s+)?in\s*\(\s*{1}(?:\s*,\s*{1})*\s*\))", kArguments,
                               aOperand),
                   roIgnoreCase),
        },
        FOperand(fmt::format("{}{}", kArguments, aOperand), roIgnoreCase) {}

  // aConversion is a format of the text and the type.
  std::string Apply(std::string_view aSql, const TOperandType& aTypeOf, std::string_view aConversion,
                    const std::function<std::string(const std::vector<std::string>&)>& aWinner) const {
    std::string sql(aSql);
    for (const TRegex& condition : FConditions) {
      sql = ReplaceMatches(sql, condition, [&](const TRegexMatch& match) {
        std::vector<std::string> numberTypes;
        bool hasText = false;
        const std::string_view whole = match.Group(0);
        for (std::size_t at = 0; const auto operand = FOperand.Match(whole, at);) {
          const std::string type = aTypeOf(operand->Group(2));
          hasText = hasText || type.empty();
          if (!type.empty()) numberTypes.push_back(type);
          at = operand->FPosition + operand->Group(0).size();
        }
        if (!hasText || numberTypes.empty()) return std::string(whole);
        const std::string winner = aWinner(numberTypes);
        return ReplaceMatches(whole, FOperand, [&](const TRegexMatch& operand) {
          const std::string text(operand.Group(0));
          if (!aTypeOf(operand.Group(2)).empty()) return text;
          return fmt::format(fmt::runtime(aConversion), text, winner);
        });
      });
    }
    return sql;
  }

 private:
  const TRegex FConditions[3];
  const TRegex FOperand;
};

std::string WithOracleConversions(std::string_view aSql) {
  // An operand is one of these calls, a literal set aside or a number.
  constexpr std::string_view kOperand =
      R"((\bto_number\s*(?1)|\bextractvalue\s*(?1)|`\d+`|(?<![\w.`])-?\d+(?:\.\d+)?(?![\w.`])))";
  static const TNumberConversions kConversions(kOperand);
  return kConversions.Apply(
      aSql,
      [](std::string_view aOperand) {
        const bool isText =
            aOperand.starts_with('`') || aOperand.starts_with('e') || aOperand.starts_with('E');
        return isText ? "" : "number";
      },
      "to_number({0})", [](const std::vector<std::string>&) { return "number"; });
}

// Oracle divides numbers as they are, SQLite whole numbers as whole numbers.
std::string WithOracleDivision(std::string_view aSql) {
  return ReplaceAll(aSql, "/", "* 1.0 /");
}

constexpr TRewrite kOracleRewrites[] = {
    {R"(^begin \w+\.(\w+)\((.*)\); end;$)", "select lower('{0}'), {1}"},
    {R"((t\.xmlrecord)\.(get\w+val)\(\))", "{1}({0})"},
    {R"(\bdbms_lob\.substr\()", "lob_substr("},
    {R"(\bnvl\()", "ifnull("},
    {R"(\bxmlexists\((`\d+`) passing ((?:t\.)?xmlrecord)(?: as "xmlrecvar")?\))", "node_exists({1}, {0})"},
    {R"(\) where rownum <= (\d+) order by rownum$)", ") limit {0}"},
};

// A database whose code page is Windows-1252 keeps in a varchar only what that holds: roughly Latin-1.
std::string InCodePage(std::string_view aText) {
  std::u16string text = UTF8ToUnicode(aText);
  std::ranges::replace_if(
      text, [](char16_t aCharacter) { return aCharacter > 0xFF; }, u'?');
  return UnicodeToUTF8(text);
}

// value() converts as CONVERT does: an empty text is 0 as a number.
TValue TypedNode(TArguments aArguments) {
  static const TRegex kText(R"(^(n?)varchar\((\d+|max)\)$)");
  const std::string_view type = aArguments[2].FText;
  const auto text = kText.Match(type);
  if (!text && type != "bigint" && type != "float") throw Exception("The data type '{}' is invalid.", type);
  const std::optional<std::string> node = SingleNode(aArguments);
  if (!node) return {};
  if (text) {
    std::string value = Characters(*node, 0, static_cast<std::size_t>(ParseInt(text->Group(2)).value_or(-1)));
    return text->Group(1).empty() ? InCodePage(value) : value;
  }
  if (node->empty()) return std::int64_t{0};
  const TValue number = Number(*node, "Error converting data type nvarchar to numeric.");
  if (type == "float")
    return std::holds_alternative<double>(number) ? number : TValue(double(std::get<std::int64_t>(number)));
  if (std::holds_alternative<double>(number)) throw Exception("Error converting to bigint.");
  return number;
}

// SQL Server adds up in the type of the column: the sum and the average of integers are integers.
struct TSqlServerSum {
  std::int64_t FCount = 0;
  std::int64_t FWhole = 0;
  double FFloat = 0;
  bool FIsFloat = false;
};

void AddUp(sqlite3_context* aContext, int /*aCount*/, sqlite3_value** aValues) {
  auto* sum = static_cast<TSqlServerSum*>(sqlite3_aggregate_context(aContext, sizeof(TSqlServerSum)));
  const int type = sqlite3_value_type(aValues[0]);
  if (type == SQLITE_NULL) return;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    sqlite3_result_error(aContext, "Operand data type varchar is invalid for this operator.", -1);
    return;
  }
  ++sum->FCount;
  sum->FIsFloat = sum->FIsFloat || type == SQLITE_FLOAT;
  sum->FWhole += sqlite3_value_int64(aValues[0]);
  sum->FFloat += sqlite3_value_double(aValues[0]);
}

template <bool kIsAverage>
void GiveSum(sqlite3_context* aContext) {
  const auto* sum = static_cast<TSqlServerSum*>(sqlite3_aggregate_context(aContext, 0));
  if (sum == nullptr || sum->FCount == 0) return sqlite3_result_null(aContext);
  if (sum->FIsFloat) {
    return sqlite3_result_double(aContext, kIsAverage ? sum->FFloat / double(sum->FCount) : sum->FFloat);
  }
  sqlite3_result_int64(aContext, kIsAverage ? sum->FWhole / sum->FCount : sum->FWhole);
}

// A text compared with a number becomes the number's type, as CAST makes it.
TValue SqlServerNumber(TArguments aArguments) {
  static const TRegex kWhole(R"(^\s*[-+]?\d+\s*$)");
  static const TRegex kDecimal(R"(^\s*[-+]?(?:\d+\.?\d*|\.\d+)\s*$)");
  const std::string_view text = aArguments[0].FText;
  const std::string_view type = aArguments[1].FText;
  const bool isBlank = text.find_first_not_of(' ') == std::string_view::npos;
  if (type == "decimal") {
    if (!kDecimal.IsMatch(text)) throw Exception("Error converting data type varchar to numeric.");
    return std::strtod(std::string(text).c_str(), nullptr);
  }
  if (isBlank) return std::int64_t{0};
  const std::string trimmed(Trim(text));
  if (type == "float") {
    char* end = nullptr;
    const double number = std::strtod(trimmed.c_str(), &end);
    if (*end != '\0') throw Exception("Error converting data type varchar to float.");
    return number;
  }
  const auto whole = kWhole.IsMatch(text) ? ParseInt64(trimmed) : std::nullopt;
  if (!whole)
    throw Exception("Conversion failed when converting the varchar value '{}' to data type {}.", text, type);
  return *whole;
}

// Numbers win over texts, and among them float over decimal, over bigint, over int.
std::string WithSqlServerConversions(std::string_view aSql, const std::vector<std::string>& aLiterals) {
  constexpr std::string_view kOperand =
      R"((\bnode_value\s*(?1)|\bcast\s*(?1)|`\d+`|(?<![\w.`])-?\d+(?:\.\d+)?(?![\w.`])))";
  static const TRegex kLastLiteral(R"(`(\d+)`\)$)");
  static const TRegex kCastType(R"(\bas\s+(\w+)\s*(?:\(\s*\d+\s*\))?\s*\)$)", roIgnoreCase);
  static constexpr std::array kOrder = {"int", "bigint", "decimal", "float"};
  const auto typeOf = [&](std::string_view aOperand) -> std::string {
    if (aOperand.starts_with('`')) return "";
    if (std::isdigit(static_cast<unsigned char>(aOperand.back())) != 0) {
      if (aOperand.find('.') != std::string_view::npos) return "decimal";
      return ParseInt(aOperand) ? "int" : "bigint";
    }
    std::string type;
    if (const auto literal = kLastLiteral.Match(aOperand); literal && StartsText(aOperand, "node_value")) {
      const std::string& quoted = aLiterals.at(static_cast<std::size_t>(ParseInt(literal->Group(1)).value()));
      type = quoted.substr(1, quoted.size() - 2);
    } else if (const auto cast = kCastType.Match(aOperand)) {
      type = LowerCase(cast->Group(1));
    }
    return std::ranges::count(kOrder, type) > 0 ? type : "";
  };
  static const TNumberConversions kConversions(kOperand);
  return kConversions.Apply(aSql, typeOf, "mssql_number({0}, '{1}')",
                            [](const std::vector<std::string>& aTypes) {
                              std::string winner = kOrder[0];
                              for (const std::string& type : aTypes) {
                                if (std::ranges::find(kOrder, type) > std::ranges::find(kOrder, winner))
                                  winner = type;
                              }
                              return winner;
                            });
}

constexpr TFunction kSqlServerFunctions[] = {
    {"mssql_number", 2, SqlServerNumber},
    {"node_value", 3, TypedNode},
    {"node_exist", 2, NodeExists},
    {"datalength", 1, ByteLength},
    {"getdate", 0, [](TArguments) { return TValue("2024-06-28 12:00:00"); }},
};

constexpr TRewrite kSqlServerRewrites[] = {
    {R"(^select top (\d+) (.*)$)", "select {1} limit {0}"},
    {R"(\b((?:t\.)?XMLRECORD)\.(value|exist)\()", "node_{1}({0}, "},
    {R"(\b(sum|avg)\s*\()", "mssql_{0}("},
};

void SetResult(sqlite3_context* aContext, const TValue& aValue) {
  if (const auto* text = std::get_if<std::string>(&aValue)) {
    sqlite3_result_text(aContext, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else if (const auto* whole = std::get_if<std::int64_t>(&aValue)) {
    sqlite3_result_int64(aContext, *whole);
  } else if (const auto* number = std::get_if<double>(&aValue)) {
    sqlite3_result_double(aContext, *number);
  }
}

void CallFunction(sqlite3_context* aContext, int aCount, sqlite3_value** aValues) {
  std::vector<TArgument> arguments;
  for (sqlite3_value* value : std::span(aValues, static_cast<std::size_t>(aCount))) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    arguments.push_back({{text, static_cast<std::size_t>(sqlite3_value_bytes(value))}, type == SQLITE_BLOB});
  }
  try {
    SetResult(aContext, static_cast<const TFunction*>(sqlite3_user_data(aContext))->FBody(arguments));
  } catch (const std::exception& error) {
    sqlite3_result_error(aContext, error.what(), -1);
  }
}

}  // namespace

void AddDialectFunctions(TDialect aDialect, TSqliteDatabase& aDatabase) {
  using TFunctions = std::span<const TFunction>;
  for (const TFunction& function :
       aDialect == TDialect::dOracle ? TFunctions(kOracleFunctions) : TFunctions(kSqlServerFunctions)) {
    sqlite3_create_function(aDatabase.Handle(), function.FName, function.FArgumentCount,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<TFunction*>(&function),
                            CallFunction, nullptr, nullptr);
  }
  if (aDialect == TDialect::dSqlServer) {
    sqlite3_create_function(aDatabase.Handle(), "mssql_sum", 1, SQLITE_UTF8, nullptr, nullptr, AddUp,
                            GiveSum<false>);
    sqlite3_create_function(aDatabase.Handle(), "mssql_avg", 1, SQLITE_UTF8, nullptr, nullptr, AddUp,
                            GiveSum<true>);
  }
  aDatabase.Execute("pragma case_sensitive_like = on");
}

// A text read from the record, unless a collation is written beside it, compares as the database's default
// collation does: without regard to case. SQLite's NOCASE does that for ASCII alone, and orders by code.
std::string WithSqlServerCollations(std::string_view aSql, const std::vector<std::string>& aLiterals) {
  static const TRegex kCollate(R"(\bcollate\s+(\w+))", roIgnoreCase);
  static const TRegex kTextValue(fmt::format(R"({}\bnode_value\s*(?1)(?!\s*collate\b))", kArguments),
                                 roIgnoreCase);
  static const TRegex kLastLiteral(R"(`(\d+)`\)$)");
  std::string sql = ReplaceMatches(aSql, kCollate, [](const TRegexMatch& collate) {
    const std::string name = UpperCase(collate.Group(1));
    const bool isBinary = name.ends_with("_BIN") || name.ends_with("_BIN2") || ContainsText(name, "_CS_");
    return isBinary ? "collate binary" : "collate nocase";
  });
  return ReplaceMatches(sql, kTextValue, [&](const TRegexMatch& value) {
    const std::string text(value.Group(0));
    const auto type = kLastLiteral.Match(text);
    const bool isText =
        type &&
        ContainsText(aLiterals.at(static_cast<std::size_t>(ParseInt(type->Group(1)).value())), "char");
    return isText ? "(" + text + " collate nocase)" : text;
  });
}

std::string TranslateToSqlite(TDialect aDialect, std::string_view aSql) {
  static const TRegex kLiteral("(?:(?<![\\w`])(N))?'((?:[^']++|'')*+)'");
  static const TRegex kLiteralNumber(R"(`(\d+)`)");
  static const TRegex kNameWithHash(R"((?<=\.)\w+#\w+)");
  const bool isOracle = aDialect == TDialect::dOracle;

  // Set aside, so that no rewrite touches them. On SQL Server a literal without N is in the code page.
  std::vector<std::string> literals;
  std::string sql = ReplaceMatches(aSql, kLiteral, [&](const TRegexMatch& literal) {
    const std::string text =
        literal.Group(1).empty() && !isOracle ? InCodePage(literal.Group(2)) : std::string(literal.Group(2));
    literals.emplace_back(isOracle && text.empty() ? "null" : "'" + text + "'");
    return fmt::format("{}`{}`", isOracle ? literal.Group(1) : "", literals.size() - 1);
  });
  // Both take "#" as part of a name.
  sql = ReplaceMatches(sql, kNameWithHash,
                       [](const TRegexMatch& name) { return QuotedStr(name.Group(0), '"'); });
  if (isOracle) sql = WithOracleDivision(WithOracleConversions(sql));
  using TRewrites = std::span<const TRewrite>;
  for (const TRewrite& rewrite : isOracle ? TRewrites(kOracleRewrites) : TRewrites(kSqlServerRewrites)) {
    sql =
        ReplaceMatches(sql, TRegex(rewrite.FPattern, roIgnoreCase | roDotAll), [&](const TRegexMatch& match) {
          return fmt::format(fmt::runtime(rewrite.FReplacement), match.Group(1), match.Group(2));
        });
  }
  if (!isOracle) sql = WithSqlServerCollations(WithSqlServerConversions(sql, literals), literals);
  return ReplaceMatches(sql, kLiteralNumber, [&](const TRegexMatch& number) {
    return literals.at(static_cast<std::size_t>(ParseInt(number.Group(1)).value()));
  });
}

}  // namespace dravik::test
