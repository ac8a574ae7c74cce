#include <gmock/gmock.h>

#include <QApplication>
#include <QLineEdit>

#include "desktop/admin/sign_in/glass_panel.h"
#include "desktop/admin/sign_in/image_button.h"
#include "desktop/admin/sign_in/sign_in_dialog.h"
#include "platform/user_settings.h"
#include "tests/support/desktop/admin/operator.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using namespace admin;

TEST(SignIn, OffersWhatWasRememberedAndFocusesWhatIsMissing) {
  const auto offered = [] {
    TfmSplash dialog;
    ShowActive(dialog);
    const TOperator user(dialog);
    return QStringList{user.Field("edAppServer"), user.Field("edPort"), user.Field("edUsername"),
                       QApplication::focusWidget()->objectName()}
        .join('|');
  };
  const TUserSettings settings("Driver");
  EXPECT_EQ(offered(), "|1044||edAppServer");
  EXPECT_FALSE(exists(settings.Path()));

  settings.Update([](TSettingsKey& key) {
    key.SetValue("DefaultServer", "dravik.example");
    key.SetValue("DefaultPort", "");
    key.SetValue("DefaultUsername", "ann");
  });
  EXPECT_EQ(offered(), "dravik.example|1044|ann|edPassword");

  ReplaceFile(settings.Path(), "damaged");
  EXPECT_EQ(offered(), "|1044||edAppServer");
}

TEST(GlassPanel, VeilsWhatLiesBeneathIt) {
  QWidget form;
  form.setStyleSheet("QLineEdit { background: black; }");
  QLineEdit covered(&form);
  TQXGlassPanel glass(&form);
  glass.resize(covered.sizeHint());
  ShowActive(form);
  const QColor shown = form.grab().toImage().pixelColor(30, 12);
  EXPECT_NEAR(shown.red(), 170, 1);
  EXPECT_NEAR(shown.blue(), 160, 1);
}

TEST(GlassPanel, KeepsTheKeyboardFromWhatLiesBeneathItUntilItGoes) {
  QWidget form;
  QLineEdit port(&form);
  QLineEdit next(&form);
  next.move(0, 40);
  ShowActive(form);
  port.setFocus();
  auto* veil = new TQXWaitingPanel(&form);
  Type("99");
  Press(Qt::Key_Tab);
  Type("1");
  EXPECT_EQ(port.text() + next.text(), "");
  delete veil;
  EXPECT_TRUE(port.hasFocus());
  Type("4");
  EXPECT_EQ(port.text(), "4");
}

TEST(ImageButton, AnimatesUntilItIsGivenAnImageWhichIsGreyWhenDisabled) {
  TQXImageButton button;
  EXPECT_EQ(ErrorOf([&] { button.SetSize(wsUnknown); }), "Exception: Invalid size");
  button.SetAnimationSpeed(20);
  button.SetAnimated(true);
  const QImage firstFrame = button.grab().toImage();
  EXPECT_TRUE(PumpUntil([&] { return button.Position() == 11; }));
  EXPECT_NE(button.grab().toImage(), firstFrame);
  EXPECT_TRUE(PumpUntil([&] { return button.Position() == 0; }));

  QPixmap image(21, 21);
  image.fill(QColor(200, 100, 50));
  button.SetImages({image});
  button.SetImageIndex(0);
  EXPECT_FALSE(button.Animated());
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 10), QColor(200, 100, 50));

  int clicks = 0;
  QObject::connect(&button, &TQXImageButton::OnClick, [&] { ++clicks; });
  QTest::mouseClick(&button, Qt::RightButton);
  QTest::mousePress(&button, Qt::LeftButton);
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {40, 5});
  EXPECT_EQ(clicks, 1);

  button.setEnabled(false);
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 10), QColor(124, 124, 124));  // 124.5, to the even side
}

}  // namespace
}  // namespace dravik::test
