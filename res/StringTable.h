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
// "オーディオを書き出しています...": the export's progress
inline constexpr std::string_view kExportProgressText =
    "\x83I\x81[\x83"
    "f\x83"
    "B\x83I\x82\xF0\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7...";
// "キャンセル": stops the export
inline constexpr std::string_view kCancelButton = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";

// The song as a document: the file commands and their keys, the recent files, the close question
// for a changed file, and the editor's view toggles.
// "新規"
inline constexpr std::string_view kNewCommand = "\x90V\x8BK";
// "上書き保存"
inline constexpr std::string_view kSaveCommand = "\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6";
// "最近使ったファイル"
inline constexpr std::string_view kRecentFilesMenu =
    "\x8D\xC5\x8B\xDF\x8Eg\x82\xC1\x82\xBD\x83t\x83@\x83"
    "C\x83\x8B";
// "(なし)"
inline constexpr std::string_view kNoRecentFiles = "(\x82\xC8\x82\xB5)";
// "行番号"
inline constexpr std::string_view kLineNumbersToggle = "\x8Ds\x94\xD4\x8D\x86";
// "チェック結果の一覧"
inline constexpr std::string_view kDiagnosticsListToggle =
    "\x83`\x83"
    "F\x83"
    "b\x83N\x8C\x8B\x89\xCA\x82\xCC\x88\xEA\x97\x97";
// "曲の変更は保存されていません。破棄しますか?"
inline constexpr std::string_view kDiscardForNewText =
    "\x8B\xC8\x82\xCC\x95\xCF\x8DX\x82\xCD\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB9\x82\xF1\x81"
    "B\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";
// "%1 への変更を保存しますか?"
inline constexpr std::string_view kSaveChangesText =
    "%1 \x82\xD6\x82\xCC\x95\xCF\x8DX\x82\xF0\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";
// "保存"
inline constexpr std::string_view kSaveButton = "\x95\xDB\x91\xB6";
// "保存しない"
inline constexpr std::string_view kDontSaveButton = "\x95\xDB\x91\xB6\x82\xB5\x82\xC8\x82\xA2";

// The export's options, its file types (one filter each, in the order of kExportSuffixes) and
// its failure box: "%1" the file's name, "%2" one of the reasons.
// "書き出せませんでした: %1\n%2"
inline constexpr std::string_view kExportFailedText =
    "\x8F\x91\x82\xAB\x8Fo\x82\xB9\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD: %1\n%2";
// "フォルダーがありません。"
inline constexpr std::string_view kExportReasonNoFolder =
    "\x83t\x83H\x83\x8B\x83_\x81[\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "書き込みが許可されていません。"
inline constexpr std::string_view kExportReasonDenied =
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xAA\x8B\x96\x89\xC2\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82"
    "\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "ディスクの空きが足りません。"
inline constexpr std::string_view kExportReasonNoSpace =
    "\x83"
    "f\x83"
    "B\x83X\x83N\x82\xCC\x8B\xF3\x82\xAB\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "読み取り専用の場所です。"
inline constexpr std::string_view kExportReasonReadOnly =
    "\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x90\xEA\x97p\x82\xCC\x8F\xEA\x8F\x8A\x82\xC5\x82\xB7\x81"
    "B";
// "同じ名前のフォルダーがあります。"
inline constexpr std::string_view kExportReasonIsFolder =
    "\x93\xAF\x82\xB6\x96\xBC\x91O\x82\xCC\x83t\x83H\x83\x8B\x83_\x81["
    "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81"
    "B";
// "通常のファイルではありません。"
inline constexpr std::string_view kExportReasonNotAFile =
    "\x92\xCA\x8F\xED\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "ファイルが大きすぎます。"
inline constexpr std::string_view kExportReasonTooBig =
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "B";
// "名前が長すぎます。"
inline constexpr std::string_view kExportReasonNameTooLong =
    "\x96\xBC\x91O\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "B";
// "リンクが循環しています。"
inline constexpr std::string_view kExportReasonLinkLoop =
    "\x83\x8A\x83\x93\x83N\x82\xAA\x8Fz\x8A\xC2\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
    "B";
// "ほかのプログラムが使用中です。"
inline constexpr std::string_view kExportReasonInUse =
    "\x82\xD9\x82\xA9\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xAA\x8Eg\x97p\x92\x86\x82\xC5"
    "\x82\xB7\x81"
    "B";
// "ファイルを書けませんでした。"
inline constexpr std::string_view kExportReasonOther =
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81"
    "B";
// "書き出しの設定"
inline constexpr std::string_view kExportOptionsCaption =
    "\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xCC\x90\xDD\x92\xE8";
// "ミュートを反映"
inline constexpr std::string_view kExportApplyMute =
    "\x83~\x83\x85\x81[\x83g\x82\xF0\x94\xBD\x89"
    "f";
// "無限ループの回数"
inline constexpr std::string_view kExportByLoops =
    "\x96\xB3\x8C\xC0\x83\x8B\x81[\x83v\x82\xCC\x89\xF1\x90\x94";
