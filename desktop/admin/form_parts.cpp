#include "desktop/admin/form_parts.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "desktop/controls/look.h"

namespace dravik::admin {

QLabel* NewLabel(const QString& aText, const char* aRole) {
  auto* label = new QLabel(aText);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("role", aRole);
  return label;
}

QWidget* NewBrand(int aLogoSize) {
  auto* brand = new QWidget;
  auto* logo = new QLabel;
  logo->setPixmap(LoadIcon("OSTREL").pixmap(QSize(aLogoSize, aLogoSize), brand->devicePixelRatio()));
  QLabel* name = NewLabel("Ostrel Dravik Admin", "brand");
  QFont font = name->font();
  font.setPointSizeF(font.pointSizeF() * (1 + aLogoSize / 100.0));
  name->setFont(font);

  auto* row = new QHBoxLayout(brand);
  row->setContentsMargins({});
  row->setSpacing(10);
  row->addWidget(logo);
  row->addWidget(name);
  return brand;
}

QBoxLayout* Stack(QWidget* aParent, std::initializer_list<QWidget*> aWidgets) {
  auto* column = new QVBoxLayout(aParent);
  column->setContentsMargins({});
  column->setSpacing(0);
  for (QWidget* widget : aWidgets) column->addWidget(widget);
  return column;
}

QFormLayout* NewForm(QWidget* aParent) {
  auto* form = new QFormLayout(aParent);
  form->setContentsMargins(14, 12, 14, 6);
  form->setSpacing(6);
  return form;
}

void AddRow(QFormLayout* aForm, const QString& aLabel, QWidget* aField, QWidget* aRemark) {
  auto* label = new QLabel(aLabel);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance("Default Company:") + 10);
  label->setBuddy(aField);
  if (!aRemark) return aForm->addRow(label, aField);
  auto* row = new QHBoxLayout;
  row->addWidget(aField, 1);
  row->addWidget(aRemark, 1);
  aForm->addRow(label, row);
}

void ShowTextStarts(QWidget& aForm) {
  for (QLineEdit* edit : aForm.findChildren<QLineEdit*>()) edit->setCursorPosition(0);
}

}  // namespace dravik::admin
