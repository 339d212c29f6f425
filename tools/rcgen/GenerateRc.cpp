// Writes the Windows program's resource script from the resources as data in res/: dialog
// templates 100 and 102, the string table, the version resource, and the files (icon 128, bitmap
// 137, the voices, the demo song, the manifest) by path. Built and run on the build machine.
//
// The script is UTF-8 under "#pragma code_page(65001)". Never code page 932 bytes: the resource
// compiler would read a trail byte 0x5C as a backslash, and "ソ", "表", "能" would come out wrong.
//   orvel-rcgen OUT.rc RESDIR MANIFEST
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage932.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "res/VersionInfo.h"

namespace {

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A code page 932 text as a quoted resource-script string.
std::string Quoted(std::string_view cp932) {
  std::string out = "\"";
  for (const char c : Utf8(DecodeCp932(cp932))) {
    switch (c) {
      case '"':
        out += "\"\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

const char* ClassName(res::ControlClass controlClass) {
  switch (controlClass) {
    case res::ControlClass::Button:
      return "\"Button\"";
    case res::ControlClass::Edit:
      return "\"Edit\"";
    case res::ControlClass::Static:
      return "\"Static\"";
  }
  return "\"Static\"";
}

void WriteDialog(std::ostream& out, const res::DialogTemplate& dialog) {
  out << dialog.id << " DIALOGEX " << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", "
      << dialog.cy << "\n";
  out << "STYLE " << Hex(dialog.style) << "\n";
  out << "EXSTYLE " << Hex(dialog.exStyle) << "\n";
  out << "CAPTION " << Quoted(dialog.caption) << "\n";
  out << "FONT " << dialog.font.pointSize << ", " << Quoted(dialog.font.face) << ", "
      << dialog.font.weight << ", " << (dialog.font.italic ? 1 : 0) << ", " << dialog.font.charset
      << "\n";
  out << "BEGIN\n";
  for (const res::ControlTemplate& control : dialog.controls) {
    // A picture static names its bitmap or icon by number in place of a text.
    const std::string text =
        control.image != 0 ? std::to_string(control.image) : Quoted(control.text);
    out << "  CONTROL " << text << ", " << control.id << ", " << ClassName(control.controlClass)
        << ", " << Hex(control.style) << ", " << control.x << ", " << control.y << ", "
        << control.cx << ", " << control.cy << ", " << Hex(control.exStyle) << "\n";
  }
  out << "END\n\n";
}

void WriteStrings(std::ostream& out) {
  out << "STRINGTABLE\nBEGIN\n";
  for (const res::StringEntry& entry : res::kStringTable) {
    out << "  " << entry.id << ", " << Quoted(entry.text) << "\n";
  }
  out << "END\n\n";
}

std::string Version(const std::array<int, 4>& v) {
  return std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
         std::to_string(v[3]);
}

void WriteVersion(std::ostream& out) {
  const res::VersionInfo& info = res::kVersionInfo;
  char block[16];
  std::snprintf(block, sizeof block, "%04X%04X", static_cast<unsigned>(info.language),
                static_cast<unsigned>(info.codePage));
  const auto text = [](std::string_view value) { return Quoted(value); };
  out << "1 VERSIONINFO\nFILEVERSION " << Version(info.fileVersion) << "\nPRODUCTVERSION "
      << Version(info.productVersion)
      << "\nFILEFLAGSMASK 0x3F\nFILEFLAGS 0x0\nFILEOS 0x40004\nFILETYPE 0x1\nFILESUBTYPE 0x0\n"
      << "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"" << block << "\"\n    BEGIN\n"
      << "      VALUE \"CompanyName\", " << text(info.companyName) << "\n"
      << "      VALUE \"FileDescription\", " << text(info.fileDescription) << "\n"
      << "      VALUE \"FileVersion\", " << text(res::kVersionText) << "\n"
      << "      VALUE \"InternalName\", " << text(info.internalName) << "\n"
      << "      VALUE \"LegalCopyright\", " << text(info.legalCopyright) << "\n"
      << "      VALUE \"OriginalFilename\", " << text(info.originalFilename) << "\n"
      << "      VALUE \"ProductName\", " << text(info.productName) << "\n"
      << "      VALUE \"ProductVersion\", " << text(res::kVersionText) << "\n"
      << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", "
      << Hex(static_cast<std::uint32_t>(info.language)) << ", " << info.codePage
      << "\n  END\nEND\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: orvel-rcgen OUT.rc RESDIR MANIFEST\n";
    return 2;
  }
  const std::string resDir = argv[2];
  std::ostringstream out;
  out << "// Generated from res/ by tools/rcgen; edits are overwritten.\n"
      << "#pragma code_page(65001)\n"
      << "LANGUAGE 0x11, 0x01\n\n";  // Japanese, as the original's resources
  out << res::IDR_MAINFRAME << " ICON \"" << resDir << "/orvel.ico\"\n";
  out << res::IDB_KEYBOARD << " BITMAP \"" << resDir << "/keyboard.bmp\"\n";
  out << "WAVE_NOISE1 WAVE \"" << resDir << "/WAVE_NOISE1.wav\"\n";
  out << "WAVE_PSG1 WAVE \"" << resDir << "/WAVE_PSG1.wav\"\n";
  out << "DEMO MML \"" << resDir << "/demo.mml\"\n";
  out << "1 24 \"" << argv[3] << "\"\n\n";  // the application manifest
  WriteDialog(out, res::kAboutDialog);
  WriteDialog(out, res::kMainDialog);
  WriteStrings(out);
  WriteVersion(out);

  // Rewritten only when it changes, so an unchanged script compiles nothing again.
  const std::string text = out.str();
  {
    std::ifstream old(argv[1], std::ios::binary);
    std::ostringstream current;
    current << old.rdbuf();
    if (old && current.str() == text) return 0;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << text;
  return file.good() ? 0 : 1;
}
