#include "desktop/query/page/workbook_opener.h"

#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>

namespace dravik {
namespace {

constexpr qsizetype kMaxReasonLength = 300;

// An opener tells of each way that it tried, a browser after another, and ends with its verdict.
QString Verdict(const QString& aOutput) {
  const QStringList lines = aOutput.split('\n', Qt::SkipEmptyParts);
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const QString& line) { return !line.trimmed().isEmpty(); });
  const QString verdict = last == lines.rend() ? QString() : last->trimmed();
  if (verdict.size() <= kMaxReasonLength) return verdict;
  const qsizetype blank = verdict.lastIndexOf(' ', kMaxReasonLength);
  return verdict.left(blank > 0 ? blank : kMaxReasonLength) + "…";
}

QString FailureText(const QString& aFile, const QString& aReason) {
  return "The workbook could not be opened: " + Verdict(aReason) + "\n\nIt was saved as " + aFile;
}

}  // namespace

TWorkbookOpener::TWorkbookOpener(QObject* aParent) : QObject(aParent) {}

TWorkbookOpener::~TWorkbookOpener() {
  for (QProcess* opener : findChildren<QProcess*>()) {
    opener->disconnect(this);
    opener->kill();
    opener->waitForFinished();
  }
}

void TWorkbookOpener::Open(const std::filesystem::path& aFile) {
  const QString file = QString::fromStdString(aFile.string());
  auto* opener = new QProcess(this);
  // A file and not a pipe: the spreadsheet program inherits the opener's output, and would die writing to a
  // pipe that nobody reads any longer.
  auto* output = new QTemporaryFile(opener);
  if (!output->open()) {
    emit OnFailure(FailureText(file, output->errorString()));
    return opener->deleteLater();
  }
  opener->setProcessChannelMode(QProcess::MergedChannels);
  opener->setStandardOutputFile(output->fileName());
  opener->setStandardInputFile(QProcess::nullDevice());

  connect(opener, &QProcess::errorOccurred, this, [this, opener, file](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    emit OnFailure(FailureText(file, "xdg-open could not be started. " + opener->errorString()));
    opener->deleteLater();
  });
  connect(opener, &QProcess::finished, this,
          [this, opener, output, file](int exitCode, QProcess::ExitStatus exitStatus) {
            opener->deleteLater();
            if (exitStatus == QProcess::NormalExit && exitCode == 0) return;
            QString reason = QString::fromLocal8Bit(output->readAll());
            if (reason.trimmed().isEmpty()) {
              reason = exitStatus == QProcess::NormalExit
                           ? QString("xdg-open ended with exit code %1.").arg(exitCode)
                           : "xdg-open ended abnormally.";
            }
            emit OnFailure(FailureText(file, reason));
          });
  opener->start("xdg-open", {file});
}

}  // namespace dravik
