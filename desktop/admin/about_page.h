#pragma once

#include <QFrame>

namespace dravik::admin {

class TAboutPage final : public QFrame {
  Q_OBJECT

 public:
  TAboutPage();
};

}  // namespace dravik::admin
