#pragma once
// The Windows window, dialog and control style bits that the dialog templates are written in.
// The values are those of the Windows headers, so a template reads like the original resource.
#include <cstdint>

namespace res {

using Style = std::uint32_t;

inline constexpr Style WS_POPUP = 0x80000000;
inline constexpr Style WS_CHILD = 0x40000000;
inline constexpr Style WS_VISIBLE = 0x10000000;
inline constexpr Style WS_CAPTION = 0x00C00000;
inline constexpr Style WS_BORDER = 0x00800000;
inline constexpr Style WS_VSCROLL = 0x00200000;
inline constexpr Style WS_HSCROLL = 0x00100000;
inline constexpr Style WS_SYSMENU = 0x00080000;
inline constexpr Style WS_GROUP = 0x00020000;
inline constexpr Style WS_TABSTOP = 0x00010000;

inline constexpr Style DS_SETFONT = 0x0040;
inline constexpr Style DS_MODALFRAME = 0x0080;
inline constexpr Style DS_CENTER = 0x0800;

inline constexpr Style WS_EX_TRANSPARENT = 0x00000020;
inline constexpr Style WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr Style WS_EX_APPWINDOW = 0x00040000;

inline constexpr Style BS_PUSHBUTTON = 0x0000;
inline constexpr Style BS_DEFPUSHBUTTON = 0x0001;

inline constexpr Style ES_MULTILINE = 0x0004;
inline constexpr Style ES_AUTOVSCROLL = 0x0040;
inline constexpr Style ES_AUTOHSCROLL = 0x0080;
inline constexpr Style ES_READONLY = 0x0800;
inline constexpr Style ES_WANTRETURN = 0x1000;

inline constexpr Style SS_LEFT = 0x0000;
inline constexpr Style SS_ICON = 0x0003;
inline constexpr Style SS_BITMAP = 0x000E;
inline constexpr Style SS_ETCHEDVERT = 0x0011;
inline constexpr Style SS_ETCHEDFRAME = 0x0012;
inline constexpr Style SS_TYPEMASK = 0x001F;
inline constexpr Style SS_NOPREFIX = 0x0080;

inline constexpr int SHIFTJIS_CHARSET = 128;
inline constexpr int DEFAULT_CHARSET = 1;

}  // namespace res
