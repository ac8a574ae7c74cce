#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "driver/odbc/dsn/dsn_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dravik::driver {

// The dialog "DSN Config": edits the data source aName, or a new one when that is empty. It closes with OK
// only once the data source has been saved.
class TfDSNSettings final : public QDialog {
 public:
  TfDSNSettings(std::string aDriver, std::string aName);

  void accept() override;

 private:
  void LayOut();
  void Show(const TDSNSettings& aSettings);
  TDSNSettings Entered() const;
  void btConnectClick();
  void btConnectAliasClick();
  // Whether aWork went through; if not, the user has been told why.
  bool Attempt(const std::function<void()>& aWork);

  const std::string FDriver;
  const std::string FOldDSNName;

  QLineEdit* edName;
  QLineEdit* edHost;
  QPushButton* btConnect;
  QComboBox* cbAlias;
  QPushButton* btConnectAlias;
  QLabel* lbEnvironment;
  QComboBox* cbCompany;
  QCheckBox* cbAutoExpand;
  QComboBox* cbLogLevel;
};

}  // namespace dravik::driver
