#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"

// The services' values as JSON. For this folder's own sources only: it brings the whole JSON library along.
namespace dravik {

using TJson = nlohmann::ordered_json;

// JSON that is not what the declaration says.
struct EJsonMismatch : Exception {
  using Exception::Exception;
};

// A discarded value for a text that is not JSON, or is nested deeper or spread wider than any of ours.
TJson ParseJson(std::string_view aText);
// Bytes that are not UTF-8 become U+FFFD.
std::string JsonText(const TJson& aValue);

template <typename TRecord, typename TValue>
struct TRecordField {
  const char* FName;
  TValue TRecord::*FMember;
};
template <typename TRecord, typename TValue>
TRecordField(const char*, TValue TRecord::*) -> TRecordField<TRecord, TValue>;

// Each record specialises this with a tuple of its TRecordField, in the order in which they travel.
template <typename TRecord>
constexpr auto kFieldsOf = std::tuple{};

template <typename TRecord, typename TVisit>
void ForEachField(TVisit aVisit) {
  std::apply([&](const auto&... field) { (aVisit(field.FName, field.FMember), ...); }, kFieldsOf<TRecord>);
}

template <typename TValue>
concept IsRecord = std::tuple_size_v<std::remove_const_t<decltype(kFieldsOf<TValue>)>> != 0;

template <typename TValue>
concept IsList = std::is_same_v<TValue, std::vector<typename TValue::value_type>>;

// A caller may leave out the fields that it has no use for; an answer must be whole.
enum TMissingFields { mfDefault, mfRefuse };

template <typename TValue>
TJson ToJson(const TValue& aValue) {
  if constexpr (IsRecord<TValue>) {
    TJson object = TJson::object();
    ForEachField<TValue>([&](const char* name, auto member) { object[name] = ToJson(aValue.*member); });
    return object;
  } else if constexpr (IsList<TValue>) {
    TJson array = TJson::array();
    for (const auto& element : aValue) array.push_back(ToJson(element));
    return array;
  } else {
    return aValue;
  }
}

// aName is what the value is called in the message of EJsonMismatch. Nothing is converted: "1" is no number.
void FromJson(const TJson& aJson, std::string_view aName, TMissingFields aMissing, std::string& aValue);
void FromJson(const TJson& aJson, std::string_view aName, TMissingFields aMissing, std::int32_t& aValue);
void FromJson(const TJson& aJson, std::string_view aName, TMissingFields aMissing, std::int64_t& aValue);
void FromJson(const TJson& aJson, std::string_view aName, TMissingFields aMissing, bool& aValue);

template <typename TValue>
  requires IsRecord<TValue> || IsList<TValue>
void FromJson(const TJson& aJson, std::string_view aName, TMissingFields aMissing, TValue& aValue) {
  if constexpr (IsList<TValue>) {
    if (!aJson.is_array()) throw EJsonMismatch("\"{}\" must be an array.", aName);
    for (const TJson& element : aJson) FromJson(element, aName, aMissing, aValue.emplace_back());
  } else {
    if (!aJson.is_object()) throw EJsonMismatch("\"{}\" must be an object.", aName);
    ForEachField<TValue>([&](const char* name, auto member) {
      if (const auto found = aJson.find(name); found != aJson.end()) {
        FromJson(*found, name, aMissing, aValue.*member);
      } else if (aMissing == mfRefuse) {
        throw EJsonMismatch("\"{}\" is missing.", name);
      }
    });
  }
}

// The type as the contract writes it, such as [{Mnm:text,Name:text}].
template <typename TValue>
std::string TypeText() {
  if constexpr (IsRecord<TValue>) {
    std::vector<std::string> fields;
    ForEachField<TValue>([&]<typename TField>(const char* name, TField TValue::*) {
      fields.push_back(fmt::format("{}:{}", name, TypeText<TField>()));
    });
    return "{" + Join(fields, ",") + "}";
  } else if constexpr (IsList<TValue>) {
    return "[" + TypeText<typename TValue::value_type>() + "]";
  } else if constexpr (std::is_same_v<TValue, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<TValue, bool>) {
    return "boolean";
  } else if constexpr (std::is_void_v<TValue>) {
    return "none";
  } else if constexpr (std::is_same_v<TValue, std::int64_t>) {
    return "int64";
  } else {
    static_assert(std::is_same_v<TValue, std::int32_t>);
    return "int32";
  }
}

}  // namespace dravik
