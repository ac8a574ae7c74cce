#pragma once

#include <string>

#include "server/host/param_list.h"

namespace dravik {

// The registry of the components ("coreclient.jar") that this process has started on T24 hosts. A component
// is known by where it answers, the addresses of "host" and "port", so that data sources which write one host
// differently share it. Safe to call from any thread.
class ICoreClient {
 public:
  virtual ~ICoreClient() = default;

  // Whether the component accepts a connection; when it does not, its entry is stopped. Test and stop are
  // one step with respect to Start, so a caller whose connection was refused says
  //   IsRunning(params) || Start(params)
  // and never stops what another thread has started meanwhile.
  virtual bool IsRunning(const TParamList& aParams) = 0;

  // Logs in and starts the component, unless the registry holds it already. False without credentials or
  // when the component did not come up; a failed login raises. Adds the start line to "jshell_key" and sets
  // "trim_jshell_key" in aParams, so pass a list that no other thread reads.
  virtual bool Start(TParamList& aParams) = 0;

  // Closes the login that runs the component, if the registry holds one.
  virtual void Stop(const TParamList& aParams) = 0;

  // Whether the registry holds an entry. A component that was started by hand has none.
  virtual bool IsStarted(const TParamList& aParams) = 0;

  // The key that the component which answers at aAddress (in numbers, as TSocket::PeerAddress gives it) and
  // aPort gave at its start, which each request must carry: the one that this registry started there, else
  // the one that another program of this account started and left in the data folder; empty for one that
  // was started by hand, which serves the addresses that its settings name. Never waits for a start.
  virtual std::string KeyOf(const std::string& aAddress, int aPort) = 0;
};

}  // namespace dravik
