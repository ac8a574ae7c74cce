#include "desktop/controls/look.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <clocale>
#include <utility>

#include "platform/program.h"

namespace dravik {
namespace {

// Keeps the desktop's icon theme and habits out of our dialogs.
class TStyle final : public QProxyStyle {
 public:
  TStyle() : QProxyStyle("Fusion") {}

  int styleHint(StyleHint aHint, const QStyleOption* aOption, const QWidget* aWidget,
                QStyleHintReturn* aReturn) const override {
    switch (aHint) {
      case SH_DialogButtonBox_ButtonsHaveIcons:
      case SH_DialogButtonLayout:  // 0 puts OK before Cancel
      case SH_ComboBox_Popup:
      case SH_EtchDisabledText:
      case SH_UnderlineShortcut:
        return 0;
      case SH_LineEdit_PasswordCharacter:
        return '*';
      default:
        return QProxyStyle::styleHint(aHint, aOption, aWidget, aReturn);
    }
  }

  // The button of a tool bar's hidden buttons must be seen, or the controls behind it cannot be found.
  int pixelMetric(PixelMetric aMetric, const QStyleOption* aOption, const QWidget* aWidget) const override {
    if (aMetric == PM_ToolBarExtensionExtent) return 22;
    return QProxyStyle::pixelMetric(aMetric, aOption, aWidget);
  }
  QIcon standardIcon(StandardPixmap aIcon, const QStyleOption* aOption,
                     const QWidget* aWidget) const override {
    if (aIcon == SP_ToolBarHorizontalExtensionButton) return LoadIcon("TOOLBAR_MORE");
    return QProxyStyle::standardIcon(aIcon, aOption, aWidget);
  }

  // In our trees the selected row is the focused one, so it needs no second mark.
  void drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                     const QWidget* aWidget) const override {
    const QObject* owner = aOption ? aOption->styleObject : nullptr;
    if (aElement == PE_FrameFocusRect && owner && owner->inherits("QTreeView")) return;
    QProxyStyle::drawPrimitive(aElement, aOption, aPainter, aWidget);
  }
};

QPalette Palette() {
  using namespace colors;
  QPalette palette(kFace, kFace);
  const std::pair<QPalette::ColorRole, QColor> roles[] = {
      {QPalette::WindowText, kText},
      {QPalette::Text, kText},
      {QPalette::ButtonText, kText},
      {QPalette::Base, Qt::white},
      {QPalette::AlternateBase, QColor(0xf8, 0xfa, 0xfc)},
      {QPalette::Highlight, kAccent},
      {QPalette::HighlightedText, Qt::white},
      {QPalette::Link, kAccent},
      {QPalette::PlaceholderText, kDisabledText},
      {QPalette::Light, Qt::white},
      {QPalette::Mid, kBorder},
      {QPalette::Dark, kDisabledText},
  };
  for (const auto& [role, color] : roles) palette.setColor(role, color);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, kDisabledText);
  }
  return palette;
}

// Style sheets have no variables, so ours names its colours "@accent" and so on.
QString StyleSheet() {
  using namespace colors;
  QFile file(":/look.qss");
  file.open(QIODevice::ReadOnly);
  QString sheet = QString::fromUtf8(file.readAll());
  const std::pair<const char*, QColor> names[] = {
      {"@navy", kNavy}, {"@slate", kSlate},     {"@accent", kAccent},         {"@selection", kSelection},
      {"@text", kText}, {"@muted", kMutedText}, {"@disabled", kDisabledText}, {"@border", kBorder},
      {"@face", kFace}, {"@red", kRed},
  };
  for (const auto& [name, color] : names) sheet.replace(name, color.name());
  return sheet;
}

}  // namespace

void SetUpApplication(const QString& aName, const QString& aIconName) {
  // Qt has taken on the user's locale, in which C libraries would write numbers with a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setOrganizationName("Ostrel Systems");
  QApplication::setApplicationName(aName);
  QApplication::setStyle(new TStyle);
  QApplication::setPalette(Palette());
  QApplication::setWindowIcon(LoadIcon(aIconName));
  qApp->setStyleSheet(StyleSheet());
}

QIcon LoadIcon(const QString& aName) {
  const QString path = ":/icons/" + aName + ".svg";
  if (!QFile::exists(path)) return {};
  QIcon icon(path);
  icon.addFile(path, {}, QIcon::Selected);  // or Qt would tint it in a selected row
  return icon;
}

QFont FixedFont() {
  QFont font = QApplication::font();
  // Asked for where it is missing, it would bring a faint look-alike.
  const QString wanted = QFontDatabase::hasFamily("Courier New") ? "Courier New" : "DejaVu Sans Mono";
  font.setFamilies({wanted, QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  font.setStyleHint(QFont::Monospace);
  return font;
}

QString ProgramCaption(const QString& aProduct) {
  const TVersion version = ProductVersion();
  return QString("%1 v%2.%3 (%4 bit)  - Ostrel Systems")
      .arg(aProduct)
      .arg(version.FMajor)
      .arg(version.FMinor)
      .arg(sizeof(void*) * 8);
}

}  // namespace dravik
