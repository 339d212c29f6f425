// Device and buffer control calls: what is accepted, what is refused, and what a refusal keeps.
#include <gtest/gtest.h>

#include <string>

#include "tests/dsound/OfflineFixture.h"

namespace {

// No window is created for this handle; it serves where a call needs a handle that is not null.
HWND SomeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)); }

// One buffer description and the result it must give; bytes becomes the requested buffer size,
// which has to be a whole number of blocks of the format.
struct FormatCase {
  std::string name;
  WAVEFORMATEX format;
  DWORD bytes;
  HRESULT expected;
};

// OfflineFixture supplies the device, and WithParamInterface adds GetParam to a fixture that is
// already a test class.
class FormatTest : public OfflineFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, CreateSoundBufferAcceptsOnlyPlayablePcm) {
  const FormatCase& c = GetParam();
  const DSBUFFERDESC desc = SecondaryDesc(c.format, c.bytes);
  // Starts as a non-null dummy, so the null check in the refused cases proves that
  // CreateSoundBuffer clears the output pointer. The dummy must not be dereferenced or released,
  // which is why Release is called in the accepted branch alone.
  IDirectSoundBuffer* buffer =
      reinterpret_cast<IDirectSoundBuffer*>(static_cast<std::uintptr_t>(1));
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
  if (c.expected == DS_OK) {
    ASSERT_NE(buffer, nullptr);
    buffer->Release();
  } else {
    EXPECT_EQ(buffer, nullptr);
  }
}

// Works on its own copy of the format and changes a single field, so the resulting case differs
// from a playable format in just that respect.
WAVEFORMATEX WithBlockAlign(WAVEFORMATEX f, WORD align) {
  f.nBlockAlign = align;
  return f;
}
WAVEFORMATEX WithTag(WAVEFORMATEX f, WORD tag) {
  f.wFormatTag = tag;
  return f;
}

// Bad formats and bad sizes expect different codes. Mono 16-bit has 2-byte blocks, so 3 bytes is
// DSERR_INVALIDPARAM; stereo 16-bit has 4-byte blocks, so 6 bytes is too. ThreeChannels asks for 6
// bytes, one whole block, so its size gives no reason for refusal. InconsistentBlockAlign claims 4
// where one 16-bit channel makes 2. The rate cases sit on and one step outside the limits of 100
// and 200000.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(FormatCase{"Mono16", PcmFormat(1, 44100, 16), 1000, DS_OK},
                      FormatCase{"Stereo16", PcmFormat(2, 44100, 16), 1000, DS_OK},
                      FormatCase{"Mono8", PcmFormat(1, 22050, 8), 7, DS_OK},
                      FormatCase{"Stereo8", PcmFormat(2, 8000, 8), 10, DS_OK},
                      FormatCase{"LowestRate", PcmFormat(1, 100, 16), 2, DS_OK},
                      FormatCase{"HighestRate", PcmFormat(1, 200000, 16), 2, DS_OK},
                      FormatCase{"RateTooLow", PcmFormat(1, 99, 16), 2, DSERR_BADFORMAT},
                      FormatCase{"RateTooHigh", PcmFormat(1, 200001, 16), 2, DSERR_BADFORMAT},
                      FormatCase{"ThreeChannels", PcmFormat(3, 44100, 16), 6, DSERR_BADFORMAT},
                      FormatCase{"NoChannels", PcmFormat(0, 44100, 16), 2, DSERR_BADFORMAT},
                      FormatCase{"Bits24", PcmFormat(1, 44100, 24), 3, DSERR_BADFORMAT},
                      FormatCase{"Bits12", PcmFormat(1, 44100, 12), 2, DSERR_BADFORMAT},
                      FormatCase{"NotPcm", WithTag(PcmFormat(1, 44100, 16), 3), 4, DSERR_BADFORMAT},
                      FormatCase{"InconsistentBlockAlign",
                                 WithBlockAlign(PcmFormat(1, 44100, 16), 4), 4, DSERR_BADFORMAT},
                      FormatCase{"EmptyBuffer", PcmFormat(1, 44100, 16), 0, DSERR_INVALIDPARAM},
                      FormatCase{"PartialBlock", PcmFormat(2, 44100, 16), 6, DSERR_INVALIDPARAM},
                      FormatCase{"OddBytes16", PcmFormat(1, 44100, 16), 3, DSERR_INVALIDPARAM}),
    [](const auto& test) { return test.param.name; });

