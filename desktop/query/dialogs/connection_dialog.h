#pragma once

#include <QDialog>
#include <functional>

#include "desktop/query/catalog/database_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dravik {

class TQXADOParamsEdit;
class TQXComboEdit;

// Edits one registered database.
class TQXADOConnDlg final : public QDialog {
  Q_OBJECT

 public:
  // "OK" hands the settings to aApply. What that raises is shown, and the dialog stays open.
  TQXADOConnDlg(const TDatabaseSettings& aDatabase, std::function<void(const TDatabaseSettings&)> aApply,
                QWidget* aParent);

  void accept() override;

 private:
  void LayOut();
  QLayout* LayOutOptions();
  void LoadFrom(const TDatabaseSettings& aDatabase);
  TDatabaseSettings Entered() const;
  void SetConnectionString(std::string_view aText);
  void ShowConnectionString();
  void ParseTypedText();
  void RunDataLink();

  std::function<void(const TDatabaseSettings&)> FApply;
  QLineEdit* FName;
  QLineEdit* FDescription;
  TQXComboEdit* FConnectionString;
  TQXADOParamsEdit* FParams;
  QComboBox* FDatabaseClass;
  QComboBox* FIsolationLevel;
  QComboBox* FConnectMode;
  QButtonGroup* FCursorLocation;
  QCheckBox* FKeepAlive;
  QCheckBox* FShared;
  QCheckBox* FRunAsync;
};

}  // namespace dravik
