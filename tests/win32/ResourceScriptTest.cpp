// The compiled resources hold exactly what res/ says: every string of the string table, and
// dialog templates 100 and 102 field by field, compared through the system's own code page 932
// converter. A resource script written in the wrong encoding (code page 932 bytes, whose 0x5C
// trail bytes the resource compiler reads as backslashes) fails here.
// res/ first: under windows.h its style names would be macros.
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace {

std::wstring FromCp932(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::wstring text(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(
      MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                          text.data(), static_cast<int>(text.size()))));
  return text;
}

TEST(ResourceScript, EveryStringIsTheTablesText) {
  for (const res::StringEntry& entry : res::kStringTable) {
    const wchar_t* text = nullptr;
    // Length 0: a pointer to the resource's own characters, which are not NUL-terminated.
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(entry.id),
                                   reinterpret_cast<wchar_t*>(&text), 0);
    ASSERT_GT(length, 0) << "string " << entry.id;
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), FromCp932(entry.text))
        << "string " << entry.id;
  }
}

// Reads a DLGTEMPLATEEX as the dialog manager does.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* bytes) : m_at(bytes) {}
  WORD Word() { return Read<WORD>(); }
  DWORD Dword() { return Read<DWORD>(); }
  short Short() { return Read<short>(); }
  BYTE Byte() { return Read<BYTE>(); }
  // A string or, after 0xFFFF, an ordinal (given as "#n").
  std::wstring Text() {
    if (Peek() == 0xFFFF) {
      Word();
      return L"#" + std::to_wstring(Word());
    }
    std::wstring text;
    for (WORD c = Word(); c != 0; c = Word()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }
  void AlignToDword() {
    while (reinterpret_cast<std::uintptr_t>(m_at) % 4 != 0) ++m_at;
  }
  void Skip(std::size_t bytes) { m_at += bytes; }

 private:
  template <typename T>
  T Read() {
    T value;
    std::memcpy(&value, m_at, sizeof value);
    m_at += sizeof value;
    return value;
  }
  WORD Peek() const {
    WORD value;
    std::memcpy(&value, m_at, sizeof value);
    return value;
  }
  const BYTE* m_at;
};

std::wstring ClassOf(res::ControlClass controlClass) {
  switch (controlClass) {
    case res::ControlClass::Button:
      return L"BUTTON";
    case res::ControlClass::Edit:
      return L"EDIT";
    case res::ControlClass::Static:
      return L"STATIC";
  }
  return L"";
}

// A predefined class by its ordinal or by its name, in any letter case.
std::wstring ClassName(std::wstring text) {
  if (text == L"#128") return L"BUTTON";
  if (text == L"#129") return L"EDIT";
  if (text == L"#130") return L"STATIC";
  for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
  return text;
}

void ExpectTemplate(const res::DialogTemplate& expected) {
  SCOPED_TRACE("dialog " + std::to_string(expected.id));
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(expected.id), MAKEINTRESOURCEW(5));
  ASSERT_NE(resource, nullptr);
  TemplateReader in(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource))));
  ASSERT_EQ(in.Word(), 1);       // dlgVer
  ASSERT_EQ(in.Word(), 0xFFFF);  // signature of DLGTEMPLATEEX
  in.Dword();                    // helpID
  EXPECT_EQ(in.Dword(), expected.exStyle);
  EXPECT_EQ(in.Dword(), expected.style);
  EXPECT_EQ(in.Word(), expected.controls.size());
  EXPECT_EQ(in.Short(), expected.x);
  EXPECT_EQ(in.Short(), expected.y);
  EXPECT_EQ(in.Short(), expected.cx);
  EXPECT_EQ(in.Short(), expected.cy);
  EXPECT_EQ(in.Text(), L"");  // menu
  EXPECT_EQ(in.Text(), L"");  // class
  EXPECT_EQ(in.Text(), FromCp932(expected.caption));
  EXPECT_EQ(in.Word(), expected.font.pointSize);
  EXPECT_EQ(in.Word(), expected.font.weight);
  EXPECT_EQ(in.Byte(), expected.font.italic ? 1 : 0);
  EXPECT_EQ(in.Byte(), expected.font.charset);
  EXPECT_EQ(in.Text(), FromCp932(expected.font.face));
  for (const res::ControlTemplate& control : expected.controls) {
    SCOPED_TRACE("control " + std::to_string(control.id));
    in.AlignToDword();
    in.Dword();  // helpID
    EXPECT_EQ(in.Dword(), control.exStyle);
    EXPECT_EQ(in.Dword(), control.style);
    EXPECT_EQ(in.Short(), control.x);
    EXPECT_EQ(in.Short(), control.y);
    EXPECT_EQ(in.Short(), control.cx);
    EXPECT_EQ(in.Short(), control.cy);
    EXPECT_EQ(static_cast<int>(in.Dword()), control.id);
    EXPECT_EQ(ClassName(in.Text()), ClassOf(control.controlClass));
    const std::wstring text =
        control.image != 0 ? L"#" + std::to_wstring(control.image) : FromCp932(control.text);
    EXPECT_EQ(in.Text(), text);
    in.Skip(in.Word());  // creation data
  }
}

TEST(ResourceScript, DialogTemplatesAreResDialogs) {
  ExpectTemplate(res::kMainDialog);
  ExpectTemplate(res::kAboutDialog);
}

TEST(ResourceScript, IconBitmapVoicesAndDemoSongArePresent) {
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(res::IDR_MAINFRAME), MAKEINTRESOURCEW(14)),
            nullptr);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(res::IDB_KEYBOARD), MAKEINTRESOURCEW(2)),
            nullptr);
  for (const char* name : {"WAVE_PSG1", "WAVE_NOISE1"}) {
    HRSRC wave = FindResourceA(nullptr, name, "WAVE");
    ASSERT_NE(wave, nullptr) << name;
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, wave)), "RIFF", 4), 0) << name;
  }
  HRSRC demo = FindResourceA(nullptr, "DEMO", "MML");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, demo), 94u);
}

}  // namespace
