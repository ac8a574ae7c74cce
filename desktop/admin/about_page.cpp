#include "desktop/admin/about_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "desktop/admin/form_parts.h"
#include "desktop/controls/look.h"
#include "platform/program.h"

namespace dravik::admin {
namespace {

constexpr const char* kDescription =
    "Dravik gives SQL access to the data of a T24 core-banking system. It reads multi-valued records from "
    "jBASE, Oracle or SQL Server and serves them as typed rows to any ODBC application.\n\n"
    "This tool maintains the data sources of a Dravik server, and shows and cancels the queries that run on "
    "it.";

QLayout* CreateContact() {
  QLabel* product = NewLabel("Ostrel Dravik Admin", "heading");
  QFont large = product->font();
  large.setPointSizeF(large.pointSizeF() * 1.9);
  product->setFont(large);
  const TVersion version = ProductVersion();

  auto* link = new QLabel(R"(<a href="https://www.ostrel.example/">Ostrel Systems</a>)");
  link->setOpenExternalLinks(true);
  auto* address = new QLineEdit("support@ostrel.example");
  address->setReadOnly(true);
  address->setMinimumWidth(address->fontMetrics().horizontalAdvance(address->text()) + 30);
  auto* mail = new QHBoxLayout;
  mail->addWidget(new QLabel("e-mail:"));
  mail->addWidget(address);
  mail->addStretch();

  auto* column = new QVBoxLayout;
  column->setSpacing(8);
  column->addWidget(product);
  column->addWidget(NewLabel(
      QString::asprintf("Version %d.%d.%d", version.FMajor, version.FMinor, version.FPatch), "muted"));
  column->addSpacing(12);
  column->addWidget(link);
  column->addLayout(mail);
  return column;
}

}  // namespace

TAboutPage::TAboutPage() {
  setProperty("role", "card");
  auto* logo = new QLabel;
  logo->setPixmap(LoadIcon("OSTREL").pixmap(QSize(112, 112), devicePixelRatio()));
  auto* top = new QHBoxLayout;
  top->addLayout(CreateContact());
  top->addStretch();
  top->addWidget(logo);

  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet("background: " + colors::kBorder.name());
  auto* description = new QLabel(kDescription);
  description->setWordWrap(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 36, 40, 24);
  column->setSpacing(22);
  column->addLayout(top);
  column->addWidget(line);
  column->addWidget(description);
  column->addStretch();
}

}  // namespace dravik::admin
