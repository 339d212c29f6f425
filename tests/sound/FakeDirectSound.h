#pragma once
// Recording stand-ins for the device and its buffers: every call lands in one shared log, so a
// test can check the order of buffer calls across slots.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "tests/support/FakeDirectSoundBase.h"

struct CallLog {
  std::vector<std::string> calls;
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

class FakeBuffer final : public FakeBufferBase {
 public:
  enum class LockStyle { whole, split, oversized, fail };

  FakeBuffer(CallLog& log, std::string tag, const DSBUFFERDESC& description,
             std::vector<BYTE> formatBytes)
      : desc(description),
        format(std::move(formatBytes)),
        memory(description.dwBufferBytes + kSlack, kUntouched),
        m_log(log),
        m_tag(std::move(tag)) {}

  // Bytes past the buffer's size that a Lock in the oversized style hands out too.
  static constexpr DWORD kSlack = 16;
  static constexpr BYTE kUntouched = 0xA5;

  DWORD AddRef() override { return static_cast<DWORD>(++references); }
  DWORD Release() override {
    m_log.Add(m_tag + ".Release");
    return static_cast<DWORD>(--references);
  }
  HRESULT GetStatus(DWORD* status) override {
    m_log.Add(m_tag + ".GetStatus");
    *status = playing ? DSBSTATUS_PLAYING : 0;
    return statusResult;
  }
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    *play = *write = 0;
    return DS_OK;
  }
  HRESULT GetVolume(LONG* v) override { return *v = 0, DS_OK; }
  HRESULT GetPan(LONG* p) override { return *p = 0, DS_OK; }
  HRESULT GetFrequency(DWORD* f) override { return *f = 0, DS_OK; }
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
               DWORD* bytes2, DWORD flags) override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    m_log.Add(m_tag + ".Play " + std::to_string(reserved) + " " + std::to_string(priority) + " " +
              std::to_string(flags));
    playing = true;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    m_log.Add(m_tag + ".SetCurrentPosition " + std::to_string(position));
    return DS_OK;
  }
  HRESULT SetVolume(LONG volume) override {
    m_log.Add(m_tag + ".SetVolume " + std::to_string(volume));
    return DS_OK;
  }
  HRESULT SetPan(LONG pan) override {
    m_log.Add(m_tag + ".SetPan " + std::to_string(pan));
    return DS_OK;
  }
  HRESULT SetFrequency(DWORD frequency) override {
    m_log.Add(m_tag + ".SetFrequency " + std::to_string(frequency));
    return DS_OK;
  }
  HRESULT Stop() override {
    m_log.Add(m_tag + ".Stop");
    playing = false;
    return DS_OK;
  }

  // The bytes the voice was given, within the buffer's own size.
  std::vector<BYTE> Contents() const {
    return {memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(desc.dwBufferBytes)};
  }
  bool SlackUntouched() const {
    for (DWORD i = desc.dwBufferBytes; i < memory.size(); ++i) {
      if (memory[i] != kUntouched) return false;
    }
    return true;
  }

  int references = 1;
  bool playing = false;
  HRESULT statusResult = DS_OK;
  LockStyle lockStyle = LockStyle::whole;
  DWORD splitAt = 0;
  DSBUFFERDESC desc;
  std::vector<BYTE> format;  // the format bytes as they were at creation
  std::vector<BYTE> memory;

 private:
  CallLog& m_log;
  std::string m_tag;
};

class FakeDevice final : public FakeDeviceBase {
 public:
  explicit FakeDevice(CallLog& log) : m_log(log) {}

  DWORD AddRef() override { return static_cast<DWORD>(++references); }
  DWORD Release() override { return static_cast<DWORD>(--references); }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            FakeOuter outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    m_log.Add("SetCooperativeLevel " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) +
              " " + std::to_string(level));
    return cooperativeResult;
  }

  // The most recently created buffer, or null.
  FakeBuffer* Last() const { return buffers.empty() ? nullptr : buffers.back().get(); }

  int references = 1;
  HRESULT cooperativeResult = DS_OK;
  HRESULT primaryResult = DS_OK;
  HRESULT secondaryResult = DS_OK;
  bool scribbleOnFailure = false;  // write a bogus pointer when refusing, as a sloppy device might
  FakeBuffer::LockStyle nextLockStyle = FakeBuffer::LockStyle::whole;
  DWORD nextSplitAt = 0;
  std::vector<std::unique_ptr<FakeBuffer>> buffers;  // every buffer ever created, primary first

 private:
  CallLog& m_log;
};
