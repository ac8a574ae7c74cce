#pragma once

#include <string>
#include <string_view>

namespace dravik {

// One JSON object for the component, its members in the order in which they were added.
class TRequest {
 public:
  explicit TRequest(std::string_view aCommand) { Add("Command", aCommand); }

  // Raises EjBaseException for a text that is not UTF-8.
  TRequest& Add(std::string_view aName, std::string_view aText);
  TRequest& Add(std::string_view aName, int aNumber);

  // As it is sent, with its CR LF.
  std::string Line() const { return '{' + FMembers + "}\r\n"; }
  // As Line, led by the key of the component's run: it sees the key before the rest has come, so that a
  // request of ours never waits among strangers. A component of before the key takes it as any member.
  std::string KeyedLine(std::string_view aKey) const;
  // For the log: without aPassword, wherever it stands, and a long one without its middle.
  std::string Shown(std::string_view aPassword) const;

 private:
  TRequest& AddMember(std::string_view aName, std::string_view aJson);

  std::string FMembers;
};

}  // namespace dravik
