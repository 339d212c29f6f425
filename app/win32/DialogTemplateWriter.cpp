#include "app/win32/DialogTemplateWriter.h"

DialogTemplateWriter::DialogTemplateWriter(DWORD style, DWORD exStyle, short cx, short cy,
                                           std::wstring_view caption, const Font& font) {
  Word(1);       // version
  Word(0xFFFF);  // the extended form
  Dword(0);      // help identifier
  Dword(exStyle);
  Dword(style | DS_SETFONT);
  m_countAt = m_words.size();
  Word(0);  // the control count, counted up by AddControl
  Word(0);  // x and y: the box places itself
  Word(0);
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);  // no menu
  Word(0);  // the dialog class
  Text(caption);
  Word(font.pointSize);
  Word(font.weight);
  Word(static_cast<WORD>(font.italic | (font.charset << 8)));
  Text(font.face);
}

void DialogTemplateWriter::AddControl(Class controlClass, int id, std::wstring_view text,
                                      DWORD style, short x, short y, short cx, short cy,
                                      DWORD exStyle) {
  AlignToDword();
  Dword(0);  // help identifier
  Dword(exStyle);
  Dword(style | WS_CHILD | WS_VISIBLE);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Dword(static_cast<DWORD>(id));
  Word(0xFFFF);
  Word(static_cast<WORD>(controlClass));
  Text(text);
  Word(0);  // no creation data
  ++m_words[m_countAt];
}

const DLGTEMPLATE* DialogTemplateWriter::Template() const {
  return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
}

void DialogTemplateWriter::Dword(DWORD value) {
  Word(static_cast<WORD>(value & 0xFFFF));
  Word(static_cast<WORD>(value >> 16));
}

void DialogTemplateWriter::Text(std::wstring_view text) {
  for (const wchar_t c : text) Word(static_cast<WORD>(c));
  Word(0);
}

void DialogTemplateWriter::AlignToDword() {
  if (m_words.size() % 2 != 0) Word(0);
}
