#pragma once

#include <QDialog>

#include "desktop/query/data/connection_items.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace dravik {

// Composes a connection string from the driver manager's data sources and drivers.
class TDataLinkDialog final : public QDialog {
  Q_OBJECT

 public:
  TDataLinkDialog(std::string_view aConnectionString, QWidget* aParent);

  // Empty while neither a data source nor a driver is chosen.
  std::string ConnectionString() const;

 private:
  void LayOut();
  void Load(std::string_view aConnectionString);

  QRadioButton* FUseSource;
  QRadioButton* FUseDriver;
  QComboBox* FSource;
  QComboBox* FDriver;
  QLineEdit* FUser;
  QLineEdit* FPassword;
  QLineEdit* FOthers;
  std::string FOriginalOthers;  // with the passwords that FOthers masks
};

}  // namespace dravik
