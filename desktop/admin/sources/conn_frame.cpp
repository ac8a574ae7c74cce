#include "desktop/admin/sources/conn_frame.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "desktop/admin/form_parts.h"
#include "desktop/admin/sources/key_value_grid.h"

namespace dravik::admin {
namespace {

constexpr int kParametersPage = 1;

// A hint is read as markup, and ours hold angle brackets.
QString Hint(const char* aText) {
  return "<qt>" + QString(aText).toHtmlEscaped() + "</qt>";
}

}  // namespace

const std::array<TBackend, 3> kBackends{{
    {"ORACLE", "(ex.: 192.168.0.2:8001/test)", "<IP/host name> [: <port>] / <service name>",
     "Specify host name or IP address of the database server together with the service name. Optional port "
     "may be provided. Format: <IP/host name> [: <port>] / <service name>",
     true},
    {"MSSQL", "(ex.: 192.168.0.2:8001/test)", "<IP/host name> [: <port>] / <database name>",
     "Specify host name or IP address of the database server together with the database name. Optional port "
     "may be provided. Format: <IP/host name> [: <port>] / <database name>",
     false},
    {"TAFC", "(ex.: 192.168.0.2)", "<IP/host name>", "Specify host name or IP address of the TAFC server",
     false},
}};

TConnFrame::TConnFrame(const TBackend& aBackend)
    : FHost(NewEdit("edHost")),
      FUsername(NewEdit("edUsername")),
      FPassword(NewEdit("edPassword")),
      FKeyValueGrid(Named<TQXKeyValueGrid>("KeyValueGrid")) {
  addTab(CreateDetailsPage(aBackend), "Connectivity Details");
  addTab(CreateParametersPage(), "Parameters");
}

QLineEdit* TConnFrame::NewEdit(const char* aName) {
  auto* edit = Named<QLineEdit>(aName);
  connect(edit, &QLineEdit::textEdited, this, &TConnFrame::OnChangeDetails);
  return edit;
}

QWidget* TConnFrame::CreateDetailsPage(const TBackend& aBackend) {
  QLabel* example = NewLabel(aBackend.FHostExample, "muted");
  example->setToolTip(Hint(aBackend.FHostFormat));
  FHost->setToolTip(Hint(aBackend.FHostHint));
  FHost->setMinimumWidth(fontMetrics().horizontalAdvance('0') * 26);
  FPassword->setEchoMode(QLineEdit::Password);
  FPassword->setPlaceholderText("Leave empty to keep the stored password");

  auto* page = new QWidget;
  QFormLayout* form = NewForm(page);
  AddRow(form, "DB Host:", FHost, example);
  AddRow(form, "Username:", FUsername);
  AddRow(form, "Password:", FPassword);
  if (aBackend.FHasSchemaAndCompression) {
    FSchemaName = NewEdit("edSchemaName");
    FCompression = Named<QCheckBox>("cbCompression");
    connect(FCompression, &QCheckBox::clicked, this, &TConnFrame::OnChangeDetails);
    AddRow(form, "Schema name:", FSchemaName);
    AddRow(form, "Compression:", FCompression);
  }
  return page;
}

QWidget* TConnFrame::CreateParametersPage() {
  FKeyValueGrid->setColumnWidth(0, 200);
  FKeyValueGrid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  connect(FKeyValueGrid, &TQXKeyValueGrid::OnChangeValue, this, &TConnFrame::OnChangeDetails);
  connect(FKeyValueGrid, &TQXKeyValueGrid::OnTyping, this, &TConnFrame::OnChangeDetails);
  auto* page = new QWidget;
  Stack(page, {FKeyValueGrid})->setContentsMargins(14, 12, 14, 0);
  return page;
}

void TConnFrame::LoadFrom(const TDataSourceRecord& aRecord) {
  FHost->setText(QString::fromStdString(aRecord.FHost));
  FUsername->setText(QString::fromStdString(aRecord.FUser));
  FPassword->setText(QString::fromStdString(aRecord.FPassword));
  if (FSchemaName) {
    FSchemaName->setText(QString::fromStdString(aRecord.FSchema));
    FCompression->setChecked(aRecord.FCompression);
  }
  FKeyValueGrid->LoadFrom(aRecord.FParameters);
  setTabVisible(kParametersPage, !aRecord.FParameters.empty());
  ShowTextStarts(*this);
}

void TConnFrame::SaveTo(TDataSourceRecord& aRecord) const {
  aRecord.FHost = FHost->text().toStdString();
  aRecord.FUser = FUsername->text().toStdString();
  aRecord.FPassword = FPassword->text().toStdString();
  if (FSchemaName) {
    aRecord.FSchema = FSchemaName->text().toStdString();
    aRecord.FCompression = FCompression->isChecked();
  }
  FKeyValueGrid->SaveTo(aRecord.FParameters);
}

}  // namespace dravik::admin
