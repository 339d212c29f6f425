/*
 * Composes the reference panel's text: a constant head, and a tail whose figures come from
 * constants and the configured channel count. The pieces are kept as UTF-16 literals and encoded
 * to code page 932 line by line as they are appended. BuildReferenceAndLoadSettings joins them,
 * and the settings loader adds the voice lines in between through AppendVoiceLine.
 */
#include "app/core/ReferenceText.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/core/DialogCore.h"
#include "app/core/PlaybackClock.h"
#include "platform/codepage/CodePage932.h"

namespace {

constexpr std::u16string_view kRule = u"--------------------------------------";

// Everything up to the heading of the voice list.
constexpr std::array<std::u16string_view, 71> kHeadLines{
    kRule,
    u"■コマンド一覧",
    kRule,
    u"",
    u"◎音階",
    kRule,
    u"C/D/E/F/G/A/B",
    u"C#/D#/F#/G#/A#",
    u"",
    u"◎休符",
    kRule,
    u"R",
    u"",
    u"◎オクターブ指定",
    kRule,
    u"O=0～O=5 直接数値",
    u"O-5～O+5 相対変化",
    u"< 1つ上げる",
    u"> 1つ下げる",
    u"",
    u"◎キー変更",
    kRule,
    u"K=-48～K=24 直接数値",
    u"K-48 ～K+24 相対変化",
    u"",
    u"◎長さ",
    kRule,
    u"L1  全音符",
    u"L2  2分音符",
    u"L4  4分音符",
    u"L8  8分音符",
    u"L16 16分音符",
    u". 付点(長さの後に置く)",
    u"L=1～L=255 直接数値",
    u"",
    u"◎スタッカート指定",
    kRule,
    u"Q1～Q9 発音割合",
    u"Q0 解除",
    u"",
    u"◎音量指定",
    kRule,
    u"V=0  ～V=100 直接数値",
    u"V-100～V+100 相対変化",
    u"",
    u"◎パンポット指定",
    kRule,
    u"P=-64～P=64(直接数値)",
    u"P-64～P+64(相対変化)",
    u"",
    u"◎ループ",
    kRule,
    u"[ ループの始まり",
    u"]1～255 ループの終わり",
    u"※回数=0で無限ループ",
    u"",
    u"◎チャンネルの区切り",
    kRule,
    u": チャンネルの終わり",
    u"",
    u"◎テンポ指定(精度低い)",
    kRule,
    u"T=10～300(直接数値)",
    u"T-10～T+10(相対変化)",
    u"",
    u"◎無視される文字",
    kRule,
    u"スペース/タブ/改行/全角文字",
    u"",
    u"■チャンネルごとの音色",
    kRule,
};

// The engine figures: each a pattern with one %d.
struct Figure {
  // The text on either side of the number; after is empty where the number ends the line.
  std::u16string_view before;
  std::u16string_view after;
};
constexpr Figure kChannelCountFigure{u"・最大チャンネル数 ", u""};
constexpr Figure kLoopNestingFigure{u"・ループの入れ子 ", u" 段"};
constexpr Figure kTimerPeriodFigure{u"・更新周期 ", u" ms"};
constexpr Figure kWholeNoteFigure{u"・全音符の内部数値 L1=", u""};

constexpr int32_t kLoopNestingLevels = MmlChannel::kLoopDepth;
constexpr int32_t kWholeNoteTicks = 48;  // a quarter note is 12 ticks

constexpr std::array<std::u16string_view, 3> kBeforeFigures{
    u"",
    u"■その他の情報",
    kRule,
};
constexpr std::array<std::u16string_view, 7> kDevelopmentLines{
    u"",
    u"■開発",
    kRule,
    u"Orvel - MML tune player",
    u"orvel@example.org",
    u"Copyright (C) 2026 the Orvel developers",
    u"https://orvel.example.org/",
};

void AppendLine(ByteString& text, std::u16string_view line) {
  text.append(EncodeCp932(line));
  text.append("\r\n");
}

void AppendFigure(ByteString& text, const Figure& figure, int32_t value) {
  // Sixteen characters hold any 32-bit value: -2147483648 takes 11 and the terminating NUL one
  // more.
  std::array<char, 16> digits{};
  std::snprintf(digits.data(), digits.size(), "%d", static_cast<int>(value));
  text.append(EncodeCp932(figure.before));
  text.append(digits.data());
  text.append(EncodeCp932(figure.after));
  text.append("\r\n");
}

}  // namespace

const ByteString& ReferenceHead() {
  // Encoded once, on the first call; later calls return the same string and cost no conversion.
  static const ByteString head = [] {
    ByteString text;
    for (const std::u16string_view line : kHeadLines) AppendLine(text, line);
    return text;
  }();
  return head;
}

ByteString ReferenceTail(int32_t channelCount) {
  ByteString text;
  for (const std::u16string_view line : kBeforeFigures) AppendLine(text, line);
  AppendFigure(text, kChannelCountFigure, channelCount);
  AppendFigure(text, kLoopNestingFigure, kLoopNestingLevels);
  AppendFigure(text, kTimerPeriodFigure, static_cast<int32_t>(kTimerPeriodMs));
  AppendFigure(text, kWholeNoteFigure, kWholeNoteTicks);
  for (const std::u16string_view line : kDevelopmentLines) AppendLine(text, line);
  return text;
}

void AppendVoiceLine(ByteString& panel, int32_t channel, int32_t voiceIndex,
                     std::string_view name) {
  // The longest prefix, with two 11-character numbers, takes 27 characters including its NUL. The
  // name is appended apart from it, so this buffer does not bound its length. Channel 3 with voice
  // 0 and WAVE_PSG1 gives ch03-0:WAVE_PSG1.
  std::array<char, 32> prefix{};
  std::snprintf(prefix.data(), prefix.size(), "ch%02d-%d:", static_cast<int>(channel),
                static_cast<int>(voiceIndex));
  panel.append(prefix.data());
  panel.append(name);
  panel.append("\r\n");
}

void DialogCore::BuildReferenceAndLoadSettings() {
  m_reference = ReferenceHead();
  // The default song goes in first, so it stays when no song file can be loaded; LoadSettings
  // replaces it only after a whole read.
  SetDefaultSong();
  LoadSettings();
  // Only now is the channel count the configured one, and only now do the voice lines follow the
  // head, so the tail must come last.
  m_reference.append(ReferenceTail(m_sequencer.m_channelCount).view());
}
