#include "desktop/query/details/details_pane.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>

#include "desktop/controls/header_bar.h"
#include "desktop/controls/look.h"
#include "desktop/query/details/code_editor.h"
#include "desktop/query/details/hex_view.h"
#include "desktop/query/details/rtf_reader.h"
#include "desktop/query/widgets.h"

namespace dravik {

TDetailsPane::TDetailsPane(QWidget* aParent)
    : QWidget(aParent),
      FHeaderBar(new TQXHeaderBar),
      FViews(new QStackedWidget),
      FMemo(new QPlainTextEdit),
      FHexView(new THexView),
      FTextView(new TCodeEditor(hlNone)),
      FRichView(new QTextEdit) {
  FHeaderBar->SetShowButton(true);
  connect(FHeaderBar, &TQXHeaderBar::OnButtonClick, this, &TDetailsPane::OnClose);
  FMemo->setFont(FixedFont());
  FMemo->setReadOnly(true);
  FTextView->setReadOnly(true);
  FRichView->setReadOnly(true);
  for (QFrame* view : std::initializer_list<QFrame*>{FTextView, FMemo, FHexView, FRichView}) {
    FViews->addWidget(Borderless(view));
  }
  StackIn(this, {FHeaderBar, FViews}, FViews);
}

void TDetailsPane::ShowDetails(const TCellDetails& aDetails) {
  FHeaderBar->SetCaption(aDetails.FCaption);
  if (aDetails.FForm == dfBytes) {
    FHexView->SetBytes(aDetails.FBytes, aDetails.FGrouping);
    FViews->setCurrentWidget(FHexView);
  } else if (aDetails.FForm == dfRichText) {
    ShowRichText(aDetails.FText);
  } else {
    FTextView->SetHighlighter(aDetails.FForm == dfXml ? hlXml : aDetails.FForm == dfJson ? hlJson : hlNone);
    // The editor would end the text at a NUL.
    FTextView->setText(QString(aDetails.FText).replace(QChar::Null, u'␀'));
    FViews->setCurrentWidget(FTextView);
  }
}

void TDetailsPane::ShowRichText(const QString& aDocument) {
  FRichView->clear();
  QTextCursor cursor(FRichView->document());
  cursor.beginEditBlock();
  for (const auto& [text, style] : ReadRtf(aDocument)) {
    QTextCharFormat format;
    format.setFontWeight(style.FBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.FItalic);
    if (style.FColor.isValid()) format.setForeground(style.FColor);
    cursor.insertText(text, format);
  }
  cursor.endEditBlock();
  FViews->setCurrentWidget(FRichView);
}

void TDetailsPane::ShowMessage(const QString& aCaption, const QString& aText) {
  FHeaderBar->SetCaption(aCaption);
  FMemo->setPlainText(aText);
  FViews->setCurrentWidget(FMemo);
}

}  // namespace dravik
