#include "tests/ui/UiTestSupport.h"

#include <QWindow>
#include <QtTest/QTest>

#include <memory>

namespace uitest {

namespace {
std::unique_ptr<QApplication> g_application;
int g_argc = 1;
char g_name[] = "orvel-tests";
char* g_argv[] = {g_name, nullptr};

// Registered before main runs; gtest_main then sets it up before the first test.
[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

void QtEnvironment::SetUp() { g_application = std::make_unique<QApplication>(g_argc, g_argv); }
void QtEnvironment::TearDown() { g_application.reset(); }

TempWorkingDir::TempWorkingDir()
    : m_previous(QDir::currentPath()),
      m_previousConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  EXPECT_TRUE(m_dir.isValid());
  EXPECT_TRUE(m_config.isValid());
  EXPECT_TRUE(QDir::setCurrent(m_dir.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

TempWorkingDir::~TempWorkingDir() {
  QDir::setCurrent(m_previous);
  if (m_hadConfig) {
    qputenv("XDG_CONFIG_HOME", m_previousConfig);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}

QStringList TempWorkingDir::Entries() const {
  return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

ManualTimerBackend::ManualTimerBackend() { SetMmTimerBackend(this); }
ManualTimerBackend::~ManualTimerBackend() { SetMmTimerBackend(nullptr); }

MMRESULT ManualTimerBackend::GetDevCaps(TIMECAPS* caps, UINT size) {
  if (caps == nullptr || size != sizeof(TIMECAPS)) return MMSYSERR_INVALPARAM;
  *caps = {1, 1000000};
  return TIMERR_NOERROR;
}

MMRESULT ManualTimerBackend::BeginPeriod(UINT period) {
  begun.push_back(period);
  return TIMERR_NOERROR;
}

MMRESULT ManualTimerBackend::EndPeriod(UINT period) {
  ended.push_back(period);
  return TIMERR_NOERROR;
}

MMRESULT ManualTimerBackend::SetEvent(UINT, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT) {
  m_callback = callback;
  m_user = user;
  m_id = 7;
  return m_id;
}

MMRESULT ManualTimerBackend::KillEvent(UINT id) {
  killed.push_back(id);
  if (id != m_id) return MMSYSERR_INVALPARAM;
  m_callback = nullptr;
  return TIMERR_NOERROR;
}

void ManualTimerBackend::Fire() const {
  if (m_callback != nullptr) m_callback(m_id, 0, m_user, 0, 0);
}

bool ClickThroughWindow(QWidget& target) {
  QWidget* window = target.window();
  QWindow* handle = window->windowHandle();
  if (handle == nullptr) return false;
  const QPoint where = target.mapTo(window, target.rect().center());
  QWidget* hit = window->childAt(where);
  if (hit != &target && !target.isAncestorOf(hit)) return false;
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, where);
  return true;
}

QByteArray DefaultSettingsFile() {
  QByteArray text = "[STATUS]\r\nTOTAL_CH=4\r\n";
  for (int channel = 0; channel < 16; ++channel) {
    text += "[VOICE" + QByteArray::number(channel) + "]\r\n00=\r\n";
  }
  return text;
}

}  // namespace uitest
