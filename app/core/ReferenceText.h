#pragma once
// The reference panel's text, in code page 932 with CR LF after every line: the command summary
// (head), the per-channel voice lines that the settings loader adds, then the engine figures and
// the development block (tail).
#include <cstdint>
#include <string_view>

#include "app/core/ByteString.h"

// The fixed lines before the voice list.
const ByteString& ReferenceHead();
// The lines after the voice list, showing channelCount as the configured channel count.
ByteString ReferenceTail(int32_t channelCount);
// One voice line, "chNN-I:name" and CR LF.
void AppendVoiceLine(ByteString& panel, int32_t channel, int32_t voiceIndex, std::string_view name);
