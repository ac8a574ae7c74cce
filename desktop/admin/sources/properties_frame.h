#pragma once

#include <QFrame>
#include <map>

#include "protocol/services/admin_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dravik {
class TQXHeaderBar;
}

namespace dravik::admin {

class TConnFrame;

// Shows one data source and lets the operator edit it. While nothing is changed it offers "Test Connection",
// afterwards "Apply" and "Cancel"; what they do is up to its owner.
class TDBServerProperties final : public QFrame {
  Q_OBJECT

 public:
  TDBServerProperties();

  // Raises no event and leaves the buttons as they are.
  void LoadFrom(const TDataSourceRecord& aRecord);
  // Writes what the frame has fields for, the name excepted; start from the loaded record to keep the rest.
  void SaveTo(TDataSourceRecord& aRecord) const;
  // The record as LoadFrom was given it.
  const TDataSourceRecord& Loaded() const { return FRecord; }

  bool FrameEnabled() const { return isEnabled(); }
  // Enabling also marks the frame unchanged.
  void SetFrameEnabled(bool aEnabled);
  // Whether the frame shows that source, with changes that are neither applied nor cancelled.
  bool IsEditing(const QString& aName) const;

  void FocusDescription();

 signals:
  void OnApplyChanges();
  void OnCancelChanges();
  void OnChangeDetails();
  void OnTestConnection();

 private:
  QWidget* CreateHead();
  QWidget* CreateButtons();
  void RebuildConnFrame();
  void ChangeBackend(int aIndex);
  void ShowCompanyDescription();
  void MarkChanged();
  void ShowButtons(bool aChanged);

  TQXHeaderBar* FTitle;
  QLineEdit* FName;
  QLineEdit* FDescription;
  QComboBox* FBackendType;
  QComboBox* FDefaultCompany;
  QLabel* FCompanyDescription;
  QWidget* FConnArea;
  TConnFrame* FConnFrame = nullptr;  // null without a back end
  QPushButton* FTestConnection;
  QPushButton* FApply;
  QPushButton* FCancel;
  TDataSourceRecord FRecord;  // as loaded
  int FLastBackendIndex = -1;
  std::map<int, int> FLastPages;  // for each back end, the page that the operator chose last
};

}  // namespace dravik::admin
