#include "server/sql/field.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/sql/naming.h"
#include "server/sql/syntax.h"

namespace dravik {
namespace {

constexpr auto kKindNames =
    std::to_array<std::string_view>({"fkTableField", "fkConst", "fkAggSum", "fkAggCnt", "fkAggAvg", "fkUDF",
                                     "fkLink", "fkEval", "fkUnknown"});

constexpr auto kExpansionTags = std::to_array<std::string_view>({"ex", "ex2", "exr", "vn", "sn"});

struct TAggregate {
  std::string_view FName;
  TFieldKind FKind;
};
// A formula with several takes the kind of the one that stands first here.
constexpr auto kAggregates =
    std::to_array<TAggregate>({{"sum", fkAggSum}, {"count", fkAggCnt}, {"avg", fkAggAvg}});

const TExpression* FindCall(const TExpression& aExpression, std::string_view aName) {
  const TExpression* call = nullptr;
  aExpression.Any([&](const TExpression& aPart) {
    if (aPart.FKind == ekCall && aPart.FOperands.size() == 1 && SameText(aPart.FText, aName)) call = &aPart;
    return call != nullptr;
  });
  return call;
}

std::vector<std::string> TagsOf(const TToken& aToken) {
  const std::string_view text = aToken.FText;
  if (text.starts_with(';')) return {std::string(text.substr(1))};
  const std::string list = TranslateChars(UpperCase(RemoveChars(text, "[ ]")), "-_", "n,");
  if (list == "EX,EX") return {"EX2"};
  const std::vector<std::string_view> tags = Split(list, ',');
  return {tags.begin(), tags.end()};
}

}  // namespace

class TFieldReader {
 public:
  explicit TFieldReader(const TSelect& aSelect) : FSelect(aSelect) {}

  TField Read(const TSelectItem& aItem, int aIndex) {
    TField field;
    field.FIndex = aIndex;
    ReadKindAndName(aItem.FExpression, field);
    ReadAlias(aItem, field);
    ReadTagsAndText(aItem, field);
    return field;
  }

 private:
  void ReadKindAndName(const TExpression& aExpression, TField& aField) const {
    const TExpressionKind kind = aExpression.FKind;
    const std::string& text = aExpression.FText;
    if (aExpression.IsConstant()) {
      aField.FFieldKind = fkConst;
      aField.FConstValue = text;
    } else if (kind == ekEval) {
      aField.FFieldKind = fkEval;
      aField.FFieldName = Trim(text);
    } else if (kind == ekLink) {
      aField.FFieldKind = fkLink;
      aField.FFieldName = UpperCase(TLinkField(text).LinkField());
    } else if (text.starts_with('@') && !SameText(text, "@ID") && kind != ekStar) {
      aField.FFieldKind = fkUDF;
      aField.FFieldName = UpperCase(text.substr(1));
    } else if (kind == ekName || kind == ekStar) {
      aField.FFieldName = UpperCase(Trim(text));
    } else {
      ReadAggregate(aExpression, aField);
    }
  }

  void ReadAggregate(const TExpression& aExpression, TField& aField) const {
    for (const TAggregate& aggregate : kAggregates) {
      const TExpression* call = FindCall(aExpression, aggregate.FName);
      if (!call) continue;
      const TExpression& argument = call->FOperands[0];
      aField.FFieldKind = aggregate.FKind;
      aField.FIsFormula = call != &aExpression;
      if (aggregate.FKind == fkAggCnt && argument.FKind == ekNumber) {
        aField.FFieldName = "*";  // count(1)
      } else {
        const bool isName = argument.FKind == ekName || argument.FKind == ekStar;
        aField.FFieldName = UpperCase(isName ? argument.FText : FSelect.Replace(argument.FRange, {}));
      }
      return;
    }
  }

  void ReadAlias(const TSelectItem& aItem, TField& aField) {
    if (aItem.FExpression.FKind == ekStar) return;
    std::string alias = UpperCase(aItem.FAlias);
    if (alias.empty() && aField.FFieldKind != fkEval && !aField.IsAggregated()) {
      alias = TranslateChars(aField.FFieldName, ".", "_");
    }
    if (alias.empty()) alias = "FIELD" + std::to_string(aField.FIndex + 1);
    aField.FFieldAlias = FAliases.Claim(alias);
  }

  void ReadTagsAndText(const TSelectItem& aItem, TField& aField) const {
    std::vector<std::string> tags;
    for (const TToken& token : FSelect.Tokens(aItem.FRange)) {
      if (token.FKind == tkTags) std::ranges::move(TagsOf(token), std::back_inserter(tags));
    }
    aField.AddTags(tags);

    const TExpression& expression = aItem.FExpression;
    std::string text = expression.FKind == ekLink ? expression.FText : FSelect.Replace(expression.FRange, {});
    if (!tags.empty()) text += "_$_" + ReplaceAll(Join(tags, "_"), ".", "_$$_");
    aField.FAsString = FSelect.Replace(aItem.FRange, {{expression.FRange, std::move(text)}});
  }

  const TSelect& FSelect;
  TUniqueNames FAliases;
};

std::string_view FieldKindName(TFieldKind aKind) {
  return kKindNames.at(aKind);
}

bool IsAggregateName(std::string_view aName) {
  return std::ranges::any_of(kAggregates,
                             [&](const TAggregate& aEach) { return SameText(aEach.FName, aName); });
}

bool TField::IsExpanded() const {
  return std::ranges::any_of(kExpansionTags, [&](std::string_view aTag) { return HasTag(aTag); });
}

bool TField::PicksValue() const {
  return !TagByRegex(kNumberTag).empty();
}

TFieldList ReadFields(const TSelect& aSelect) {
  TFieldReader reader(aSelect);
  TFieldList fields;
  for (const TSelectItem& item : aSelect.FItems) {
    fields.push_back(reader.Read(item, static_cast<int>(fields.size())));
  }
  return fields;
}

}  // namespace dravik
