#pragma once

#include <QObject>
#include <filesystem>

namespace dravik {

// Hands workbooks to the desktop's opener, xdg-open, and says so when one did not open: when the opener is
// missing or ends with a failure. The opener may wait until the spreadsheet program ends; closing this object
// ends the opener, not the spreadsheet program. For the window's thread.
class TWorkbookOpener final : public QObject {
  Q_OBJECT

 public:
  explicit TWorkbookOpener(QObject* aParent = nullptr);
  ~TWorkbookOpener() override;

  // Returns at once. The file is the user's from now on.
  void Open(const std::filesystem::path& aFile);

 signals:
  // Where the workbook lies, and why it did not open.
  void OnFailure(const QString& aMessage);
};

}  // namespace dravik
