// The orvel program. It has no command-line options: the arguments are not looked at, not even
// by Qt, so its own options (-platform, -style...) are ignored too.
#include <QApplication>
#include <QThreadPool>

#include "app/ui/Orvel_mfcApp.h"
#include "app/ui/ResourceImages.h"
#include "app/ui/Translations.h"
#include "platform/codepage/CodePage932.h"
#include "platform/output/RealtimeDirectSound.h"
#include "res/VersionInfo.h"

int main(int /*argc*/, char** /*argv*/) {
  // The window's texts are code page 932: their tables are made while Qt starts.
  PrepareCp932Tables();
  static char programName[] = "orvel";
  static char* arguments[] = {programName, nullptr};
  static int argumentCount = 1;
  QApplication application(argumentCount, arguments);
  // Qt paints large fills of the window on its global thread pool, a thread per core at the
  // first paint: one helper does for a window of this size, and the start-up makes no others.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // The dialog opens its sound device at start-up through DirectSoundCreate: the real-time output,
  // connected to the sound server while the window is being made.
  InstallRealtimeDirectSound(DeviceOpening::Ahead);
  QApplication::setApplicationName(QStringLiteral("Orvel"));
  QApplication::setApplicationVersion(QString::fromLatin1(
      res::kVersionText.data(), static_cast<qsizetype>(res::kVersionText.size())));
  QGuiApplication::setDesktopFileName(QStringLiteral("orvel"));
  // Icon 128 is decoded while the window is made (the application object shows it from then on).
  PrepareAppIcon();
  InstallJapaneseQtTranslations(application);
  theApp.InitInstance();
  return theApp.ExitCode();
}