// "長さ (秒)"
inline constexpr std::string_view kExportBySeconds =
    "\x92\xB7\x82\xB3 (\x95"
    "b)";
// "フェードアウト (秒)"
inline constexpr std::string_view kExportFadeSeconds =
    "\x83t\x83"
    "F\x81[\x83h\x83"
    "A\x83"
    "E\x83g (\x95"
    "b)";
// "WAV ファイル (*.wav);;FLAC ファイル (*.flac);;Ogg Vorbis ファイル (*.ogg *.oga)"
inline constexpr std::string_view kAudioFileFilters =
    "WAV \x83t\x83@\x83"
    "C\x83\x8B (*.wav);;FLAC \x83t\x83@\x83"
    "C\x83\x8B (*.flac);;Ogg Vorbis \x83t\x83@\x83"
    "C\x83\x8B (*.ogg *.oga)";
// Playing from where you are, mute and solo, the status line and follow.
// "チャンネル": the right-click menu's submenu of the channels' mute and solo
inline constexpr std::string_view kChannelMenu = "\x83`\x83\x83\x83\x93\x83l\x83\x8B";
// "%1 ミュート": channel %1 (from 1) muted, ticked while it is
inline constexpr std::string_view kMuteItem = "%1 \x83~\x83\x85\x81[\x83g";
// "%1 ソロ": channel %1 soloed, ticked while it is
inline constexpr std::string_view kSoloItem = "%1 \x83\x5C\x83\x8D";
// "追従": the editor follows the playing note
inline constexpr std::string_view kFollowCommand = "\x92\xC7\x8F]";
// "%1 / %2   テンポ %3   %4:%5": time played, the song's length, the tempo now, the cursor's
// line and column
inline constexpr std::string_view kStatusPlaying =
    "%1 / %2   \x83"
    "e\x83\x93\x83| %3   %4:%5";
// "∞ (ループ %1)": the length of a song that loops forever, %1 one pass
inline constexpr std::string_view kStatusEndless = "\x81\x87 (\x83\x8B\x81[\x83v %1)";
// "%1 以上": a length longer than the song was measured
inline constexpr std::string_view kStatusAtLeast = "%1 \x88\xC8\x8F\xE3";

// The song file kept at close because it could not be read at start-up: added to its line in
// the save failure box, "起動時に読み込めなかったため、書き換えずに残しました".
inline constexpr std::string_view kSongNotReadNote =
    "\x8BN\x93\xAE\x8E\x9E\x82\xC9\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xC8\x82\xA9\x82\xC1\x82\xBD"
    "\x82\xBD\x82\xDF\x81"
    "A\x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x82\xB8\x82\xC9\x8E"
    "c\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// The question closing asks when the song file was changed by someone else (another copy of the
// program in the same folder) since this window read or wrote it. Caption
// "■曲ファイルが書き換えられています"; text "%1 は、このウィンドウが読み込んだ後に、ほかの
// プログラム (別の Orvel など) によって書き換えられています。", %1 the file's full path; advice
// "「上書き」はエディタの曲で置き換え、そちらの内容は失われます。「保存しない」はそちらの内容
// を残して終了します。"; buttons "上書き", "保存しない" and the save failure box's "戻る".
inline constexpr std::string_view kSongChangedCaption =
    "\x81\xA1\x8B\xC8\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB7";
inline constexpr std::string_view kSongChangedText =
    "%1 \x82\xCD\x81"
    "A\x82\xB1\x82\xCC\x83"
    "E\x83"
    "B\x83\x93\x83h\x83"
    "E\x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xF1\x82\xBE\x8C\xE3\x82\xC9\x81"
    "A\x82\xD9\x82\xA9\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80 (\x95\xCA\x82\xCC Orvel "
    "\x82\xC8\x82\xC7) "
    "\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB7\x81"
    "B";
inline constexpr std::string_view kSongChangedAdvice =
    "\x81u\x8F\xE3\x8F\x91\x82\xAB\x81v\x82\xCD\x83G\x83"
    "f\x83"
    "B\x83^\x82\xCC\x8B\xC8\x82\xC5\x92u\x82\xAB\x8A\xB7\x82\xA6\x81"
    "A\x82\xBB\x82\xBF\x82\xE7\x82\xCC\x93\xE0\x97"
    "e\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81"
    "B\x81u\x95\xDB\x91\xB6\x82\xB5\x82\xC8\x82\xA2\x81v\x82\xCD\x82\xBB\x82\xBF\x82\xE7\x82\xCC"
    "\x93\xE0\x97"
    "e\x82\xF0\x8E"
    "c\x82\xB5\x82\xC4\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x81"
    "B";
inline constexpr std::string_view kSongChangedOverwrite = "\x8F\xE3\x8F\x91\x82\xAB";
inline constexpr std::string_view kSongChangedDontSave = "\x95\xDB\x91\xB6\x82\xB5\x82\xC8\x82\xA2";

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
