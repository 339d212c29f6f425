#pragma once
// What the end-to-end tests need to use orvel as a person does: a virtual X display, a sound
// server of their own with a null sink whose monitor is recorded, the program started in a
// working folder of the test's, xdotool for the keyboard and the mouse, and the few measures of
// the recorded sound. Everything started here is stopped by its owner's destructor, also when a
// test fails halfway.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <optional>
#include <vector>

namespace e2e {

constexpr int kRate = 48000;

constexpr std::size_t Frames(int ms) {
  return static_cast<std::size_t>(kRate) * static_cast<std::size_t>(ms) / 1000;
}
constexpr int Ms(std::size_t frames) { return static_cast<int>(frames * 1000 / kRate); }

// The program on PATH, or empty.
QString FindTool(const char* name);
// The first of the named programs that is missing, or empty when all are there.
QString MissingTool(const QStringList& names);

// A helper process that lives as long as this object: terminated (then killed) when it goes,
// and sent SIGTERM by the kernel should the test program die without unwinding.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, const QString& workingDirectory = {},
             const QString& standardOutputFile = {});
  void Stop(int graceMs = 3000);
  bool Running() const { return m_process.state() != QProcess::NotRunning; }
  QProcess& Process() { return m_process; }
  const QProcess& Process() const { return m_process; }

 private:
  QProcess m_process;
};

// Runs a helper to its end within the timeout; its standard output trimmed, or nothing when it
// failed or took too long.
std::optional<QByteArray> Run(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment, int timeoutMs = 10000);

class VirtualDisplay {
 public:
  // On a free display the server picks, or on the one named (":161") when ORVEL_E2E_DISPLAY
  // names one: on a shared machine each person keeps to display numbers of their own.
  bool Start();
  const QString& Display() const { return m_display; }
  // Whether a client can connect now.
  bool TakesClients() const;

 private:
  bool StartOn(const QString& display);

  Child m_server;
  QString m_display;
};

// A user-space PulseAudio daemon in a temporary folder: one null sink at 48 kHz and a socket of
// its own, so nothing of the machine's (or another test's) sound setup is touched.
class SoundServer {
 public:
  static constexpr const char* kSink = "orvel_test";

  // On failure, why.
  std::optional<QString> Start();
  // What a client needs to find this server (and nothing else): PULSE_SERVER and private
  // HOME / XDG_RUNTIME_DIR folders.
  void AddClientEnvironment(QProcessEnvironment& environment) const;
  QString Log() const;
  // The daemon's process, for a test that stops it (SIGSTOP) as a hung server.
  qint64 Pid() const { return m_daemon.Process().processId(); }

 private:
  std::optional<QTemporaryDir> m_dir;
  Child m_daemon;
};

// parec on the sink's monitor: raw float32 stereo at 48 kHz into a file, read back as it grows.
class MonitorRecorder {
 public:
  std::optional<QString> Start(const SoundServer& server, const QString& file);
  // Reads what has arrived since the last call; the number of frames recorded so far.
  std::size_t Update();
  std::size_t Frames() const { return m_samples.size() / 2; }
  // Polls until the recording holds that many frames; false when the monitor stops delivering.
  bool WaitForFrames(std::size_t frames, int timeoutMs = 10000);
  // Polls until something sounds from frame `from` on; the first loud frame.
  std::optional<std::size_t> WaitForSound(std::size_t from, int timeoutMs = 5000);
  // Interleaved left, right.
  const std::vector<float>& Samples() const { return m_samples; }
  void Stop();

 private:
  Child m_parec;
  QString m_file;
  qint64 m_read = 0;
  QByteArray m_partial;
  std::vector<float> m_samples;
};

// xdotool on one display.
class Xdo {
 public:
  explicit Xdo(const QString& display);
  std::optional<QByteArray> Run(const QStringList& arguments, int timeoutMs = 10000) const;
  bool Key(const QString& keys) const;
  bool MoveTo(QPoint screen) const;
  bool Click() const;
  bool ClickAt(QPoint screen) const { return MoveTo(screen) && Click(); }
  bool Focus(const QString& window) const;
  // Visible top-level windows of a process.
  QStringList WindowsOf(qint64 pid) const;
  std::optional<QRect> Geometry(const QString& window) const;
  QByteArray Name(const QString& window) const;

 private:
  QString m_tool;
  QProcessEnvironment m_environment;
};

// Where the main window's controls lie in its client area, from the very dialog the program
// builds (laid out here under the offscreen platform with the same fonts).
struct MainWindowLayout {
  QSize client;
  QRect play, stop, clear, song;
};
MainWindowLayout LayoutOfMainWindow();

