#pragma once
// A main dialog after a complete start-up, shown and active: in a working folder of its own, on a
// timer that ticks only when a test fires it, with the offline sound device. Its buttons are
// pressed with the mouse where the window draws them.
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/ui/Orvel_mfcDlg.h"
#include "tests/ui/UiTestSupport.h"

namespace uitest {

class ShownDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  void TearDown() override { dialog.DestroyWindow(); }

  QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog.Control(id)); }
  void Press(int id) { ASSERT_TRUE(ClickThroughWindow(*Button(id))) << "button " << id; }

  TempWorkingDir dir;
  ManualTimerBackend timer;
  OfflineSound sound;
  COrvel_mfcDlg dialog;
};

}  // namespace uitest
