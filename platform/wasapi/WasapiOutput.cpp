#include "platform/wasapi/WasapiOutput.h"

#include <windows.h>

#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <chrono>
#include <span>

namespace {

constexpr int kChannels = 2;
constexpr REFERENCE_TIME kHundredNsPerMs = 10000;

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, written out: the header's definition needs a library of GUIDs
// that MinGW does not ship for it.
constexpr GUID kFloatSubtype = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

template <typename T>
void ReleaseInto(T*& pointer) {
  if (pointer != nullptr) pointer->Release();
  pointer = nullptr;
}

// Frames at the end of an interleaved stereo block that are zero on both sides.
std::size_t TrailingSilentFrames(std::span<const float> samples) {
  std::size_t end = samples.size();
  while (end > 0 && samples[end - 1] == 0.0f) --end;
  return (samples.size() - end) / kChannels;
}

// Names the calling thread where the system can (Windows 10 and later; Wine passes the name on to
// the host's thread), so a profile tells the output's time from the system's audio threads.
void NameThisThread(const wchar_t* name) {
  using SetName = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set = reinterpret_cast<SetName>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set != nullptr) set(GetCurrentThread(), name);
}

}  // namespace

// The endpoint's objects; the output's thread alone touches them.
struct WasapiOutput::Stream {
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  IAudioRenderClient* render = nullptr;
  UINT32 bufferFrames = 0;

  bool Open() const { return render != nullptr; }
  // The stream goes; the endpoint is kept, to open the next stream on sooner.
  void CloseStream() {
    if (client != nullptr) client->Stop();
    ReleaseInto(render);
    ReleaseInto(client);
  }
  void Close() {
    CloseStream();
    ReleaseInto(device);
  }
  ~Stream() { Close(); }
};

std::unique_ptr<WasapiOutput> WasapiOutput::Open(std::shared_ptr<SoftwareMixer> mixer) {
  std::unique_ptr<WasapiOutput> output(new WasapiOutput(std::move(mixer)));
  if (output->m_roomEvent == nullptr || output->m_wakeEvent == nullptr) return nullptr;
  output->m_thread = std::thread([self = output.get()] { self->Run(); });
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
  while (output->m_opened.load() == 0 && std::chrono::steady_clock::now() < deadline) Sleep(1);
  if (output->m_opened.load() != 1) {
    if (output->m_opened.load() == 0) {
      // Still inside the system's opening: the thread ends by itself once it returns, and the
      // output it works on is left to it.
      output->m_stopping = true;
      SetEvent(output->m_wakeEvent);
      output->m_thread.detach();
      output.release();
    }
    return nullptr;
  }
  output->Listen();
  return output;
}

WasapiOutput::WasapiOutput(std::shared_ptr<SoftwareMixer> mixer)
    : AudioOutput(std::move(mixer)),
      m_roomEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WasapiOutput::~WasapiOutput() {
  Stop();
  if (m_roomEvent != nullptr) CloseHandle(m_roomEvent);
  if (m_wakeEvent != nullptr) CloseHandle(m_wakeEvent);
}

void WasapiOutput::Stop() noexcept {
  if (!m_thread.joinable()) return;
  StopListening();
  m_stopping = true;
  SetEvent(m_wakeEvent);
  m_thread.join();
}

// On the thread that started the voice (the timer's): an event set, nothing waited for.
void WasapiOutput::Wake() noexcept {
  // Usually something sounds already, and there is nothing to do.
  if (!m_stopped.load() && m_silentFrames.load() < m_bufferFrames.load()) return;
  SetEvent(m_wakeEvent);
}

namespace {

// The default render endpoint.
bool FindEndpoint(IMMDevice*& device) {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices))))
    return false;
  const HRESULT found = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
  devices->Release();
  return SUCCEEDED(found);
}

// A shared-mode stream on the endpoint, signalling roomEvent.
bool OpenStreamOn(IMMDevice* device, IAudioClient*& client, IAudioRenderClient*& render,
                  UINT32& bufferFrames, HANDLE roomEvent) {
  if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                              reinterpret_cast<void**>(&client))))
    return false;

  WAVEFORMATEXTENSIBLE format{};
  format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  format.Format.nChannels = kChannels;
  format.Format.nSamplesPerSec = AudioOutput::kRate;
  format.Format.wBitsPerSample = 32;
  format.Format.nBlockAlign = kChannels * sizeof(float);
  format.Format.nAvgBytesPerSec = AudioOutput::kRate * format.Format.nBlockAlign;
  format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
  format.Samples.wValidBitsPerSample = 32;
  format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
  format.SubFormat = kFloatSubtype;
  // The system converts to the endpoint's own rate and format where they differ; a system
  // without that conversion takes the format as it is, or refuses it.
  const REFERENCE_TIME buffer = WasapiOutput::kBufferMs * kHundredNsPerMs;
  const DWORD events = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
  HRESULT initialised = client->Initialize(
      AUDCLNT_SHAREMODE_SHARED,
      events | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY, buffer,
      0, &format.Format, nullptr);
  if (initialised == E_INVALIDARG)
    initialised =
        client->Initialize(AUDCLNT_SHAREMODE_SHARED, events, buffer, 0, &format.Format, nullptr);
  if (FAILED(initialised)) return false;
  if (FAILED(client->SetEventHandle(roomEvent))) return false;
  if (FAILED(client->GetBufferSize(&bufferFrames)) || bufferFrames == 0) return false;
  return SUCCEEDED(
      client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render)));
}

}  // namespace

