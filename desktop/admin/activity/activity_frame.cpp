#include "desktop/admin/activity/activity_frame.h"

#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <algorithm>

#include "desktop/admin/activity/activity_model.h"
#include "desktop/admin/form_parts.h"
#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/split_panel.h"
#include "desktop/controls/tree_view.h"

namespace dravik::admin {
namespace {

// Each column is as wide as given, or as its sample needs in the user's font.
constexpr std::pair<int, const char*> kColumnWidths[] = {
    {120, "NEW_DATA_SOURCE"}, {100, "255.255.255.255"}, {60, "00:00:00"}, {233, ""},
    {100, "000000/000000"},   {70, "0000000000"},
};

}  // namespace

TActivityFrame::TActivityFrame(IDrvAdminService& aService)
    : FService(aService),
      FModel(new TActivityModel(this)),
      FList(Named<TQXTreeView>("treeActivity")),
      FDetails(new QWidget),
      FDetailsTitle(new TQXHeaderBar),
      FMemo(Named<QPlainTextEdit>("memoSQL")),
      FMenu(new QMenu(this)),
      FCancelQuery(
          FMenu->addAction(LoadIcon("CANCEL_QUERY"), "Cancel Query", this, &TActivityFrame::CancelQuery)),
      FPoller(aService) {
  SetUpList();
  FMemo->setReadOnly(true);
  FMemo->setFont(FixedFont());
  FMemo->document()->setDocumentMargin(8);
  Stack(FDetails, {FDetailsTitle, FMemo});
  auto* split = new TQXSplitPanel(Qt::Vertical, 0.5, 4);
  split->addWidget(FList);
  split->addWidget(FDetails);
  Stack(this, {split});

  connect(&FPoller, &TActivityPoller::OnPoll, this, &TActivityFrame::ShowPoll);
  connect(&FPoller, &TActivityPoller::OnOverdue, this, [this] { emit OnNotification({}); });
  ShowDetails();
}

void TActivityFrame::SetUpList() {
  FList->setModel(FModel);
  FList->setRootIsDecorated(false);
  FList->setAlternatingRowColors(true);
  FList->header()->setStretchLastSection(false);
  for (int column = 0; const auto& [width, sample] : kColumnWidths) {
    FList->setColumnWidth(column++, std::max(width, fontMetrics().horizontalAdvance(sample) + 20));
  }
  FList->header()->setSectionResizeMode(TActivityModel::coStatus, QHeaderView::Stretch);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FList, &QWidget::customContextMenuRequested, this,
          [this](QPoint point) { FMenu->popup(FList->viewport()->mapToGlobal(point)); });
  connect(FList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TActivityFrame::FocusChanged);
}

void TActivityFrame::Resume() {
  FDoFocus = true;
  FPoller.Resume();
}

void TActivityFrame::ShowPoll(const TActivityPoll& aPoll) {
  std::optional<TActivityRecord> focusedJob;
  if (const TActivityRecord* job = FModel->JobAt(FList->currentIndex())) focusedJob = *job;

  FRefreshing = true;
  FList->setAutoScroll(false);
  FModel->Assign(aPoll.FJobs);
  QModelIndex row = focusedJob ? FModel->IndexOf(*focusedJob) : QModelIndex();
  if (!row.isValid()) FMenu->close();  // it was opened for a job that is gone
  if (!row.isValid() && FDoFocus && FModel->rowCount() > 0) {
    row = FModel->index(0, 0);
    FList->setFocus();
  }
  FList->FocusIndex(row);
  FList->setAutoScroll(true);
  FRefreshing = false;

  FError = aPoll.FErrorMsg.isEmpty() ? std::nullopt : std::optional(aPoll.FErrorMsgOrig);
  FDoFocus = FError || (FDoFocus && !row.isValid());
  ShowDetails();
  emit OnNotification(aPoll.FErrorMsg);
}

void TActivityFrame::FocusChanged() {
  if (FRefreshing) return;
  FDoFocus = false;
  ShowDetails();
}

void TActivityFrame::ShowDetails() {
  const TActivityRecord* job = FModel->JobAt(FList->currentIndex());
  const QString text = FError.value_or(job ? QString::fromStdString(job->FSQL) : QString());
  // Setting it again each second would take away what the operator has selected for copying.
  if (text != std::exchange(FShownText, text)) FMemo->setPlainText(text);
  FDetailsTitle->SetCaption(FError ? "Error" : "SQL");
  FDetails->setVisible(FError || job);
  FCancelQuery->setEnabled(job != nullptr);
}

void TActivityFrame::CancelQuery() {
  FCalls.Start(
      "Cancel query",
      [&service = FService, id = FModel->JobAt(FList->currentIndex())->FId] { service.CancelQuery(id); },
      [this](const std::exception_ptr& error) {
        if (error) ShowError(this, ErrorText(error));
      });
}

}  // namespace dravik::admin
