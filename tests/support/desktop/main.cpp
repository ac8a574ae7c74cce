#include <gmock/gmock.h>

#include <QApplication>
#include <csignal>
#include <optional>

#include "desktop/controls/look.h"
#include "tests/support/temp_folder.h"

namespace {

// Keeps each test away from the user's own settings, and from those of the test before it.
class TOwnSettings final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*aTest*/) override {
    qputenv("XDG_CONFIG_HOME", FFolder.emplace().Path().c_str());
  }
  void OnTestEnd(const testing::TestInfo& /*aTest*/) override { FFolder.reset(); }

  std::optional<dravik::test::TTempFolder> FFolder;
};

}  // namespace

int main(int aCount, char** aValues) {
  testing::InitGoogleMock(&aCount, aValues);
  testing::UnitTest::GetInstance()->listeners().Append(new TOwnSettings);
  std::signal(SIGPIPE, SIG_IGN);

  const dravik::test::TTempFolder caches;
  qputenv("XDG_RUNTIME_DIR", caches.Path().c_str());
  qputenv("XDG_CACHE_HOME", caches.Path().c_str());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The off-screen platform reports each window feature that it lacks.
  static const QtMessageHandler print =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.startsWith("This plugin does not support")) print(type, context, text);
      });
  const QApplication application(aCount, aValues);
  dravik::SetUpApplication("Test");
  return RUN_ALL_TESTS();
}