void WasapiOutput::Run() {
  NameThisThread(L"OrvelWasapi");
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // The system's scheduling class for audio threads; without it the thread still runs.
  DWORD taskIndex = 0;
  HANDLE task = AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex);

  Stream stream;
  const auto idleFrames = static_cast<std::uint64_t>(kIdleSeconds * kRate);

  // Tops the endpoint's buffer up with the mix; false when the endpoint failed.
  auto fill = [&]() -> bool {
    UINT32 queued = 0;
    if (FAILED(stream.client->GetCurrentPadding(&queued))) return false;
    const UINT32 room = stream.bufferFrames - queued;
    if (room == 0) return true;
    BYTE* data = nullptr;
    if (FAILED(stream.render->GetBuffer(room, &data))) return false;
    const std::span<float> samples(reinterpret_cast<float*>(data),
                                   static_cast<std::size_t>(room) * kChannels);
    Pull(samples);
    const std::size_t silent = TrailingSilentFrames(samples);
    m_silentFrames.store(silent == room ? m_silentFrames.load() + room : silent);
    return SUCCEEDED(stream.render->ReleaseBuffer(room, 0));
  };
  // From a stopped stream: whatever is queued dropped, the buffer filled afresh, started.
  auto restart = [&]() -> bool {
    if (FAILED(stream.client->Reset())) return false;
    m_silentFrames = 0;
    if (!fill()) return false;
    if (FAILED(stream.client->Start())) return false;
    m_stopped = false;
    return true;
  };

  // Opens a stream: on the endpoint kept from the last one when it still answers, else on the
  // default endpoint found afresh.
  auto open = [&]() -> bool {
    if (stream.device != nullptr &&
        OpenStreamOn(stream.device, stream.client, stream.render, stream.bufferFrames, m_roomEvent))
      return true;
    stream.Close();
    return FindEndpoint(stream.device) && OpenStreamOn(stream.device, stream.client, stream.render,
                                                       stream.bufferFrames, m_roomEvent);
  };

  bool lost = false;  // stopped because the endpoint failed, not for want of sound
  while (!m_stopping.load()) {
    if (m_stopped.load()) {
      // Idle: nothing open, nothing to wake for but a start. Lost: looked for again meanwhile.
      WaitForSingleObject(m_wakeEvent, lost ? kRetryMs : INFINITE);
      if (m_stopping.load()) break;
    }
    if (!stream.Open()) {
      bool ready = open();
      if (ready) {
        m_bufferFrames = stream.bufferFrames;
        ready = restart();
      }
      if (!ready) {
        stream.Close();
        if (m_opened.load() == 0) {
          m_opened = -1;
          break;
        }
        // Lost once it had played: voices wait meanwhile, as they do while idle.
        m_stopped = true;
        lost = true;
        continue;
      }
      lost = false;
      if (m_opened.load() == 0) m_opened = 1;
    }
    const HANDLE events[] = {m_roomEvent, m_wakeEvent};
    // The timeout only guards against an endpoint that stops signalling.
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, 2000);
    if (m_stopping.load()) break;
    if (woken == WAIT_OBJECT_0 + 1) {
      // A voice started behind queued silence: the silence goes, the note plays next.
      if (m_silentFrames.load() >= stream.bufferFrames) {
        m_flushes.fetch_add(1);
        if (FAILED(stream.client->Stop()) || !restart()) stream.Close();
      }
      continue;
    }
    if (!fill()) {
      stream.Close();
      continue;
    }
    if (m_silentFrames.load() >= idleFrames && !Mixer().AnyPlaying()) {
      // The stream itself goes: a stopped one still keeps the system's threads for it busy.
      stream.CloseStream();
      m_stopped = true;
      // A start that came as the stream closed saw it running and set no event: looked at
      // again here, so it is not left waiting.
      if (Mixer().AnyPlaying()) SetEvent(m_wakeEvent);
    }
  }
  stream.Close();
  if (task != nullptr) AvRevertMmThreadCharacteristics(task);
  if (SUCCEEDED(com)) CoUninitialize();
}
