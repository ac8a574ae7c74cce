#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>

namespace dravik {

enum THighlighter { hlNone, hlSql, hlXml, hlJson };

// The editor of a page's SQL and the viewer of text values: UTF-8, fixed pitch, wrapped at words.
class TCodeEditor final : public QsciScintilla {
 public:
  explicit TCodeEditor(THighlighter aHighlighter, QWidget* aParent = nullptr);

  void SetHighlighter(THighlighter aHighlighter);
  void ShowLineNumbers();

  // Empty when nothing is selected. In place of hasSelectedText and selectedText, which go by a flag that
  // stays set after the selection has been typed over.
  std::string Selection() const;
};

}  // namespace dravik
