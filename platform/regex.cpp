#include "platform/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace dravik {
namespace {

std::string MessageOf(int aCode) {
  PCRE2_UCHAR text[256] = {};
  pcre2_get_error_message(aCode, text, sizeof(text));
  return reinterpret_cast<const char*>(text);
}

PCRE2_SPTR Characters(std::string_view aText) {
  return reinterpret_cast<PCRE2_SPTR>(aText.empty() ? "" : aText.data());
}

}  // namespace

TRegex::TRegex(std::string_view aPattern, unsigned aOptions) {
  const std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF |
                              ((aOptions & roIgnoreCase) != 0 ? PCRE2_CASELESS : 0) |
                              ((aOptions & roDotAll) != 0 ? PCRE2_DOTALL : 0);
  int error = 0;
  PCRE2_SIZE place = 0;
  pcre2_code* code = pcre2_compile(Characters(aPattern), aPattern.size(), flags, &error, &place, nullptr);
  if (code == nullptr) throw ERegexError("Invalid pattern \"{}\": {}", aPattern, MessageOf(error));
  FCode = std::shared_ptr<pcre2_code>(code, pcre2_code_free);
}

std::optional<TRegexMatch> TRegex::Match(std::string_view aText, std::size_t aStart) const {
  if (aStart > aText.size()) return std::nullopt;
  const auto* code = static_cast<const pcre2_code*>(FCode.get());
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
  const int groups = pcre2_match(code, Characters(aText), aText.size(), aStart, 0, data.get(), nullptr);
  if (groups == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (groups < 0) throw ERegexError(MessageOf(groups));

  const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data.get());
  TRegexMatch match{.FPosition = bounds[0]};
  for (int group = 0; group < groups; ++group, bounds += 2) {
    match.FGroups.push_back(bounds[0] == PCRE2_UNSET ? std::string_view()
                                                     : aText.substr(bounds[0], bounds[1] - bounds[0]));
  }
  return match;
}

}  // namespace dravik