// A Wine prefix of its own in a temporary folder, made ready for the Windows program's window on
// a bare X server: a Japanese locale (made with localedef into a private LOCPATH, the system's
// locales untouched), the dialog fonts mapped to the IPA fonts, Wine drawing the window's frame
// itself (no window manager to do it), and the sound going to the test's server through Wine's
// PulseAudio driver. Its wineserver and desktop stay up while the object lives, so each program
// starts in a fraction of a second; both end with the object, and everything the prefix ran.
class WinePrefix {
 public:
  ~WinePrefix() { Stop(); }
  // Making the prefix takes a few seconds; on failure, why.
  std::optional<QString> Start(const VirtualDisplay& display, const SoundServer& sound);
  void Stop();
  // What a Windows program of this prefix needs: the display, the sound server, the locale.
  const QProcessEnvironment& Environment() const { return m_environment; }
  // Runs a program of the prefix to its end (wine-run.sh PROGRAM ARGUMENTS...).
  bool Run(const QStringList& programAndArguments, int timeoutMs = 120000) const;

 private:
  std::optional<QTemporaryDir> m_dir;
  QProcessEnvironment m_environment;
  Child m_keeper;
  bool m_started = false;
};

// A picture of one window on the display (ImageMagick's import); null when it failed.
QImage Screenshot(const QString& display, const QString& window, const QString& file);

// One run of the real program in a working folder, its sound going to the test's server.
class Orvel {
 public:
  bool Start(const VirtualDisplay& display, const SoundServer& sound,
             const QString& workingDirectory);
  // Any program as the main window's program: the Windows one through Wine, say.
  bool Start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, const QString& workingDirectory);
  // Polls until the main window shows; then its id and on-screen client rectangle are known.
  // (For a window whose frame is drawn inside its X window, as Wine draws it, the rectangle is
  // the whole window's.)
  bool WaitForMainWindow(const Xdo& xdo, int timeoutMs = 40000);
  const QString& Window() const { return m_window; }
  // A point of the client area on the screen: with no window manager the client origin is the
  // window's own position; with one, xdotool reports the client window's position all the same.
  QPoint OnScreen(QPoint client) const { return m_client.topLeft() + client; }
  QPoint CentreOf(const QRect& control) const { return OnScreen(control.center()); }
  const QRect& ClientRect() const { return m_client; }
  qint64 Pid() const;
  bool WaitForExit(int timeoutMs = 10000);
  bool Running() const { return m_process.Running(); }
  QProcess& Process() { return m_process.Process(); }
  qint64 SinceStartMs() const;

 private:
  Child m_process;
  QString m_window;
  QRect m_client;
  qint64 m_startedAt = 0;
};

// Sound measures on interleaved stereo.
double RmsDb(const std::vector<float>& interleaved, std::size_t startFrame, std::size_t frames);
// The first frame from startFrame on with a sample above the threshold in either channel.
std::optional<std::size_t> FirstLoudFrame(const std::vector<float>& interleaved,
                                          std::size_t startFrame, float threshold = 1e-3f);
// The loudest 20 ms window from startFrame to the end, in dBFS; -inf when none fits.
double LoudestWindowDb(const std::vector<float>& interleaved, std::size_t startFrame,
                       std::size_t* where = nullptr);
// The fundamental of the mono mix over [start, start + count) by normalised autocorrelation
// between minHz and maxHz, refined by a parabola.
double PitchOf(const std::vector<float>& interleaved, std::size_t start, std::size_t count,
               double minHz, double maxHz);

// The main window's caption, as xdotool reports it.
QString MainWindowTitle();

// What a first run writes at close in a folder without files, when the user changes nothing:
// the demo song (94 bytes) and a settings file of four channels and sixteen empty voice entries,
// every line ending in CR LF.
extern const QByteArray kDemoSong;
QByteArray SettingsOfAFirstRun();

// O2 C of the built-in voice, the demo song's first note: its 262.96 Hz tone played at 11168 of
// its 44100 samples a second.
constexpr double kFirstNoteHz = 262.96 * 11168.0 / 44100.0;
// At tempo 100 a quarter note is 12 ticks of three 16 ms timer calls: the demo song's first
// channel sounds C for 576 ms, rests until 1152 ms, then plays D.
constexpr std::size_t kQuarterFrames = kRate * 576 / 1000;

qint64 NowMs();
QByteArray ReadAll(const QString& path);
bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace e2e
