#include "desktop/controls/background_calls.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/thread.h"

namespace dravik {

void TBackgroundCalls::Start(std::string aThreadName, TWork aWork, TDone aDone) {
  const auto call = FCalls.insert(FCalls.end(), TCall{std::move(aWork), std::move(aDone)});
  call->FThread = StartThread(std::move(aThreadName), [this, call](const std::stop_token&) {
    try {
      call->FWork();
    } catch (const std::exception&) {
      call->FError = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &FMailbox, [this, call] { Finish(call); }, Qt::QueuedConnection);
  });
}

void TBackgroundCalls::Abandon() {
  FCalls.clear();
  QCoreApplication::removePostedEvents(&FMailbox, QEvent::MetaCall);
}

void TBackgroundCalls::Finish(std::list<TCall>::iterator aCall) {
  aCall->FThread.join();
  // Taken out first, because FDone may start other calls, run a dialog or destroy this object.
  const TCall call = std::move(*aCall);
  FCalls.erase(aCall);
  call.FDone(call.FError);
}

}  // namespace dravik
