#pragma once

#include <Qsci/qsciscintilla.h>

namespace dravik {

enum THighlighter { hlNone, hlSql, hlXml, hlJson };

// The editor of a page's SQL and the viewer of text values: UTF-8, fixed pitch, wrapped at words.
class TCodeEditor final : public QsciScintilla {
 public:
  explicit TCodeEditor(THighlighter aHighlighter, QWidget* aParent = nullptr);

  void SetHighlighter(THighlighter aHighlighter);
  void ShowLineNumbers();
};

}  // namespace dravik
