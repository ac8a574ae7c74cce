#pragma once

#include <QTreeWidget>

#include "desktop/query/data/connection_items.h"

namespace dravik {

// A connection string as rows of "Parameter" and "Value"; one click edits a value. Passwords are masked.
class TQXADOParamsEdit final : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TQXADOParamsEdit(QWidget* aParent = nullptr);

  std::string ConnectionString() const;
  void SetConnectionString(std::string_view aText);

 signals:
  // The user has changed a value.
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
};

}  // namespace dravik
