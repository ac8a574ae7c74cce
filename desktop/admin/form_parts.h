#pragma once

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QFormLayout;
class QLabel;
class QWidget;

// The pieces that the tool's forms are put together from.
namespace dravik::admin {

// Screen readers and tests know a control by its name.
template <typename TWidget>
TWidget* Named(const char* aName) {
  auto* widget = new TWidget;
  widget->setObjectName(aName);
  return widget;
}

// Plain text, never markup, in one of the style sheet's roles.
QLabel* NewLabel(const QString& aText, const char* aRole);

// The logo and the product's name, for a banner.
QWidget* NewBrand(int aLogoSize);

// Lays the widgets out in aParent, one above the other and edge to edge.
QBoxLayout* Stack(QWidget* aParent, std::initializer_list<QWidget*> aWidgets);

// A form of the properties frame. The labels of AddRow are equally wide, so that the fields of all forms line
// up.
QFormLayout* NewForm(QWidget* aParent);
void AddRow(QFormLayout* aForm, const QString& aLabel, QWidget* aField, QWidget* aRemark = nullptr);

// After a load: each line edit of aForm that holds more than it can show shows the start of its text, which
// names the thing, and not its end.
void ShowTextStarts(QWidget& aForm);

}  // namespace dravik::admin
