#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// What makes the desktop programs look like one product: colours, style sheet and icons.
//
// Icons are SVG files in the folder "icons" of a desktop library, named as the code asks for them
// (DB_SERVER.svg). All are drawn alike, so that any two can stand side by side:
//   - viewBox="0 0 16 16", whatever size they are shown at; one unit stays free on every side;
//   - outlines of stroke-width 1 with round caps and joins, on half units so that they are sharp;
//   - outlines in slate #44546a; bodies white, or light blue #dbe9f9 inside blue #1f6fc5;
//   - one more colour at most, for meaning: green #2e8b57 adds or runs, red #c93c37 removes or stops,
//     amber #c98a1b (body #fbe3b0) is for folders and waiting;
//   - no gradients, shadows or text.
namespace dravik {

namespace colors {
constexpr QColor kNavy(0x1b, 0x2f, 0x4b);  // banners and caption bars
constexpr QColor kSlate(0x44, 0x54, 0x6a);
constexpr QColor kAccent(0x1f, 0x6f, 0xc5);
constexpr QColor kSelection(0xdb, 0xe9, 0xf9);
constexpr QColor kText(0x1d, 0x27, 0x33);
constexpr QColor kMutedText(0x6b, 0x77, 0x87);
constexpr QColor kDisabledText(0x9a, 0xa4, 0xb1);
constexpr QColor kBorder(0xcf, 0xd6, 0xdf);
constexpr QColor kFace(0xf3, 0xf5, 0xf8);  // windows, tool bars, column titles
constexpr QColor kGreen(0x2e, 0x8b, 0x57);
constexpr QColor kRed(0xc9, 0x3c, 0x37);
}  // namespace colors

// Names the application and gives it our style, palette and window icon. Call it once, right after the
// QApplication was made. The style sheet knows these values of a widget's property "role":
// "primary" (a push button), "muted", "error" and "heading" (labels), "page" (a white QFrame), "card" (one
// with a border), and "banner" (a navy QFrame) with its "brand", "bannerNote" and "bannerTabs".
void SetUpApplication(const QString& aName, const QString& aIconName = "OSTREL");

// A null icon when no library of the program has one of that name.
QIcon LoadIcon(const QString& aName);

// For SQL and data: "Courier New" where it is installed, else the desktop's fixed-pitch font.
QFont FixedFont();

// aProduct + " v1.0 (64 bit)  - Ostrel Systems", with this build's version and word size.
QString ProgramCaption(const QString& aProduct);

}  // namespace dravik
