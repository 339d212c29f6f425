#pragma once
// What a test's fake sound device and buffers derive from. On Windows the interfaces are the
// system's COM ones, with calls the program never makes; these answer them with E_NOTIMPL so a
// fake spells out only what the program uses, as it does against our own interfaces elsewhere.
#include "platform/dsound/DirectSound.h"

#if defined(_WIN32)
// The outer object of CreateSoundBuffer, always null.
using FakeOuter = LPUNKNOWN;

class FakeBufferBase : public IDirectSoundBuffer {
 public:
  // The system's interfaces have no virtual destructor; the fakes delete themselves through it.
  virtual ~FakeBufferBase() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Restore() override { return E_NOTIMPL; }
};

class FakeDeviceBase : public IDirectSound {
 public:
  virtual ~FakeDeviceBase() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER,
                                                 LPDIRECTSOUNDBUFFER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Compact() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override { return E_NOTIMPL; }
};
#else
using FakeOuter = void*;
using FakeBufferBase = IDirectSoundBuffer;
using FakeDeviceBase = IDirectSound;
#endif
