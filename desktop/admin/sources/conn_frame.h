#pragma once

#include <QTabWidget>
#include <array>

#include "protocol/services/admin_service.h"

class QCheckBox;
class QLineEdit;

namespace dravik::admin {

class TQXKeyValueGrid;

// What tells one back end's frame from another's.
struct TBackend {
  const char* FType;
  const char* FHostExample;
  const char* FHostFormat;
  const char* FHostHint;
  bool FHasSchemaAndCompression;
};

// In the order of the list "Backend Type".
extern const std::array<TBackend, 3> kBackends;

// The part of a data source that depends on its back end: "Connectivity Details" and, when the source has
// any, "Parameters".
class TConnFrame final : public QTabWidget {
  Q_OBJECT

 public:
  explicit TConnFrame(const TBackend& aBackend);

  void LoadFrom(const TDataSourceRecord& aRecord);
  // Leaves alone what the frame has no field for.
  void SaveTo(TDataSourceRecord& aRecord) const;

 signals:
  // The user has changed a value.
  void OnChangeDetails();

 private:
  QLineEdit* NewEdit(const char* aName);
  QWidget* CreateDetailsPage(const TBackend& aBackend);
  QWidget* CreateParametersPage();

  QLineEdit* FHost;
  QLineEdit* FUsername;
  QLineEdit* FPassword;
  QLineEdit* FSchemaName = nullptr;  // these two only where the back end has them
  QCheckBox* FCompression = nullptr;
  TQXKeyValueGrid* FKeyValueGrid;
};

}  // namespace dravik::admin
