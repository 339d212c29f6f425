#pragma once
// The program's texts, written here as UTF-8 and held by the program as code page 932 bytes (the
// build converts them: res/TextEncoding.h); the string table's are looked up by number.
#include <string_view>

#include "res/Resource.h"
#include "res/TextEncoding.h"

namespace res {

struct StringEntry {
  int id;
  std::string_view text;
};

inline constexpr StringEntry kStringTable[] = {
    // the About command of the system menu
    {IDS_ABOUTBOX, "バージョン情報 Orvel_mfc(&A)..."},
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

// The device-failure message box of start-up: its caption and text.
inline constexpr std::string_view kDeviceFailureCaption = "■申し訳ありません";
inline constexpr std::string_view kDeviceFailureText =
    "DirectSoundの初期化に失敗しました\n最新版のDirectXをインストールして下さい";

// The box that closing shows when the song or the settings could not be saved: caption, lead
// (then one "file: reason" line per file), advice, and the buttons that close anyway and go back
// to the window.
inline constexpr std::string_view kSaveFailureCaption = "■保存できません";
inline constexpr std::string_view kSaveFailureLead =
    "次のファイルに書き込めなかったため、前の内容のままです。";
inline constexpr std::string_view kSaveFailureAdvice =
    "保存せずに終了すると、エディタの曲は失われます。\n「戻る」でウィンドウに戻れば、曲をコピーした"
    "り、空き容量を作ってから閉じ直したりできます。";
inline constexpr std::string_view kSaveFailureCloseAnyway = "保存せずに終了";
inline constexpr std::string_view kSaveFailureGoBack = "戻る";

// Added to the main window's caption while the song has warnings, %1 their number.
inline constexpr std::string_view kWarningsCaption = " - 警告 %1 件";

// The file commands of the window's menu, above the About command.
// a song file into the editor
inline constexpr std::string_view kOpenCommand = "開く...";
// the editor's text to a song file
inline constexpr std::string_view kSaveAsCommand = "名前を付けて保存...";
// the file dialogs' filter
inline constexpr std::string_view kSongFileFilter = "MML ファイル (*.mml);;すべてのファイル (*)";
// asked before an open replaces an edited song
inline constexpr std::string_view kDiscardChangesText =
    "曲の変更は保存されていません。破棄して開きますか?";
// %1 the file's name
inline constexpr std::string_view kOpenFailedText = "開けませんでした: %1";
// %1 the file's name
inline constexpr std::string_view kSaveFailedText = "保存できませんでした: %1";

// the editor's song rendered to an audio file
inline constexpr std::string_view kExportCommand = "オーディオに書き出し...";
// the export's progress
inline constexpr std::string_view kExportProgressText = "オーディオを書き出しています...";
// stops the export
inline constexpr std::string_view kCancelButton = "キャンセル";

// The song as a document: the file commands and their keys, the recent files, the close question
// for a changed file, and the editor's view toggles.
inline constexpr std::string_view kNewCommand = "新規";
inline constexpr std::string_view kSaveCommand = "上書き保存";
inline constexpr std::string_view kRecentFilesMenu = "最近使ったファイル";
inline constexpr std::string_view kNoRecentFiles = "(なし)";
inline constexpr std::string_view kLineNumbersToggle = "行番号";
inline constexpr std::string_view kDiagnosticsListToggle = "チェック結果の一覧";
inline constexpr std::string_view kDiscardForNewText =
    "曲の変更は保存されていません。破棄しますか?";
inline constexpr std::string_view kSaveChangesText = "%1 への変更を保存しますか?";
inline constexpr std::string_view kSaveButton = "保存";
inline constexpr std::string_view kDontSaveButton = "保存しない";

// The export's options, its file types (one filter each, in the order of kExportSuffixes) and
// its failure box: "%1" the file's name, "%2" one of the reasons.
inline constexpr std::string_view kExportFailedText = "書き出せませんでした: %1\n%2";
inline constexpr std::string_view kExportReasonNoFolder = "フォルダーがありません。";
inline constexpr std::string_view kExportReasonDenied = "書き込みが許可されていません。";
inline constexpr std::string_view kExportReasonNoSpace = "ディスクの空きが足りません。";
inline constexpr std::string_view kExportReasonReadOnly = "読み取り専用の場所です。";
inline constexpr std::string_view kExportReasonIsFolder = "同じ名前のフォルダーがあります。";
inline constexpr std::string_view kExportReasonNotAFile = "通常のファイルではありません。";
inline constexpr std::string_view kExportReasonTooBig = "ファイルが大きすぎます。";
inline constexpr std::string_view kExportReasonNameTooLong = "名前が長すぎます。";
inline constexpr std::string_view kExportReasonLinkLoop = "リンクが循環しています。";
inline constexpr std::string_view kExportReasonInUse = "ほかのプログラムが使用中です。";
inline constexpr std::string_view kExportReasonOther = "ファイルを書けませんでした。";
inline constexpr std::string_view kExportOptionsCaption = "書き出しの設定";
inline constexpr std::string_view kExportApplyMute = "ミュートを反映";
inline constexpr std::string_view kExportByLoops = "無限ループの回数";
inline constexpr std::string_view kExportBySeconds = "長さ (秒)";
inline constexpr std::string_view kExportFadeSeconds = "フェードアウト (秒)";
inline constexpr std::string_view kAudioFileFilters =
    "WAV ファイル (*.wav);;FLAC ファイル (*.flac);;Ogg Vorbis ファイル (*.ogg *.oga)";
// Playing from where you are, mute and solo, the status line and follow.
// the right-click menu's submenu of the channels' mute and solo
inline constexpr std::string_view kChannelMenu = "チャンネル";
// channel %1 (from 1) muted, ticked while it is
inline constexpr std::string_view kMuteItem = "%1 ミュート";
// channel %1 soloed, ticked while it is
inline constexpr std::string_view kSoloItem = "%1 ソロ";
// the editor follows the playing note
inline constexpr std::string_view kFollowCommand = "追従";
// time played, the song's length, the tempo now, the cursor's
// line and column
inline constexpr std::string_view kStatusPlaying = "%1 / %2   テンポ %3   %4:%5";
// the length of a song that loops forever, %1 one pass
inline constexpr std::string_view kStatusEndless = "∞ (ループ %1)";
// a length longer than the song was measured
inline constexpr std::string_view kStatusAtLeast = "%1 以上";

// The song file kept at close because it could not be read at start-up: added to its line in
// the save failure box.
inline constexpr std::string_view kSongNotReadNote =
    "起動時に読み込めなかったため、書き換えずに残しました";

// The question closing asks when the song file was changed by someone else (another copy of the
// program in the same folder) since this window read or wrote it: caption, text (%1 the file's
// full path), advice, and the buttons "上書き", "保存しない" and the save failure box's "戻る".
inline constexpr std::string_view kSongChangedCaption = "■曲ファイルが書き換えられています";
inline constexpr std::string_view kSongChangedText =
    "%1 は、このウィンドウが読み込んだ後に、ほかのプログラム (別の Orvel など) "
    "によって書き換えられています。";
inline constexpr std::string_view kSongChangedAdvice =
    "「上書き」はエディタの曲で置き換え、そちらの内容は失われます。「保存しない」はそちらの内容を残"
    "して終了します。";
inline constexpr std::string_view kSongChangedOverwrite = "上書き";
inline constexpr std::string_view kSongChangedDontSave = "保存しない";

// Converting songs written for other players when they are opened
// %1 the dialect's name
inline constexpr std::string_view kConvertOnOpenText = "%1 形式のようです。変換して開きますか?";
// opens the converted song
inline constexpr std::string_view kConvertOnOpenConvert = "変換する";
// opens the file's text as it is
inline constexpr std::string_view kConvertOnOpenAsIs = "そのまま開く";
// the name of chip-driver MML in that question
inline constexpr std::string_view kChipDialectName = "チップ音源ドライバ MML";

}  // namespace res
