#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// A list of text tags in the order added. Duplicates are allowed and look-ups ignore case.
class TClassWithTags {
 public:
  // Adds the tag upper-cased.
  void AddTag(std::string_view aTag);
  // Adds each as it is.
  void AddTags(const std::vector<std::string>& aTags);
  // Removes the first equal tag, if there is one.
  void DeleteTag(std::string_view aTag);

  bool HasTag(std::string_view aTag) const;
  std::size_t TagCount() const { return FTags.size(); }
  const std::string& Tag(std::size_t aIndex) const { return FTags.at(aIndex); }
  // The first tag that the pattern matches as a whole; empty when none does.
  std::string TagByRegex(std::string_view aRegex) const;

 private:
  std::vector<std::string> FTags;
};

}  // namespace dravik
