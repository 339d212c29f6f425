#pragma once
// The WAV files the renderer writes, in the bytes libsndfile writes for them: a 44-byte header
// (RIFF, a 16-byte "fmt " chunk for 16-bit stereo PCM, "data") and the samples, each float
// rounded and clipped as libsndfile does with clipping on. Windows, without libsndfile, writes
// its WAV files from these alone; elsewhere libsndfile writes the header and these the samples.
#include <cstdint>
#include <span>
#include <string>

// The most frames a WAV's 32-bit sizes can count.
inline constexpr std::uint64_t kMaxWavFrames = (std::uint64_t{0xFFFFFFFFu} - 36) / 4;

// The header of a file of `frames` stereo frames at `rate`; frames at most kMaxWavFrames.
std::string WavHeader(std::int32_t rate, std::uint64_t frames);

// The 16-bit samples for the floats (out has in.size() places).
void ConvertToPcm16(std::span<const float> in, std::span<std::int16_t> out);

// The samples as the file holds them: little-endian 16-bit words.
std::string Pcm16Bytes(std::span<const std::int16_t> samples);
