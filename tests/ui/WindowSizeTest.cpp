// The window that grows: at its default size the template's layout to the pixel, and as it grows
// the editor and the panel take the space while the buttons keep their size below the editor.
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/Orvel_mfcDlg.h"
#include "res/DialogTemplates.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// The template's area of the window as the fixed-size window drew it before it could grow,
// before start-up filled the two text boxes. Written again with ORVEL_WRITE_WINDOW_PICTURE=1.
const QString kPicture = QStringLiteral(ORVEL_UI_TEST_DATA "/window-default.png");

QImage TemplateArea(COrvel_mfcDlg& dialog) {
  const QRect area(
      QPoint(0, 0),
      MapDialogRect(QRect(0, 0, res::kMainDialog.cx, res::kMainDialog.cy), dialog.Built().units)
          .size());
  return dialog.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(WindowSize, TheDefaultSizeDrawsTheTemplatesPixels) {
  uitest::TempWorkingDir dir;
  COrvel_mfcDlg dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage shown = TemplateArea(dialog);
  if (std::getenv("ORVEL_WRITE_WINDOW_PICTURE") != nullptr) {
    ASSERT_TRUE(shown.save(kPicture));
  }
  const QImage before = QImage(kPicture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(before.isNull());
  ASSERT_EQ(shown.size(), before.size());
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) != before.pixel(x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
