#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dravik {

// The threads that work for one job alone. They are awaited with the group, never interrupted: each must end
// by itself when the job stops. Safe to call from any thread but, except for Run, the group's own.
class TTaskGroup {
 public:
  TTaskGroup() = default;
  TTaskGroup(const TTaskGroup&) = delete;
  TTaskGroup& operator=(const TTaskGroup&) = delete;
  ~TTaskGroup() { WaitForAll(); }

  // Runs aTask on a new thread of that name. What it raises is logged.
  void Run(std::string aName, std::function<void()> aTask);
  void WaitForAll();
  // Whether no task runs now.
  bool IsIdle();

 private:
  std::mutex FLock;  // guards what follows
  std::condition_variable FTaskEnded;
  int FRunning = 0;
  std::vector<std::jthread> FThreads;
};

}  // namespace dravik