// The structure takes 36 bytes with 4-byte pointers: four DWORDs, one pointer and a 16-byte GUID.
// With 8-byte pointers sizeof gives 40 instead, and both sizes must be accepted. Size 37 shows
// that the sizes are matched exactly and not as a minimum.
TEST_F(OfflineFixture, DescriptionSizeMustBe36OrTheRecordSize) {
  const WAVEFORMATEX format = PcmFormat(1, 44100, 16);
  for (const DWORD size :
       {DWORD{36}, static_cast<DWORD>(sizeof(DSBUFFERDESC)), DWORD{0}, DWORD{20}, DWORD{37}}) {
    DSBUFFERDESC desc = SecondaryDesc(format, 4);
    desc.dwSize = size;
    IDirectSoundBuffer* buffer = nullptr;
    const HRESULT result = m_device->CreateSoundBuffer(&desc, &buffer, nullptr);
    const bool accepted = size == 36 || size == sizeof(DSBUFFERDESC);
    EXPECT_EQ(result, accepted ? DS_OK : DSERR_INVALIDPARAM) << size;
    if (buffer) buffer->Release();
  }
}

TEST_F(OfflineFixture, MissingArgumentsAreRefused) {
  const WAVEFORMATEX format = PcmFormat(1, 44100, 16);
  DSBUFFERDESC desc = SecondaryDesc(format, 4);
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(m_device->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
  // The third argument is the COM outer object for aggregation, which is not supported, so a
  // non-null pointer there is refused; desc merely provides one.
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, &desc), DSERR_INVALIDPARAM);
  desc.lpwfxFormat = nullptr;
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(OfflineFixture, CooperativeLevelNeedsAWindow) {
  EXPECT_EQ(m_device->SetCooperativeLevel(SomeWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(m_device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  EXPECT_EQ(m_device->SetCooperativeLevel(SomeWindow(), 0), DSERR_INVALIDPARAM);
  // The defined DSSCL levels run from 1 to 4, so 0 and 5 are the nearest values outside them.
  EXPECT_EQ(m_device->SetCooperativeLevel(SomeWindow(), 5), DSERR_INVALIDPARAM);
}

TEST_F(OfflineFixture, PrimaryBufferIsCreatedAndHarmless) {
  // A primary buffer is described with zero bytes and no format; the end of this test shows that
  // giving it a size is refused.
  const DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The preset 99 proves that GetStatus wrote the zero. Play reports success, yet the status shows
  // neither playing nor looping afterwards.
  DWORD status = 99;
  EXPECT_EQ(primary->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  LPVOID part = nullptr;
  DWORD bytes = 0;
  EXPECT_NE(primary->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(primary->Stop(), DS_OK);
  // A primary buffer adds nothing to the mix.
  const auto out = Render(64);
  for (const float s : out) EXPECT_EQ(s, 0.0f);
  primary->Release();

  DSBUFFERDESC withData = desc;
  withData.dwBufferBytes = 4;
  EXPECT_EQ(m_device->CreateSoundBuffer(&withData, &primary, nullptr), DSERR_INVALIDPARAM);
}

struct ControlCase {
  std::string name;
  LONG value;
  bool accepted;
};

class VolumeRangeTest : public OfflineFixture, public ::testing::WithParamInterface<ControlCase> {};
// The first SetVolume stores a value that none of the cases use, so a refused call can be told
// from an accepted one. For example, 1 is refused and GetVolume still returns -1234, while -600 is
// accepted and read back.
TEST_P(VolumeRangeTest, RefusedVolumeKeepsThePreviousValue) {
  IDirectSoundBuffer* buffer = MakeBuffer({0, 0}, 1, 44100);
  ASSERT_EQ(buffer->SetVolume(-1234), DS_OK);
  EXPECT_EQ(buffer->SetVolume(GetParam().value), GetParam().accepted ? DS_OK : DSERR_INVALIDPARAM);
  LONG volume = 0;
  ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, GetParam().accepted ? GetParam().value : -1234);
}
INSTANTIATE_TEST_SUITE_P(Volumes, VolumeRangeTest,
                         ::testing::Values(ControlCase{"Full", 0, true},
                                           ControlCase{"Silence", -10000, true},
                                           ControlCase{"Middle", -600, true},
                                           ControlCase{"AboveFull", 1, false},
                                           ControlCase{"BelowSilence", -10001, false}),
                         [](const auto& test) { return test.param.name; });

class PanRangeTest : public OfflineFixture, public ::testing::WithParamInterface<ControlCase> {};
TEST_P(PanRangeTest, RefusedPanKeepsThePreviousValue) {
  IDirectSoundBuffer* buffer = MakeBuffer({0, 0}, 1, 44100);
  ASSERT_EQ(buffer->SetPan(777), DS_OK);
  EXPECT_EQ(buffer->SetPan(GetParam().value), GetParam().accepted ? DS_OK : DSERR_INVALIDPARAM);
  LONG pan = 0;
  ASSERT_EQ(buffer->GetPan(&pan), DS_OK);
  EXPECT_EQ(pan, GetParam().accepted ? GetParam().value : 777);
}
// Both ends of the range from -10000 to 10000 are accepted and one step beyond is refused. A value
// far outside, such as 15800, is refused rather than clamped, so the earlier 777 remains.
INSTANTIATE_TEST_SUITE_P(Pans, PanRangeTest,
                         ::testing::Values(ControlCase{"Left", -10000, true},
                                           ControlCase{"Right", 10000, true},
                                           ControlCase{"Centre", 0, true},
                                           ControlCase{"PastRight", 10001, false},
                                           ControlCase{"PastLeft", -10001, false},
                                           ControlCase{"SequencerOverflow", 15800, false}),
                         [](const auto& test) { return test.param.name; });

class FrequencyRangeTest : public OfflineFixture,
                           public ::testing::WithParamInterface<ControlCase> {};
TEST_P(FrequencyRangeTest, RefusedFrequencyKeepsThePreviousValue) {
  IDirectSoundBuffer* buffer = MakeBuffer({0, 0}, 1, 44100);
  ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
  // The shared case type holds a signed LONG; the frequencies listed are not negative, so the
  // conversion keeps their values.
  const auto value = static_cast<DWORD>(GetParam().value);
  EXPECT_EQ(buffer->SetFrequency(value), GetParam().accepted ? DS_OK : DSERR_INVALIDPARAM);
  DWORD frequency = 0;
  ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
  // Zero is accepted and means the rate the buffer was created with, so it reads back as 44100 and
  // not 0. A refused 99 leaves the 22050 set before.
  const DWORD expected = !GetParam().accepted ? 22050 : value == 0 ? 44100 : value;
  EXPECT_EQ(frequency, expected);
}
// SetFrequency accepts up to 7208960, far above the 200000 limit that CreateSoundBuffer puts on a
// format's own rate. The two limits are separate and have to be changed separately.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, FrequencyRangeTest,
    ::testing::Values(ControlCase{"Original", 0, true}, ControlCase{"Lowest", 100, true},
                      ControlCase{"DirectSoundsHighest", 200000, true},
                      ControlCase{"O6D", 200448, true}, ControlCase{"O8BSharp", 1429504, true},
                      ControlCase{"Highest", 7208960, true}, ControlCase{"TooLow", 99, false},
                      ControlCase{"TooHigh", 7208961, false}),
    [](const auto& test) { return test.param.name; });

TEST_F(OfflineFixture, ControlsNotRequestedAreUnavailable) {
  // Passing DSBCAPS_STATIC alone leaves out the volume, pan and frequency control flags. The
  // getters are refused as well as the setters.
  IDirectSoundBuffer* buffer = MakeBuffer({0, 0}, 1, 44100, DSBCAPS_STATIC);
  LONG value = 0;
  DWORD frequency = 0;
  EXPECT_EQ(buffer->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->GetVolume(&value), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->GetPan(&value), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
}

TEST_F(OfflineFixture, LockGivesTwoPartsOnlyWhenTheRegionWraps) {
  IDirectSoundBuffer* buffer = MakeBuffer(std::vector<std::int16_t>(50), 1, 44100);  // 100 bytes
  auto* base = static_cast<BYTE*>(nullptr);
  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // A region that does not wrap sets the second part to null and zero. The first pointer is kept
  // as the base address for the wrapped lock below.
  ASSERT_EQ(buffer->Lock(0, 100, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  base = static_cast<BYTE*>(part1);
  EXPECT_EQ(bytes1, 100u);
  EXPECT_EQ(part2, nullptr);
  EXPECT_EQ(bytes2, 0u);
  // A second lock before the unlock is refused.
  LPVOID other = nullptr;
  DWORD otherBytes = 0;
  EXPECT_EQ(buffer->Lock(0, 10, &other, &otherBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

  // Offset 80 plus 40 bytes passes the end of the 100-byte buffer, so the first part holds the 20
  // bytes from 80 to 99 and the second holds 20 from the start.
  ASSERT_EQ(buffer->Lock(80, 40, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(part1, base + 80);
  EXPECT_EQ(bytes1, 20u);
  EXPECT_EQ(part2, base);
  EXPECT_EQ(bytes2, 20u);
  // The refused Unlock must leave the lock held, since the correct call that follows still has to
  // succeed.
  EXPECT_EQ(buffer->Unlock(base, 20, part2, bytes2), DSERR_INVALIDPARAM);  // not what Lock gave
  ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
  EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DSERR_INVALIDPARAM);  // not locked

  // DSBLOCK_ENTIREBUFFER overrides the byte count of 0, which is refused without the flag at the
  // end of this test.
  ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(bytes1, 100u);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

  // The offset must be below the buffer size, and the length from 1 to that size. The buffer is
  // unlocked at this point, so these refusals concern the arguments and not a lock still held.
  EXPECT_EQ(buffer->Lock(100, 4, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 101, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
}

TEST_F(OfflineFixture, StatusPositionAndPlayArguments) {
  // 1000 samples of 2 bytes make 2000 bytes, and 48000 matches the output rate, so one rendered
  // frame moves the position by one buffer frame.
  IDirectSoundBuffer* buffer = MakeBuffer(std::vector<std::int16_t>(1000), 1, 48000);
  DWORD status = 99;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // The first two Play arguments are reserved and must be zero.
  EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Play(0, 1, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // Calling Play on a buffer that is already playing replaces its mode, so the looping flag
  // disappears while playback goes on.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);

  Render(100);
  DWORD play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 200u);  // 100 frames of 2 bytes at the output's own rate
  ASSERT_EQ(buffer->Stop(), DS_OK);
  Render(100);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 200u);  // Stop keeps the position

  // Positions are byte offsets from 0 to 1999, so the size itself is refused. 1999 falls inside
  // the last 2-byte frame, which starts at 1998.
  EXPECT_EQ(buffer->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->SetCurrentPosition(1999), DS_OK);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 1998u);  // rounded down to a whole frame
}

}  // namespace
