#pragma once
// The program's string table: code page 932 texts looked up by number.
#include <string_view>

#include "res/Resource.h"

namespace res {

struct StringEntry {
  int id;
  std::string_view text;
};

inline constexpr StringEntry kStringTable[] = {
    // "バージョン情報 Orvel_mfc(&A)...": the About command of the system menu
    {IDS_ABOUTBOX, "\x83o\x81[\x83W\x83\x87\x83\x93\x8F\xEE\x95\xF1 Orvel_mfc(&A)..."},
    {IDS_PROFILE_NAME, ".\\Orvel.ini"},
    {IDS_SONG_FILE, "Orvel.mml"},
    {104, "VOICE0"},
    {105, "VOICE1"},
    {106, "VOICE2"},
    {107, "VOICE3"},
    {108, "VOICE4"},
    {109, "VOICE5"},
    {110, "VOICE6"},
    {111, "VOICE7"},
    {112, "VOICE8"},
    {113, "VOICE9"},
    {114, "VOICE10"},
    {115, "VOICE11"},
    {116, "VOICE12"},
    {117, "VOICE13"},
    {118, "VOICE14"},
    {119, "VOICE15"},
    {IDS_STATUS, "STATUS"},
    {IDS_TOTAL_CH, "TOTAL_CH"},
};

// The empty text when there is no such string, as loading a missing string gives. Every text
// is a literal, so the view is NUL-terminated and lives as long as the program.
constexpr std::string_view LoadResourceString(int id) {
  for (const StringEntry& entry : kStringTable) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

// The device-failure message box of start-up: caption "■申し訳ありません", text
// "DirectSoundの初期化に失敗しました" LF "最新版のDirectXをインストールして下さい".
inline constexpr std::string_view kDeviceFailureCaption =
    "\x81\xA1\x90\x5C\x82\xB5\x96\xF3\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
inline constexpr std::string_view kDeviceFailureText =
    "DirectSound\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD"
    "\n"
    "\x8D\xC5\x90V\x94\xC5\x82\xCC\x44irectX\x82\xF0\x83\x43\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB5"
    "\x82\xC4\x89\xBA\x82\xB3\x82\xA2";

// The box that closing shows when the song or the settings could not be saved. Caption
// "■保存できません"; lead "次のファイルに書き込めなかったため、前の内容のままです。", then one
// "file: reason" line per file; advice "保存せずに終了すると、エディタの曲は失われます。" LF
// "「戻る」でウィンドウに戻れば、曲をコピーしたり、空き容量を作ってから閉じ直したりできます。";
// buttons "保存せずに終了" (close anyway) and "戻る" (back to the window).
inline constexpr std::string_view kSaveFailureCaption =
    "\x81\xA1\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
inline constexpr std::string_view kSaveFailureLead =
    "\x8E\x9F\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xC8"
    "\x82\xA9\x82\xC1\x82\xBD\x82\xBD\x82\xDF\x81"
    "A\x91O\x82\xCC\x93\xE0\x97"
    "e\x82\xCC\x82\xDC"
    "\x82\xDC\x82\xC5\x82\xB7\x81"
    "B";
inline constexpr std::string_view kSaveFailureAdvice =
    "\x95\xDB\x91\xB6\x82\xB9\x82\xB8\x82\xC9\x8FI\x97\xB9\x82\xB7\x82\xE9\x82\xC6\x81"
    "A\x83G"
    "\x83"
    "f\x83"
    "B\x83^\x82\xCC\x8B\xC8\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81"
    "B"
    "\n"
    "\x81u\x96\xDF\x82\xE9\x81v\x82\xC5\x83"
    "E\x83"
    "B\x83\x93\x83h\x83"
    "E\x82\xC9\x96\xDF\x82\xEA"
    "\x82\xCE\x81"
    "A\x8B\xC8\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xBD\x82\xE8\x81"
    "A\x8B\xF3\x82\xAB"
    "\x97"
    "e\x97\xCA\x82\xF0\x8D\xEC\x82\xC1\x82\xC4\x82\xA9\x82\xE7\x95\xC2\x82\xB6\x92\xBC\x82"
    "\xB5\x82\xBD\x82\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB7\x81"
    "B";
inline constexpr std::string_view kSaveFailureCloseAnyway =
    "\x95\xDB\x91\xB6\x82\xB9\x82\xB8\x82\xC9\x8FI\x97\xB9";
inline constexpr std::string_view kSaveFailureGoBack = "\x96\xDF\x82\xE9";

// Added to the main window's caption while the song has warnings: " - 警告 %1 件", %1 their number.
inline constexpr std::string_view kWarningsCaption = " - \x8Cx\x8D\x90 %1 \x8C\x8F";

// The file commands of the window's menu, above the About command.
// "開く...": a song file into the editor
inline constexpr std::string_view kOpenCommand = "\x8AJ\x82\xAD...";
// "名前を付けて保存...": the editor's text to a song file
inline constexpr std::string_view kSaveAsCommand =
    "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6...";
// "MML ファイル (*.mml);;すべてのファイル (*)": the file dialogs' filter
inline constexpr std::string_view kSongFileFilter =
    "MML \x83t\x83@\x83"
    "C\x83\x8B (*.mml);;\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B (*)";
// "曲の変更は保存されていません。破棄して開きますか?": asked before an open replaces an edited song
inline constexpr std::string_view kDiscardChangesText =
    "\x8B\xC8\x82\xCC\x95\xCF\x8DX\x82\xCD\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB9\x82\xF1\x81"
    "B\x94j\x8A\xFC\x82\xB5\x82\xC4\x8AJ\x82\xAB\x82\xDC\x82\xB7\x82\xA9?";
// "開けませんでした: %1", %1 the file's name
inline constexpr std::string_view kOpenFailedText =
    "\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD: %1";
// "保存できませんでした: %1", %1 the file's name
inline constexpr std::string_view kSaveFailedText =
    "\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD: %1";

// "オーディオに書き出し...": the editor's song rendered to an audio file
inline constexpr std::string_view kExportCommand =
    "\x83I\x81[\x83"
    "f\x83"
    "B\x83I\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB5...";
// "オーディオ ファイル (*.wav *.flac *.ogg)": the export's file dialog filter
inline constexpr std::string_view kAudioFileFilter =
    "\x83I\x81[\x83"
    "f\x83"
    "B\x83I \x83t\x83@\x83"
    "C\x83\x8B (*.wav *.flac *.ogg)";
// "オーディオを書き出しています...": the export's progress
inline constexpr std::string_view kExportProgressText =
    "\x83I\x81[\x83"
    "f\x83"
    "B\x83I\x82\xF0\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7...";
// "キャンセル": stops the export
inline constexpr std::string_view kCancelButton = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";

// Converting songs written for other players when they are opened
// "%1 形式のようです。変換して開きますか?", %1 the dialect's name
inline constexpr std::string_view kConvertOnOpenText =
    "%1 \x8C`\x8E\xAE\x82\xCC\x82\xE6\x82\xA4\x82\xC5\x82\xB7\x81"
    "B\x95\xCF\x8A\xB7\x82\xB5\x82\xC4\x8AJ\x82\xAB\x82\xDC\x82\xB7\x82\xA9?";
// "変換する": opens the converted song
inline constexpr std::string_view kConvertOnOpenConvert = "\x95\xCF\x8A\xB7\x82\xB7\x82\xE9";
// "そのまま開く": opens the file's text as it is
inline constexpr std::string_view kConvertOnOpenAsIs =
    "\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x8AJ\x82\xAD";
// "チップ音源ドライバ MML": the name of chip-driver MML in that question
inline constexpr std::string_view kChipDialectName =
    "\x83`\x83"
    "b\x83v\x89\xB9\x8C\xB9\x83h\x83\x89\x83"
    "C\x83o MML";

}  // namespace res
