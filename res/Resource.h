#pragma once
// Identifiers of the program's resources and of the controls in its dialogs.

// Under the Windows headers IDOK and IDCANCEL are macros (of the same values); ours are res::.
#if defined(IDOK) || defined(IDCANCEL)
#pragma push_macro("IDOK")
#pragma push_macro("IDCANCEL")
#undef IDOK
#undef IDCANCEL
#define ORVEL_RES_RESTORE_MACROS
#endif

namespace res {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_ORVEL_MFC_DIALOG = 102;
// Strings of the settings code (the dialog template 102 and string 102 share the number, as the
// resource compiler keeps dialogs and strings apart).
inline constexpr int IDS_PROFILE_NAME = 102;  // ".\Orvel.ini"
inline constexpr int IDS_SONG_FILE = 103;     // "Orvel.mml"
inline constexpr int IDS_VOICE0 = 104;        // "VOICE0"; channel c's section is IDS_VOICE0 + c
inline constexpr int IDS_VOICE15 = 119;
inline constexpr int IDS_STATUS = 120;     // "STATUS"
inline constexpr int IDS_TOTAL_CH = 121;   // "TOTAL_CH"
inline constexpr int IDR_MAINFRAME = 128;  // the application icon
inline constexpr int IDB_KEYBOARD = 137;   // the strip of piano keys above the reference panel

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_CLEAR = 1001;
inline constexpr int IDC_PLAY = 1002;
inline constexpr int IDC_SONG = 1003;
inline constexpr int IDC_STOP = 1005;
inline constexpr int IDC_REFERENCE = 1006;

// The About command appended to the system menu.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

}  // namespace res

#if defined(ORVEL_RES_RESTORE_MACROS)
#undef ORVEL_RES_RESTORE_MACROS
#pragma pop_macro("IDOK")
#pragma pop_macro("IDCANCEL")
#endif
