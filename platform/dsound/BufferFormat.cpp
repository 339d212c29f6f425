#include "platform/dsound/BufferFormat.h"

bool IsPlayableFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFORMAT_RATE_MAX)
    return false;
  return format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

HRESULT CheckSecondaryDescription(const DSBUFFERDESC& desc) {
  // 36 is the size of the record in a 32-bit program, which is what the sound manager writes.
  if (desc.dwSize != DSBUFFERDESC_SIZE && desc.dwSize != sizeof(DSBUFFERDESC))
    return DSERR_INVALIDPARAM;
  if (desc.lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
  const WAVEFORMATEX& format = *desc.lpwfxFormat;
  if (!IsPlayableFormat(format)) return DSERR_BADFORMAT;
  if (desc.dwBufferBytes == 0 || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  if (desc.dwBufferBytes % format.nBlockAlign != 0) return DSERR_INVALIDPARAM;
  return DS_OK;
}
