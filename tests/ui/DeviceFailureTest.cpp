// Without a sound device the program shows its one message and ends, touching neither file.
// Its own process: the audio driver is chosen when the sound system first starts.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/Orvel_mfcApp.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "platform/output/RealtimeDirectSound.h"
#include "tests/ui/UiTestSupport.h"

namespace {

void ExpectMessageNothingWrittenAndEnd(DeviceOpening opening) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1), 0);
  // The device the program opens, as its start-up installs it.
  InstallRealtimeDirectSound(opening);
  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  COrvel_mfcDlg dialog;

  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool sawBox = false;
  QPoint dialogCentre;
  // Polls until the message box is up, reads it and presses OK.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    sawBox = true;
    dialogCentre = dialog.geometry().center();
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(10);

  const int result = dialog.DoModal();
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(caption, QStringLiteral("■申し訳ありません"));
  EXPECT_EQ(
      text,
      QStringLiteral("DirectSoundの初期化に失敗しました\n最新版のDirectXをインストールして下さい"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  // The dialog already stands centred when start-up shows the message over it (give or take
  // the window frame).
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((dialogCentre - screenCentre).manhattanLength(), 10)
      << dialogCentre.x() << "," << dialogCentre.y();
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(dialog.Core().SettingsLoaded());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dir.Entries().isEmpty()) << dir.Entries().join(' ').toStdString();
  // The clock and the window timer that start-up had made are gone with the window.
  EXPECT_EQ(dialog.Core().ClockTimerId(), 0u);
  EXPECT_EQ(dialog.m_uiTimerId, 0u);
  EXPECT_EQ(timer.begun, std::vector<UINT>{16});
  EXPECT_EQ(timer.ended, std::vector<UINT>{16});
  EXPECT_TRUE(dialog.Core().Reference().isEmpty()) << "the reference is never built";
}

TEST(DeviceFailure, ShowsTheMessageWritesNothingAndEnds) {
  ExpectMessageNothingWrittenAndEnd(DeviceOpening::WhenAsked);
}

// The program opens its device ahead, while the window is made: a device that could not be
// opened then is reported at the same step, and the same way.
TEST(DeviceFailure, OpenedAheadShowsTheMessageWritesNothingAndEnds) {
  ExpectMessageNothingWrittenAndEnd(DeviceOpening::Ahead);
}

// A device opened ahead is the one the first DirectSoundCreate gets; every later call opens one
// of its own (SDL's dummy driver: no sound hardware needed).
TEST(DeviceOpenedAhead, TheFirstCallTakesItAndLaterCallsOpenTheirOwn) {
  ASSERT_EQ(setenv("ORVEL_AUDIO", "sdl", 1), 0);
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  InstallRealtimeDirectSound(DeviceOpening::Ahead);
  // SDL's dummy driver takes one device at a time, so the first call opens only by taking the
  // device opened ahead, and each is let go before the next opens.
  for (int call = 1; call <= 3; ++call) {
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK) << "call " << call;
    ASSERT_NE(device, nullptr) << "call " << call;
    EXPECT_EQ(device->Release(), 0u) << "call " << call << ": the caller holds the only reference";
  }
  unsetenv("ORVEL_AUDIO");
}

// The program's exit status tells a script or a desktop session that start-up failed.
TEST(DeviceFailure, TheApplicationEndsWithStatusOne) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1), 0);
  InstallRealtimeDirectSound();
  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      poll.stop();
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll.start(10);
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(theApp.ExitCode(), 1);
}

}  // namespace
