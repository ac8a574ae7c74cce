#include "desktop/query/page/database_box.h"

namespace dravik {

TDatabaseBox::TDatabaseBox(const TQXDBDatabaseList& aDatabases, QWidget* aParent)
    : QComboBox(aParent), FDatabases(aDatabases) {
  connect(&FDatabases, &TQXDBDatabaseList::OnLoad, this, &TDatabaseBox::Refill);
  for (const auto change :
       {&TQXDBDatabaseList::OnAdd, &TQXDBDatabaseList::OnModify, &TQXDBDatabaseList::OnDelete}) {
    connect(&FDatabases, change, this, &TDatabaseBox::Refill);
  }
  connect(this, &QComboBox::currentTextChanged, this, [this] {
    FChosen = Database();
    emit OnChange();
  });
  Refill();
}

TDatabasePtr TDatabaseBox::Database() const {
  return FDatabases.GetDatabaseByName(currentText().toStdString());
}

void TDatabaseBox::Select(const std::string& aName) {
  const QSignalBlocker silence(this);
  setCurrentIndex(findText(QString::fromStdString(aName)));
  FChosen = Database();
}

void TDatabaseBox::Refill() {
  const QSignalBlocker silence(this);
  const TDatabasePtr chosen = FChosen.lock();
  const std::string name = chosen ? chosen->FName : currentText().toStdString();
  QStringList names;
  for (const TDatabasePtr& database : FDatabases.Databases())
    names << QString::fromStdString(database->FName);
  names.sort(Qt::CaseInsensitive);
  clear();
  addItems(names);
  Select(name);
}

}  // namespace dravik
