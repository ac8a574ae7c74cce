#pragma once

#include <QByteArray>
#include <QString>

#include "desktop/query/data/result_set.h"

namespace dravik {

enum TDetailsForm { dfText, dfXml, dfJson, dfRichText, dfBytes };

// How the details pane presents one value.
struct TCellDetails {
  TDetailsForm FForm = dfText;
  QString FText;      // for every form but dfBytes
  QByteArray FBytes;  // UTF-16 for a Unicode field, UTF-8 for other texts
  int FGrouping = 1;  // the bytes that stand together
  QString FCaption;
};

// As bytes when aBinary; else in the form that the value's first and last characters suggest.
TCellDetails DescribeCell(const TResultField& aField, const TCell& aCell, bool aBinary);

// One element on each line. A text that is not well-formed is left as it is.
QString IndentXml(const QString& aText);

}  // namespace dravik
