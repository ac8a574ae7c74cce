#include "desktop/query/details/code_editor.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>

#include <vector>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

using TStyleColors = std::initializer_list<std::pair<int, QColor>>;

template <typename TLexer>
TLexer* NewLexer(QObject* aOwner, TStyleColors aColors) {
  constexpr int kEveryStyle = -1;
  auto* lexer = new TLexer(aOwner);
  lexer->setDefaultFont(FixedFont());
  lexer->setDefaultPaper(Qt::white);
  lexer->setFont(FixedFont(), kEveryStyle);
  lexer->setPaper(Qt::white, kEveryStyle);
  lexer->setColor(colors::kText, kEveryStyle);
  for (const auto& [style, color] : aColors) lexer->setColor(color, style);
  return lexer;
}

QsciLexer* NewSqlLexer(QObject* aOwner) {
  using TSql = QsciLexerSQL;
  const QColor silver = colors::kDisabledText;
  auto* lexer = NewLexer<TSql>(aOwner, {{TSql::Comment, silver},
                                        {TSql::CommentLine, silver},
                                        {TSql::CommentDoc, silver},
                                        {TSql::Number, colors::kRed},
                                        {TSql::SingleQuotedString, colors::kAccent},
                                        {TSql::Keyword, colors::kNavy}});
  QFont bold = FixedFont();
  bold.setBold(true);
  lexer->setFont(bold, TSql::Keyword);
  return lexer;
}

QsciLexer* NewLexerFor(THighlighter aHighlighter, QObject* aOwner) {
  using TXml = QsciLexerXML;
  using TJson = QsciLexerJSON;
  switch (aHighlighter) {
    case hlSql:
      return NewSqlLexer(aOwner);
    case hlXml:
      return NewLexer<TXml>(aOwner, {{TXml::Tag, colors::kAccent},
                                     {TXml::XMLTagEnd, colors::kAccent},
                                     {TXml::Attribute, colors::kRed},
                                     {TXml::HTMLDoubleQuotedString, colors::kGreen},
                                     {TXml::HTMLComment, colors::kDisabledText}});
    case hlJson:
      return NewLexer<TJson>(aOwner, {{TJson::Property, colors::kAccent},
                                      {TJson::String, colors::kGreen},
                                      {TJson::Number, colors::kRed},
                                      {TJson::Keyword, colors::kRed}});
    default:
      return nullptr;
  }
}

}  // namespace

TCodeEditor::TCodeEditor(THighlighter aHighlighter, QWidget* aParent) : QsciScintilla(aParent) {
  setUtf8(true);
  setWrapMode(WrapWord);
  setTabWidth(2);
  setIndentationsUseTabs(true);
  setFrameShape(NoFrame);
  setMargins(1);
  SendScintilla(SCI_SETMARGINLEFT, 0UL, 6L);
  SendScintilla(SCI_SETEXTRAASCENT, 2);
  setSelectionBackgroundColor(colors::kSelection.darker(108));
  resetSelectionForegroundColor();
  SetHighlighter(aHighlighter);
}

void TCodeEditor::SetHighlighter(THighlighter aHighlighter) {
  const std::unique_ptr<QsciLexer> previous(lexer());
  setLexer(NewLexerFor(aHighlighter, this));
  setFont(FixedFont());
  setColor(colors::kText);
}

void TCodeEditor::ShowLineNumbers() {
  setMarginLineNumbers(0, true);
  setMarginsFont(FixedFont());
  setMarginsBackgroundColor(colors::kFace);
  setMarginsForegroundColor(colors::kDisabledText);
  const auto fit = [this] { setMarginWidth(0, QString::number(std::max(lines(), 100)) + "0"); };
  fit();
  connect(this, &QsciScintilla::linesChanged, this, fit);
}

std::string TCodeEditor::Selection() const {
  std::vector<char> text(SendScintilla(SCI_GETSELTEXT) + 1);
  SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void*>(text.data()));
  return text.data();
}

}  // namespace dravik
