#pragma once

#include <array>
#include <optional>

#include "protocol/http/rest_client.h"
#include "protocol/services/json_codec.h"

// Derives a service's contract, its client calls and its server dispatch from one table of its methods, so
// that the three cannot drift apart.
namespace dravik {

// One method of an interface, with the names under which the contract shows it and its arguments.
template <auto Member, typename = decltype(Member)>
struct TMethod;

template <auto Member, typename TInterface, typename TReturn, typename... TArguments>
struct TMethod<Member, TReturn (TInterface::*)(TArguments...)> {
  using TResult = TReturn;

  std::string Signature() const {
    std::vector<std::string> arguments;
    (arguments.push_back(
         fmt::format("{}:{}", FArgumentNames[arguments.size()], TypeText<std::decay_t<TArguments>>())),
     ...);
    return fmt::format("{}({}):{}", FName, Join(arguments, ","), TypeText<TResult>());
  }

  // The result; nothing for a procedure.
  std::optional<TJson> Invoke(TInterface& aService, std::string_view aBody) const {
    const auto call = [&](const auto&... argument) { return (aService.*Member)(argument...); };
    if constexpr (std::is_void_v<TResult>) {
      std::apply(call, ReadArguments(aBody));
      return std::nullopt;
    } else {
      return ToJson(std::apply(call, ReadArguments(aBody)));
    }
  }

  auto ReadArguments(std::string_view aBody) const try {
    const TJson json = aBody.empty() ? TJson::array() : ParseJson(aBody);
    if (!json.is_array() || json.size() != sizeof...(TArguments)) {
      throw EJsonMismatch("the body must be a JSON array of {} argument(s).", sizeof...(TArguments));
    }
    std::tuple<std::decay_t<TArguments>...> arguments;
    std::size_t place = 0;
    std::apply(
        [&](auto&... value) {
          ((FromJson(json[place], FArgumentNames[place], mfDefault, value), ++place), ...);
        },
        arguments);
    return arguments;
  } catch (const EJsonMismatch& error) {
    throw ERestError(400, fmt::format("{}: {}", FName, error.what()));
  }

  const char* FName;
  std::array<const char*, sizeof...(TArguments)> FArgumentNames;
};

// What an answer's "result" is.
enum TResultForm {
  rfObject,  // {"Result":value}
  rfArray,   // the outputs in order: the fields of a record, else the one value
};

template <typename... TMethods>
class TService {
 public:
  constexpr TService(std::string_view aName, std::string_view aId, TResultForm aForm, TMethods... aMethods)
      : FName(aName), FId(aId), FForm(aForm), FMethods(aMethods...) {}

  template <typename TInterface>
  std::string Serve(TInterface& aService, std::string_view aMethod, std::string_view aBody) const {
    if (aMethod == kContractMethod) return Answer(Contract());
    std::optional<std::string> answer;
    ForEachMethod([&](const auto& method) {
      if (SameText(aMethod, method.FName)) answer = Answer(method.Invoke(aService, aBody));
    });
    if (!answer) throw ERestError(404, fmt::format("{} has no method \"{}\".", FName, aMethod));
    return std::move(*answer);
  }

  void CheckContract(TRestClient& aClient) const {
    if (Request<std::string>(aClient, kContractMethod, TJson::array()) != Contract()) {
      throw ERestError(0, fmt::format("The server's contract of {} differs from this client's.", FName));
    }
  }

  template <auto Member>
  auto Call(TRestClient& aClient, const auto&... aArguments) const {
    TJson arguments = TJson::array();
    (arguments.push_back(ToJson(aArguments)), ...);
    const auto& method = std::get<TMethod<Member>>(FMethods);
    return Request<typename TMethod<Member>::TResult>(aClient, method.FName, arguments);
  }

 private:
  static constexpr std::string_view kContractMethod = "_contract_";

  void ForEachMethod(auto aVisit) const {
    std::apply([&](const auto&... method) { (aVisit(method), ...); }, FMethods);
  }

  std::string Contract() const {
    std::string text = fmt::format("{} {}", FName, FId);
    ForEachMethod([&](const auto& method) { text += "; " + method.Signature(); });
    return text;
  }

  std::string Answer(const std::optional<TJson>& aValue) const {
    TJson result = FForm == rfObject ? TJson::object() : TJson::array();
    if (aValue && FForm == rfObject) {
      result["Result"] = *aValue;
    } else if (aValue && aValue->is_object()) {
      for (const TJson& output : *aValue) result.push_back(output);
    } else if (aValue) {
      result.push_back(*aValue);
    }
    return JsonText({{"result", std::move(result)}});
  }

  template <typename TResult>
  TResult Request(TRestClient& aClient, std::string_view aMethod, const TJson& aArguments) const {
    const std::string name = fmt::format("{}.{}", FName, aMethod);
    const TJson answer = ParseJson(aClient.Post(name, JsonText(aArguments)));
    try {
      return ReadResult<TResult>(answer.at("result"));
    } catch (const std::exception& error) {
      throw ERestError(0, fmt::format("The answer to {} cannot be read: {}", name, error.what()));
    }
  }

  template <typename TResult>
  TResult ReadResult(const TJson& aResult) const {
    if constexpr (!std::is_void_v<TResult>) {
      TResult value{};
      if (FForm == rfArray && IsRecord<TResult>) {
        std::size_t place = 0;
        ForEachField<TResult>([&](const char* name, auto member) {
          FromJson(aResult.at(place++), name, mfRefuse, value.*member);
        });
      } else {
        FromJson(FForm == rfArray ? aResult.at(0) : aResult.at("Result"), "Result", mfRefuse, value);
      }
      return value;
    }
  }

  std::string_view FName;
  std::string_view FId;
  TResultForm FForm;
  std::tuple<TMethods...> FMethods;
};

}  // namespace dravik
