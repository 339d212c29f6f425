// The window that grows: at its default size the template's layout to the pixel, and as it grows
// the editor and the panel take the space while the buttons keep their size below the editor.
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/Orvel_mfcDlg.h"
#include "res/DialogTemplates.h"
#include "tests/ui/ShownDialog.h"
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

namespace {

class GrowingWindow : public uitest::ShownDialog {};

TEST_F(GrowingWindow, TheEditorAndPanelTakeTheSpaceWhileTheButtonsKeepTheirSize) {
  struct Grown {
    int width, height;
  };
  QWidget* editor = dialog.Control(1003);
  QWidget* panel = dialog.Control(1006);
  const QRect editorBefore = editor->geometry();
  const QRect panelBefore = panel->geometry();
  const QRect statusBefore = dialog.StatusLine()->geometry();
  std::vector<QRect> buttonsBefore;
  for (int id : {1002, 1005, 1001}) buttonsBefore.push_back(Button(id)->geometry());
  const QSize least = dialog.size();
  EXPECT_EQ(statusBefore.top(), MapDialogRect(QRect(0, 201, 1, 1), dialog.Built().units).top())
      << "the status line lies below the template's area";
  for (const Grown g : {Grown{301, 200}, Grown{40, 0}, Grown{0, 333}}) {
    SCOPED_TRACE(testing::Message() << g.width << "x" << g.height);
    dialog.resize(least + QSize(g.width, g.height));
    EXPECT_EQ(editor->geometry(), editorBefore.adjusted(0, 0, g.width / 2, g.height));
    EXPECT_EQ(panel->geometry(), panelBefore.adjusted(g.width / 2, 0, g.width, g.height));
    int index = 0;
    for (int id : {1002, 1005, 1001}) {
      const QRect button = Button(id)->geometry();
      EXPECT_EQ(button.size(), buttonsBefore[index].size()) << id;
      EXPECT_EQ(button.top(), buttonsBefore[index].top() + g.height) << id;
      EXPECT_GT(button.top(), editor->geometry().bottom()) << id;
      EXPECT_LE(button.right(), editor->geometry().right()) << id;
      ++index;
    }
    EXPECT_EQ(dialog.StatusLine()->geometry().top(), statusBefore.top() + g.height);
    EXPECT_EQ(dialog.StatusLine()->geometry().bottom(),
              dialog.height() - 1 - (least.height() - 1 - statusBefore.bottom()));
    // The buttons are still what a click at them reaches.
    Press(1005);
    EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
  }
  dialog.resize(least - QSize(50, 50));
  EXPECT_EQ(dialog.size(), least) << "never smaller than the template";
  EXPECT_EQ(editor->geometry(), editorBefore);
}

TEST_F(GrowingWindow, TheSizeIsKeptForTheNextRun) {
  const QSize grown = dialog.size() + QSize(120, 80);
  dialog.resize(grown);
  dialog.DestroyWindow();
  EXPECT_TRUE(QFileInfo::exists(dir.ConfigPath(QStringLiteral("window"))));
  COrvel_mfcDlg next;
  ASSERT_TRUE(next.OnInitDialog());
  EXPECT_EQ(next.size(), grown);
  next.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(GrowingWindow, AMaximisedWindowGrowsItsEditorAndIsMaximisedAgainNextRun) {
  const QSize buttonSize = Button(1002)->size();
  const int editorWidth = dialog.Control(1003)->width();
  dialog.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMaximized(); }, 5000));
  QTest::qWaitFor([&] { return dialog.Control(1003)->width() > editorWidth; }, 5000);
  EXPECT_GT(dialog.Control(1003)->width(), editorWidth);
  EXPECT_EQ(Button(1002)->size(), buttonSize);
  dialog.DestroyWindow();
  COrvel_mfcDlg next;
  ASSERT_TRUE(next.OnInitDialog());
  EXPECT_TRUE(next.windowState().testFlag(Qt::WindowMaximized));
  next.DestroyWindow();
}

}  // namespace
