#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/event_bus.h"

namespace dravik {

// The stages of a job that succeeds, in order.
struct TStartJobEvent {};
struct TStartRecordSelection {};
struct TIdsSelectedEvent {};
struct TRecordSelectionFinishedEvent {};  // the provider has handed over its last record
struct TProcessFinishedEvent {};          // the processor has built its last row, or has given up
struct TSaveFinishedEvent {};             // the consumer is done, whether or not it has a result

// A cancel or a failure. It may come at any moment, on any thread, and more than once.
struct TStopEvent {
  std::string FReason;
};

// The channel on which the stages of one job talk to each other. Subscribers run on the firing thread, before
// the call returns, so fire with no lock held. Safe to call from any thread.
class TJobEvents {
 public:
  template <typename TEvent>
  TSubscription RegisterSubscriber(std::function<void(const TEvent&)> aSubscriber) {
    return FEventBus.Subscribe<TEvent>(std::move(aSubscriber));
  }

  void FireStartJobEvent() { FEventBus.Post(TStartJobEvent{}); }
  void FireStartRecordSelectionEvent() { FEventBus.Post(TStartRecordSelection{}); }
  void FireIdsSelectedEvent() { FEventBus.Post(TIdsSelectedEvent{}); }
  void FireRecordSelectionFinishedEvent() { FEventBus.Post(TRecordSelectionFinishedEvent{}); }
  void FireProcessFinishedEvent() { FEventBus.Post(TProcessFinishedEvent{}); }
  void FireSaveFinishedEvent() { FEventBus.Post(TSaveFinishedEvent{}); }
  // Fire a failure from inside its catch block: the job keeps the exception that is being handled.
  void FireStopEvent(std::string aReason);

 private:
  TEventBus FEventBus;
};

}  // namespace dravik
