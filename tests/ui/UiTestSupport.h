#pragma once
// What the window tests share: one QApplication for the test program, a temporary working
// directory per test, and a timer backend that never ticks by itself but records the calls.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/core/ByteString.h"

#include "platform/dsound/OfflineDevice.h"
#include "platform/mmtimer/MmTimer.h"

namespace uitest {

// Creates the application before the first test and ends it after the last.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// chdir into a fresh temporary directory; back to the old one and the directory removed after.
class TempWorkingDir {
 public:
  TempWorkingDir();
  ~TempWorkingDir();
  TempWorkingDir(const TempWorkingDir&) = delete;
  TempWorkingDir& operator=(const TempWorkingDir&) = delete;

  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QStringList Entries() const;
  // The user's config folder while the test runs: XDG_CONFIG_HOME points into a temporary
  // directory of its own (not the working directory), where "orvel" does not exist yet.
  QString ConfigPath(const QString& name) const { return m_config.filePath("orvel/" + name); }

 private:
  QTemporaryDir m_dir;
  QTemporaryDir m_config;
  QString m_previous;
  QByteArray m_previousConfig;
  bool m_hadConfig = false;
};

QByteArray ReadAll(const QString& path);

// Installed for the fixture's life: the clock gets a timer that only runs when Fire() is called.
class ManualTimerBackend : public MmTimerBackend {
 public:
  ManualTimerBackend();
  ~ManualTimerBackend() override;

  MMRESULT GetDevCaps(TIMECAPS* caps, UINT size) override;
  MMRESULT BeginPeriod(UINT period) override;
  MMRESULT EndPeriod(UINT period) override;
  MMRESULT SetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                    UINT event) override;
  MMRESULT KillEvent(UINT id) override;

  // One timer call, as the timer thread would make it.
  void Fire() const;
  bool Running() const { return m_callback != nullptr; }

  std::vector<UINT> begun, ended, killed;

 private:
  LPTIMECALLBACK m_callback = nullptr;
  DWORD_PTR m_user = 0;
  UINT m_id = 0;
};

// The sound device the dialogs open while it lives: a mixer nobody pulls, so tests need no
// sound hardware, and every test can open a device of its own (an audio driver allows one).
class OfflineSound {
 public:
  OfflineSound() { m_device.Install(); }

 private:
  OfflineDevice m_device{48000};
};

// A left click as a person makes it: at target's centre, given to target's top-level window at
// window coordinates, so the window's own hit test decides which widget gets it. False, and no
// click, when the widget that lies at that point is not target.
bool ClickThroughWindow(QWidget& target);

// The dialog's byte string holding the same bytes.
inline ByteString Bytes(const QByteArray& bytes) {
  return ByteString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The default song as the dialog starts with it when there is no song file.
inline const QByteArray kDefaultSong =
    "L4 O=2 V=100 P=0\r\nCrDrErFrGrArBr<Cr\r\n:\r\nL8 O=0\r\n[C<C>]16\r\n:\r\n"
    "L16 O=3\r\n[C<C<C<C>>>]15\r\nrC<C>r\r\n";

// The settings file that a first run in an empty directory leaves.
QByteArray DefaultSettingsFile();

}  // namespace uitest
