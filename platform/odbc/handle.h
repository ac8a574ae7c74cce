#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// Owns a handle of the driver manager and reads its diagnostics. For the classes of this folder.
class TOdbcHandle {
 public:
  static TOdbcHandle NewEnvironment();
  // aKind is an SQL_HANDLE_ constant.
  TOdbcHandle(short aKind, const TOdbcHandle& aParent);
  TOdbcHandle(TOdbcHandle&& aOther) noexcept;
  TOdbcHandle& operator=(TOdbcHandle&&) = delete;
  ~TOdbcHandle();

  void* Get() const { return FHandle; }

  // Whether texts pass to the driver as UTF-8 instead of UTF-16. Children inherit it.
  bool IsNarrow() const { return FNarrow; }
  void SetNarrow() { FNarrow = true; }

  // Raises EOdbcError unless aResult is a success or SQL_NO_DATA; false for the latter.
  bool Check(short aResult) const;
  // The texts of the last call's diagnostic records.
  std::vector<std::string> Messages() const;

 private:
  TOdbcHandle(short aKind, void* aHandle) : FKind(aKind), FHandle(aHandle) {}

  short FKind;
  void* FHandle = nullptr;
  bool FNarrow = false;
};

}  // namespace dravik
