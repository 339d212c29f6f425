/*
 * Stands in for DirectSound and keeps only what a test can inspect afterwards. Install registers a
 * factory that hands out a new device; the device's CreateSoundBuffer checks the wave format and
 * returns a buffer that stores bytes, volume, pan and frequency and counts Play calls. Both types
 * are reference counted and delete themselves when the count reaches zero, hence the private
 * destructors. The playing flag and the play count are atomic, so one thread can read them while
 * another calls Play.
 */
#pragma once
// A sound device for the dialog core's tests: accepts PCM buffers of 8 or 16 bits, holds their
// bytes and counts Play calls, and mixes nothing. Installed through SetDirectSoundFactory.
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "tests/support/FakeDirectSoundBase.h"

class FakeSoundBuffer final : public FakeBufferBase {
 public:
  explicit FakeSoundBuffer(DWORD bytes) : m_bytes(bytes) {}

  DWORD AddRef() override { return ++m_references; }
  DWORD Release() override {
    const DWORD left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  // A sound never ends by itself here: after Play the buffer reports DSBSTATUS_PLAYING until Stop
  // is called.
  HRESULT GetStatus(DWORD* status) override {
    *status = m_playing.load() ? DSBSTATUS_PLAYING : 0;
    return DS_OK;
  }
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (play != nullptr) *play = 0;
    if (write != nullptr) *write = 0;
    return DS_OK;
  }
  HRESULT GetVolume(LONG* volume) override {
    *volume = m_volume;
    return DS_OK;
  }
  HRESULT GetPan(LONG* pan) override {
    *pan = m_pan;
    return DS_OK;
  }
  HRESULT GetFrequency(DWORD* frequency) override {
    *frequency = m_frequency;
    return DS_OK;
  }
  // Ignores offset and length and hands out the whole buffer as one part, so the second part is
  // null with size 0. The pointer leads straight into m_bytes, which is why Unlock has nothing to
  // copy back.
  HRESULT Lock(DWORD, DWORD, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
               DWORD) override {
    *part1 = m_bytes.data();
    *bytes1 = static_cast<DWORD>(m_bytes.size());
    if (part2 != nullptr) *part2 = nullptr;
    if (bytes2 != nullptr) *bytes2 = 0;
    return DS_OK;
  }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
  HRESULT Play(DWORD, DWORD, DWORD) override {
    m_playing = true;
    ++m_playCount;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT SetVolume(LONG volume) override {
    m_volume = volume;
    return DS_OK;
  }
  HRESULT SetPan(LONG pan) override {
    m_pan = pan;
    return DS_OK;
  }
  HRESULT SetFrequency(DWORD frequency) override {
    m_frequency = frequency;
    return DS_OK;
  }
  HRESULT Stop() override {
    m_playing = false;
    return DS_OK;
  }

  std::size_t Size() const { return m_bytes.size(); }
  int PlayCount() const { return m_playCount.load(); }

 private:
  ~FakeSoundBuffer() override = default;

  std::vector<BYTE> m_bytes;
  // Starts at 1 for the reference the creator receives, so a single Release destroys the object.
  DWORD m_references = 1;
  std::atomic<bool> m_playing{false};
  std::atomic<int> m_playCount{0};
  LONG m_volume = 0;
  LONG m_pan = 0;
  DWORD m_frequency = 0;
};

class FakeSoundDevice final : public FakeDeviceBase {
 public:
  DWORD AddRef() override { return ++m_references; }
  DWORD Release() override {
    const DWORD left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            FakeOuter) override {
    // Has to come before the format is read: DirectSound wants lpwfxFormat to be null for a
    // primary buffer.
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
      *buffer = new FakeSoundBuffer(0);
      return DS_OK;
    }
    const WAVEFORMATEX* format = desc->lpwfxFormat;
    WAVEFORMATEX copy{};
    // Copies all but the trailing cbSize, which a PCM format taken from a 16-byte fmt chunk does
    // not have.
    std::memcpy(&copy, format, sizeof(WAVEFORMATEX) - sizeof(WORD));
    if (copy.wFormatTag != WAVE_FORMAT_PCM ||
        (copy.wBitsPerSample != 8 && copy.wBitsPerSample != 16)) {
      *buffer = nullptr;
      return DSERR_BADFORMAT;
    }
    *buffer = new FakeSoundBuffer(desc->dwBufferBytes);
    return DS_OK;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD) override {
    return window != nullptr ? DS_OK : DSERR_INVALIDPARAM;
  }

  // Installs a fresh fake as the device DirectSoundCreate opens.
  static void Install() {
    SetDirectSoundFactory([](IDirectSound** ds) {
      *ds = new FakeSoundDevice;
      return DS_OK;
    });
  }
  static void Uninstall() { SetDirectSoundFactory({}); }

 private:
  ~FakeSoundDevice() override = default;
  DWORD m_references = 1;
};

// A window handle for InitDevice: any non-null value does.
inline HWND DummyWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}
