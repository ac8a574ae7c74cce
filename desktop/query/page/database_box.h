#pragma once

#include <QComboBox>

#include "desktop/query/catalog/database_list.h"

namespace dravik {

// The choice of a page's database. It follows the chosen database through a change of name and is left empty
// when that is deleted: it never moves to another database by itself.
class TDatabaseBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit TDatabaseBox(const TQXDBDatabaseList& aDatabases, QWidget* aParent = nullptr);

  // Null when none is chosen.
  TDatabasePtr Database() const;
  void Select(const std::string& aName);

 signals:
  // The user has chosen another database.
  void OnChange();

 private:
  void Refill();

  const TQXDBDatabaseList& FDatabases;
  std::weak_ptr<TQXADODatabase> FChosen;
};

}  // namespace dravik
