#pragma once
// What a conversion from another dialect could not carry over, English and Japanese (code page
// 932), in one place. %1 to %9 stand for the values each message names, the same in both.
#include <string_view>

#include "res/TextEncoding.h"

namespace res {

enum class ConvertText {
  HeaderDropped,
  TooManyPartsRest,
  PartIsChannelFive,
  PartIsNoiseChannel,
  TooManyPartsThis,
  ZeroLength,
  LoopsTooLong,
  PartNoteNumber,
  PartLengthMissing,
  PartOctave,
  PartTempoMissing,
  PartVolume,
  UnclosedLoop,
  EndlessLoop,
  LoopsTooDeep,
  UnmatchedLoopEnd,
  InstrumentDropped,
  GateDropped,
  RepeatPointDropped,
  NoCounterpart,
  NotACommand,
  ByteNotACommand,
  NotAWrittenString,
  OnlyWrittenStrings,
  PlayNoteNumber,
  PauseLength,
  PlayLength,
  PlayOctave,
  PlayTempoMissing,
  MusicMode,
  StringFromVariable,
  NumberFromVariable,
  PlayVolume,
  NotAPlayCommand,
  PlayNoteLength,
  TooManyVoices,
  TempoBeyond,
  BelowLowestOctave,
  AboveHighestOctave,
  NotesTooShort,
  // orvel-render --convert auto on a song of ours
  NoOtherDialect,
};

struct ConvertTextEntry {
  ConvertText id;
  std::string_view english;
  std::string_view japanese;
};

// In the order of ConvertText, so that an id is its index.
inline constexpr ConvertTextEntry kConvertTexts[] = {
    {ConvertText::HeaderDropped, "header '%1' dropped", "ヘッダー '%1' は変換せずに捨てました"},
    {ConvertText::TooManyPartsRest, "more than 16 parts: the rest are dropped",
     "パートが 16 を超えています。残りは捨てました"},
    {ConvertText::PartIsChannelFive,
     "this part is channel 5: only 4 channels play unless the settings' TOTAL_CH is raised",
     "このパートはチャンネル 5 です。設定の TOTAL_CH を増やさないと 4 チャンネルしか鳴りません"},
    {ConvertText::PartIsNoiseChannel,
     "this part is channel 4, which plays noise unless the settings give it another voice",
     "このパートはチャンネル 4 です。設定で別の音色にしないとノイズで鳴ります"},
    {ConvertText::TooManyPartsThis, "more than 16 parts: this one is dropped",
     "パートが 16 を超えています。このパートは捨てました"},
    {ConvertText::ZeroLength, "length 0 is no length: the default length is used",
     "長さ 0 は長さになりません。既定の長さを使います"},
    {ConvertText::LoopsTooLong, "the loops repeat too much to write out: the part is cut here",
     "繰り返しが多すぎて書き出せません。パートはここで切れます"},
    {ConvertText::PartNoteNumber, "'n' needs a note number 0 to 127: skipped",
     "'n' には 0～127 の音番号が要ります。飛ばしました"},
    {ConvertText::PartLengthMissing, "'l' without a length: skipped",
     "長さのない 'l' は飛ばしました"},
    {ConvertText::PartOctave, "'o' needs an octave 0 to 9: skipped",
     "'o' には 0～9 のオクターブが要ります。飛ばしました"},
    {ConvertText::PartTempoMissing, "'t' without a tempo: skipped",
     "テンポのない 't' は飛ばしました"},
    {ConvertText::PartVolume, "'v' needs a volume 0 to 15: skipped",
     "'v' には 0～15 の音量が要ります。飛ばしました"},
    {ConvertText::UnclosedLoop, "'[' without its ']': played once",
     "']' のない '[' は 1 回だけ演奏します"},
    {ConvertText::EndlessLoop, "a loop that repeats forever is played once",
     "終わりなく繰り返すループは 1 回だけ演奏します"},
    {ConvertText::LoopsTooDeep, "loops nested too deep: the inner ones are played once",
     "ループの入れ子が深すぎます。内側のループは 1 回だけ演奏します"},
    {ConvertText::UnmatchedLoopEnd, "']' without its '[': skipped",
     "'[' のない ']' は飛ばしました"},
    {ConvertText::InstrumentDropped,
     "'@' (the part's instrument) is dropped: the channel plays its own voice; later ones in this "
     "part are dropped too",
     "'@' (パートの音色) は捨てました。チャンネルは自分の音色で鳴ります。このパートの後の '@' "
     "も捨てます"},
    {ConvertText::GateDropped, "'q' (gate) is dropped: notes sound their whole length",
     "'q' (ゲート) は捨てました。音符は長さいっぱいに鳴ります"},
    {ConvertText::RepeatPointDropped,
     "'L' (where the song repeats from) is dropped: the song plays once",
     "'L' (曲の繰り返し位置) は捨てました。曲は 1 回だけ演奏します"},
    {ConvertText::NoCounterpart,
     "'%1' has no counterpart here: skipped (later commands of this part without one are skipped "
     "too)",
     "'%1' に当たるコマンドはここにありません。飛ばしました "
     "(このパートの後の当たるもののないコマンドも飛ばします)"},
    {ConvertText::NotACommand, "'%1' is not a command: skipped",
     "'%1' はコマンドではありません。飛ばしました"},
    {ConvertText::ByteNotACommand, "a byte that is not a command is skipped",
     "コマンドではないバイトを飛ばしました"},
    {ConvertText::NotAWrittenString, "'%1' is not a string written in the program: skipped",
     "'%1' はプログラムに書かれた文字列ではありません。飛ばしました"},
    {ConvertText::OnlyWrittenStrings,
     "only written strings can be converted: skipped to the end of the statement",
     "変換できるのはプログラムに書かれた文字列だけです。文の終わりまで飛ばしました"},
    {ConvertText::PlayNoteNumber, "'N' needs a note number 0 to 84: skipped",
     "'N' には 0～84 の音番号が要ります。飛ばしました"},
    {ConvertText::PauseLength, "a pause needs a length 1 to 64: skipped",
     "休止には 1～64 の長さが要ります。飛ばしました"},
    {ConvertText::PlayLength, "'L' needs a length 1 to 64: skipped",
     "'L' には 1～64 の長さが要ります。飛ばしました"},
    {ConvertText::PlayOctave, "'O' needs an octave 0 to 6: skipped",
     "'O' には 0～6 のオクターブが要ります。飛ばしました"},
    {ConvertText::PlayTempoMissing, "'T' without a tempo: skipped",
     "テンポのない 'T' は飛ばしました"},
    {ConvertText::MusicMode, "'M' is followed by N, L, S, F or B: skipped",
     "'M' の後には N, L, S, F, B のどれかが要ります。飛ばしました"},
    {ConvertText::StringFromVariable,
     "'X' runs a string held in a variable: it cannot be converted",
     "'X' は変数に入った文字列を演奏します。変換できません"},
    {ConvertText::NumberFromVariable, "a number taken from a variable cannot be converted",
     "変数から取る数値は変換できません"},
    {ConvertText::PlayVolume, "'V' is no PLAY command of QBasic: skipped",
     "'V' は QBasic の PLAY コマンドではありません。飛ばしました"},
    {ConvertText::NotAPlayCommand, "'%1' is not a PLAY command: skipped",
     "'%1' は PLAY コマンドではありません。飛ばしました"},
    {ConvertText::PlayNoteLength, "a length is 1 to 64: the current length is used",
     "長さは 1～64 です。今の長さを使います"},
    {ConvertText::TooManyVoices, "more than 16 voices: the rest are dropped",
     "声部が 16 を超えています。残りは捨てました"},
    {ConvertText::TempoBeyond,
     "tempo %1 is beyond what plays here (10.4 to 312.5 quarter notes a minute): played at %2",
     "テンポ %1 はここで演奏できる範囲 (1 分に四分音符 10.4～312.5) を超えています。%2 "
     "で演奏します"},
    {ConvertText::BelowLowestOctave, "note below our lowest octave: played in octave 0",
     "いちばん低いオクターブより低い音です。オクターブ 0 で演奏します"},
    {ConvertText::AboveHighestOctave, "note above our highest octave: played in octave 9",
     "いちばん高いオクターブより高い音です。オクターブ 9 で演奏します"},
    {ConvertText::NotesTooShort,
     "notes too short for our clock at this tempo: this one starts %1 ticks late, and the notes "
     "after it catch up",
     "このテンポでは音符が短すぎて刻みが足りません。この音符は %1 "
     "ティック遅れて始まり、後の音符で遅れを取り戻します"},
    // orvel-render --convert auto on a song of ours
    {ConvertText::NoOtherDialect,
     "no other dialect recognised (QBasic PLAY, MML@, chip-driver MML): nothing converted",
     "ほかの形式 (QBasic PLAY, MML@, チップ音源ドライバ MML) "
     "とは認められません。何も変換しませんでした"},
};

}  // namespace res
