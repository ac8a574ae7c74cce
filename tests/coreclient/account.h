#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/host/wire/reply.h"
#include "tests/support/bank/component.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// An account that a test fills by hand, behind the component. Here "|", "^", "]" and "~" stand for the marks.
class TAccountTest : public testing::Test {
 protected:
  using TMembers = std::vector<std::pair<std::string, std::string>>;

  static std::string Marked(std::string_view aText) {
    return TranslateChars(aText, "|^]~", "\xFF\xFE\xFD\xFC");
  }
  static std::string Shown(std::string_view aText) {
    return TranslateChars(aText, "\xFF\xFE\xFD\xFC", "|^]~");
  }

  // "F.T" has the stored columns A and B, the local column L, the pointer P to B, and the computed columns I
  // and (the bank's own) U.
  TAccountTest() {
    AddFile("F.T");
    AddFile("F.STANDARD.SELECTION");
    Define("T");
  }

  void AddFile(const std::string& aName) {
    FFolder.Write("VOC/" + aName, "F\ndata/" + aName + "\n");
    create_directories(FFolder / "data" / aName);
  }
  void Define(const std::string& aApplication) {
    Put(aApplication, "@ID]A]B]LOCAL.REF]P]I^D]D]D]D]P]I^0]1]2]3]B]A*2^^^^^^^^^^^^L]U^^LOCAL.REF<1,2>]L*2",
        "F.STANDARD.SELECTION");
  }
  void Put(const std::string& aId, std::string_view aContent, const std::string& aFile = "F.T") {
    FFolder.Write("data/" + aFile + "/" + aId, Marked(ReplaceAll(aContent, "^", "\n")) + "\n");
  }
  void AddProgram(const std::string& aName, const std::string& aScript) {
    permissions(FFolder.Write("programs/" + aName, "#!/bin/sh\n" + aScript + "\n"),
                std::filesystem::perms::owner_all);
  }

  void Start(TComponentOptions aOptions = {}) { FComponent.emplace(FFolder.Path(), std::move(aOptions)); }

  // The reply, or "!" and the error's message. "Table" is "F.T" unless aMembers says otherwise.
  std::string Ask(std::string_view aCommand, const TMembers& aMembers = {}) const try {
    TRequest request(aCommand);
    request.Add("Table", "F.T");
    for (const auto& [name, value] : aMembers) request.Add(name, value);
    return Shown(FComponent->Ask(request));
  } catch (const EjBaseException& error) {
    return '!' + std::string(error.what());
  }

  // The lines of all the batches of a selection.
  std::string Select(const TMembers& aMembers = {}) const {
    std::string batches = Ask("PREPARE", aMembers);
    if (batches.starts_with('!')) return batches;
    std::vector<std::string> replies;
    for (const std::string_view batch : Split(batches, '\n')) replies.push_back(Read(batch));
    return Join(replies, "\n");
  }
  std::string Read(std::string_view aBatch) const { return Ask("READ.BATCH", {{"Id", std::string(aBatch)}}); }

  TTempFolder FFolder;
  std::optional<TComponent> FComponent;
};

}  // namespace dravik::test
