#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace dravik {

struct TRtfStyle {
  bool FBold = false;
  bool FItalic = false;
  QColor FColor;  // not valid for the usual colour

  bool operator==(const TRtfStyle&) const = default;
};

struct TRtfRun {
  QString FText;  // "\n" ends a paragraph
  TRtfStyle FStyle;
};

// The text of a rich-text document, with its paragraphs, bold, italic and colours. All else is passed over,
// and so is whatever is damaged.
std::vector<TRtfRun> ReadRtf(const QString& aDocument);

}  // namespace dravik
