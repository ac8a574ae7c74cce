#pragma once

#include <sys/types.h>

#include <functional>

namespace dravik::driver {

// While it lives, has an action run when the process exits: before the destruction of any global that existed
// when the first of these was made. Not in a forked child. What the action raises is dropped.
class TAtProcessEnd {
 public:
  explicit TAtProcessEnd(std::function<void()> aAction);
  TAtProcessEnd(const TAtProcessEnd&) = delete;
  TAtProcessEnd& operator=(const TAtProcessEnd&) = delete;
  ~TAtProcessEnd();

  static bool HasHappened();

 private:
  static void RunAll();

  const std::function<void()> FAction;
  const pid_t FProcess;
};

}  // namespace dravik::driver
