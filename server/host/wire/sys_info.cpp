#include "server/host/wire/sys_info.h"

#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

// The JSON parser insists on UTF-8, so each byte above ASCII passes through it as a private-use character.
constexpr char32_t kFirstDisguise = 0x10FE00;
constexpr int kFirstHighByte = 0x80;
constexpr int kLastHighByte = 0xFF;

std::string Disguised(std::string_view aBytes) {
  std::string text;
  for (const char byte : aBytes) {
    const auto value = static_cast<unsigned char>(byte);
    AppendUtf8(text, value < kFirstHighByte ? value : kFirstDisguise + value);
  }
  return text;
}

std::string Undisguised(std::string aText) {
  for (int value = kFirstHighByte; value <= kLastHighByte; ++value) {
    const std::string byte(1, static_cast<char>(value));
    aText = ReplaceAll(aText, Disguised(byte), byte);
  }
  return aText;
}

std::string Member(const nlohmann::json& aObject, const char* aName) {
  const auto found = aObject.find(aName);
  return found != aObject.end() && found->is_string() ? Undisguised(found->get<std::string>()) : "";
}

void Require(bool aCondition, const char* aMessage) {
  if (!aCondition) throw EAssertionFailed(aMessage);
}

}  // namespace

TSysInfo TSysInfo::Parse(std::string_view aReply) {
  const auto object = nlohmann::json::parse(Disguised(aReply), nullptr, /*allow_exceptions=*/false);
  TT24Marks marks{Member(object, "IDM"), Member(object, "FM"), Member(object, "VM"), Member(object, "SM")};
  Require(!marks.FIDM.empty() && !marks.FFM.empty() && !marks.FVM.empty() && !marks.FSM.empty(),
          "Assertion failure");
  Require(marks.FIDM != marks.FFM, "IDM shall be different from FM");
  Require(marks.FFM != marks.FVM, "FM shall be different from VM");
  Require(marks.FVM != marks.FSM, "VM shall be different from SM");

  TSysInfo info{.FSeparator = Member(object, "OS") == "UNIX" ? "\n" : "\r\n"};
  if (marks.FIDM + marks.FFM + marks.FVM + marks.FSM != "\xFF\xFE\xFD\xFC") {
    info.FMarks = std::make_shared<const TT24Marks>(std::move(marks));
  }
  return info;
}

}  // namespace dravik
