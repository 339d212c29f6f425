#include "platform/dsound/OfflineDevice.h"

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/mixer/SoftwareMixer.h"

OfflineDevice::OfflineDevice(std::uint32_t outputRate)
    : m_mixer(std::make_shared<SoftwareMixer>(outputRate, DSBFREQUENCY_MAX)) {
  // Everything runs on the caller's thread: a voice's copies can be made as the mix reads them.
  m_mixer->MakeCopiesAsRead();
}

OfflineDevice::~OfflineDevice() {
  if (m_installed) SetDirectSoundFactory({});
}

void OfflineDevice::Install() {
  SetDirectSoundFactory([mixer = m_mixer](IDirectSound** ds) {
    *ds = new DirectSoundDevice(mixer, nullptr);
    return DS_OK;
  });
  m_installed = true;
}

IDirectSound* OfflineDevice::CreateDevice() { return new DirectSoundDevice(m_mixer, nullptr); }

std::uint32_t OfflineDevice::OutputRate() const { return m_mixer->OutputRate(); }

std::size_t OfflineDevice::LatencyFrames() const { return m_mixer->LatencyFrames(); }

void OfflineDevice::Render(std::span<float> out) { m_mixer->Mix(out); }

bool OfflineDevice::AnyPlaying() const { return m_mixer->AnyPlaying(); }
