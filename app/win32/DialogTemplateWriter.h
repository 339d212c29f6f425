#pragma once
// An extended dialog template (DLGTEMPLATEEX) built in memory, for a box whose texts are only
// known when it is shown. Positions and sizes are in dialog units, as in a resource script.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win32/WinTypes.h"

class DialogTemplateWriter {
 public:
  enum class Class : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

  struct Font {
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    std::wstring_view face;
  };

  DialogTemplateWriter(DWORD style, DWORD exStyle, short cx, short cy, std::wstring_view caption,
                       const Font& font);

  void AddControl(Class controlClass, int id, std::wstring_view text, DWORD style, short x, short y,
                  short cx, short cy, DWORD exStyle = 0);

  // The template, DWORD-aligned as the dialog manager needs it; valid while the writer lives
  // and no control is added.
  const DLGTEMPLATE* Template() const;

 private:
  void Word(WORD value) { m_words.push_back(value); }
  void Dword(DWORD value);
  void Text(std::wstring_view text);
  void AlignToDword();

  std::vector<WORD> m_words;
  std::size_t m_countAt = 0;  // where the control count stands
};
