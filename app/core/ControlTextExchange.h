#pragma once
// The text exchange between the program's code page 932 bytes (CR LF line ends) and the UTF-16
// text of an edit control, for both windows. Its rule: a control whose text is still what was
// shown in it is unchanged, and taking its text gives nothing, so the string keeps its bytes (and
// its buffer, which a playing song points into) even where the control could not hold them as
// they are: bytes outside the code page, or line breaks in another form than CR LF.
#include <optional>
#include <string>
#include <string_view>

#include "app/core/ByteString.h"

// How a window's edit control holds its line breaks.
enum class ControlLineBreak {
  lineFeed,  // '\n' (the Qt editor; U+2029 from a pasted paragraph is a break too)
  crLf,      // "\r\n" (the Windows edit control; a lone CR or LF is shown as one)
};

// Code page 932 bytes to the text a control shows.
std::u16string ControlTextOfBytes(std::string_view bytes, ControlLineBreak lineBreak);
// A control's text to code page 932 bytes: every line break becomes CR LF.
ByteString BytesOfControlText(std::u16string_view text, ControlLineBreak lineBreak);

// One control's side of the exchange.
class ControlTextExchange {
 public:
  explicit ControlTextExchange(ControlLineBreak lineBreak) : m_lineBreak(lineBreak) {}

  // The text to put into the control for bytes.
  std::u16string TextOf(std::string_view bytes) const {
    return ControlTextOfBytes(bytes, m_lineBreak);
  }
  // What the control holds once it was given its text (read back: a control may change it).
  void Shown(std::u16string controlText) { m_shown = std::move(controlText); }
  // The control's text as bytes, or nothing when it is what was shown last.
  std::optional<ByteString> Taken(std::u16string_view controlText) const;

 private:
  ControlLineBreak m_lineBreak;
  std::u16string m_shown;
};
