#pragma once

#include <QWidget>

#include "desktop/query/details/cell_details.h"

class QPlainTextEdit;
class QStackedWidget;
class QTextEdit;

namespace dravik {

class TCodeEditor;
class THexView;
class TQXHeaderBar;

// Shows, under a caption bar, either one value in its form or a message.
class TDetailsPane final : public QWidget {
  Q_OBJECT

 public:
  explicit TDetailsPane(QWidget* aParent = nullptr);

  void ShowDetails(const TCellDetails& aDetails);
  void ShowMessage(const QString& aCaption, const QString& aText);

 signals:
  void OnClose();

 private:
  void ShowRichText(const QString& aDocument);

  TQXHeaderBar* FHeaderBar;
  QStackedWidget* FViews;
  QPlainTextEdit* FMemo;
  THexView* FHexView;
  TCodeEditor* FTextView;
  QTextEdit* FRichView;
};

}  // namespace dravik
