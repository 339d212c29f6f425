#pragma once
// Dialog templates 100 (About box) and 102 (main window) as data: every position and size is in
// dialog units; texts are code page 932 bytes in the program (UTF-8 here: res/TextEncoding.h).
#include <array>
#include <span>

#include "res/Resource.h"
#include "res/TextEncoding.h"
#include "res/WindowStyles.h"

namespace res {

enum class ControlClass { Button, Edit, Static };

struct ControlTemplate {
  int id;
  ControlClass controlClass;
  const char* text;  // code page 932; empty when the control has none
  int x, y, cx, cy;
  Style style;
  Style exStyle;
  int image;  // bitmap or icon resource shown by an SS_BITMAP / SS_ICON static, else 0
};

struct DialogFont {
  int pointSize;
  int weight;
  bool italic;
  int charset;
  const char* face;  // code page 932
};

struct DialogTemplate {
  int id;
  int x, y, cx, cy;
  Style style;
  Style exStyle;
  const char* caption;  // code page 932
  DialogFont font;
  std::span<const ControlTemplate> controls;  // template order, which is also the tab order
};

namespace detail {

inline constexpr Style kChild = WS_CHILD | WS_VISIBLE;

inline constexpr std::array<ControlTemplate, 8> kMainControls{{
    {IDC_PLAY, ControlClass::Button, "＞ 演奏♪", 12, 174, 60, 18,
     kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, WS_EX_CLIENTEDGE, 0},
    {IDC_STOP, ControlClass::Button, "□ 停止", 78, 174, 48, 18, kChild | WS_TABSTOP | BS_PUSHBUTTON,
     WS_EX_CLIENTEDGE, 0},
    {IDC_CLEAR, ControlClass::Button, "消去", 168, 174, 32, 18, kChild | WS_TABSTOP | BS_PUSHBUTTON,
     WS_EX_CLIENTEDGE, 0},
    {IDC_SONG, ControlClass::Edit, "", 6, 6, 198, 156,
     kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
         ES_WANTRETURN,
     0, 0},
    {IDC_STATIC, ControlClass::Static, "", 6, 168, 198, 30, kChild | SS_ETCHEDFRAME, 0, 0},
    {IDC_REFERENCE, ControlClass::Edit, "", 220, 42, 140, 153,
     kChild | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
     WS_EX_TRANSPARENT, 0},
    {IDC_STATIC, ControlClass::Static, "", 210, 2, 1, 198, kChild | SS_ETCHEDVERT, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 216, 6, 13, 13, kChild | SS_BITMAP, 0, IDB_KEYBOARD},
}};

inline constexpr std::array<ControlTemplate, 3> kAboutControls{{
    {IDC_STATIC, ControlClass::Static, "Orvel_mfc, Version 0.04", 42, 14, 126, 8,
     kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 0},
    {IDOK, ControlClass::Button, "OK", 121, 42, 50, 14,
     kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 12, 12, 20, 20, kChild | SS_ICON, 0, IDR_MAINFRAME},
}};

}  // namespace detail

// The caption of the main window is the program's own; the About box's is "バージョン情報
// Orvel_mfc".
inline constexpr DialogTemplate kMainDialog{
    IDD_ORVEL_MFC_DIALOG,
    0,
    0,
    366,
    201,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    WS_EX_APPWINDOW,
    "Orvel - MML tune player",
    {10, 400, false, SHIFTJIS_CHARSET, "ＭＳ ゴシック"},
    detail::kMainControls};

inline constexpr DialogTemplate kAboutDialog{
    IDD_ABOUTBOX,
    0,
    0,
    179,
    63,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    "バージョン情報 Orvel_mfc",
    {9, 0, false, DEFAULT_CHARSET, "MS UI Gothic"},
    detail::kAboutControls};

}  // namespace res
