#include "protocol/services/json_codec.h"

namespace dravik {
namespace {

// Measures a text before it is built: 16 MB of "[" would otherwise become a gigabyte of arrays, and the
// library finds an object's members by linear search.
class TShapeCheck final : public nlohmann::json_sax<TJson> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return ++FMembers.back() <= kMaxMembers; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const TJson::exception&) override { return false; }

 private:
  static constexpr std::size_t kMaxDepth = 16;
  static constexpr int kMaxMembers = 64;
  static constexpr int kMaxValues = 500'000;

  bool Value() { return ++FValues <= kMaxValues; }
  bool Open() {
    FMembers.push_back(0);
    return FMembers.size() <= kMaxDepth && Value();
  }
  bool Close() {
    FMembers.pop_back();
    return true;
  }

  std::vector<int> FMembers;  // of each open object or array
  int FValues = 0;
};

}  // namespace

TJson ParseJson(std::string_view aText) {
  TShapeCheck check;
  if (!TJson::sax_parse(aText, &check)) return TJson::value_t::discarded;
  return TJson::parse(aText);
}

std::string JsonText(const TJson& aValue) {
  return aValue.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

void FromJson(const TJson& aJson, std::string_view aName, TMissingFields, std::string& aValue) {
  if (!aJson.is_string()) throw EJsonMismatch("\"{}\" must be a text.", aName);
  aJson.get_to(aValue);
}

void FromJson(const TJson& aJson, std::string_view aName, TMissingFields, std::int32_t& aValue) {
  if (!aJson.is_number_integer() || aJson.get<double>() < INT32_MIN || aJson.get<double>() > INT32_MAX) {
    throw EJsonMismatch("\"{}\" must be a 32-bit integer.", aName);
  }
  aJson.get_to(aValue);
}

void FromJson(const TJson& aJson, std::string_view aName, TMissingFields, std::int64_t& aValue) {
  // A number beyond 63 bits is read as unsigned.
  if (!aJson.is_number_integer() || (aJson.is_number_unsigned() && aJson.get<std::uint64_t>() > INT64_MAX)) {
    throw EJsonMismatch("\"{}\" must be a 64-bit integer.", aName);
  }
  aJson.get_to(aValue);
}

void FromJson(const TJson& aJson, std::string_view aName, TMissingFields, bool& aValue) {
  if (!aJson.is_boolean()) throw EJsonMismatch("\"{}\" must be true or false.", aName);
  aJson.get_to(aValue);
}

}  // namespace dravik
