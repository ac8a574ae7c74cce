#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/query/data/data_connection.h"

namespace dravik {

// The type tables hold members of these two as numbers, so their order is fixed.
enum TQXDBObjectType {
  otUndefined,
  otDatabase,
  otCatalog,
  otSchema,
  otObjectType,
  otTable,
  otTableFieldGroup,
  otTableIndexGroup,
  otProcedure,
  otFunction,
  otOtherObject,
  otParameter,
  otTableField,
  otTableIndex,
  otIndexField
};

enum TQXDBImageIndex {
  iiDatabase,
  iiCatalog,
  iiSchema,
  iiFolder,
  iiTable,
  iiView,
  iiProcedure,
  iiFunction,
  iiField,
  iiFieldXType,
  iiIndex,
  iiIndexBTree,
  iiIndexHash,
  iiIndexContent,
  iiIndexPrimary,
  iiSynonym,
  iiParamIn,
  iiParamOut,
  iiParamInOut,
  iiParamRtn,
  iiHourGlass,
  iiUnknown
};

// Something that the explorer shows. For the window's thread: loaders work on copies.
class TQXDBObject {
 public:
  TQXDBObject(std::string aName, TQXDBImageIndex aImage, std::string aDetails = {})
      : FName(std::move(aName)), FDetails(std::move(aDetails)), FImageIndex(aImage) {}
  virtual ~TQXDBObject() = default;

  std::string FName;
  std::string FDescription;
  bool FObjectsLoaded = false;  // its children have been read

  // While a loader works on the object, these are the loader's text and the hourglass.
  const std::string& Details() const { return FProgress ? *FProgress : FDetails; }
  TQXDBImageIndex ImageIndex() const { return FProgress ? iiHourGlass : FImageIndex; }

  void UpdateDetails(std::string aDetails) { FDetails = std::move(aDetails); }
  void ShowProgress(std::string_view aText) { FProgress = aText; }
  void RestoreLook() { FProgress.reset(); }

 private:
  std::string FDetails;
  TQXDBImageIndex FImageIndex;
  std::optional<std::string> FProgress;
};

// A table, view, procedure, function or synonym.
class TQXDBItem final : public TQXDBObject {
 public:
  TQXDBItem(TObjectName aName, TQXDBImageIndex aImage)
      : TQXDBObject(aName.FName, aImage), FFullName(std::move(aName)) {}

  const TObjectName FFullName;
};

}  // namespace dravik
