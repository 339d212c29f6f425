#pragma once
// The dialog's 8-bit texts (the song and the panel, code page 932): the bytes exactly as they
// are, NUL bytes included, always followed by a terminating NUL. The buffer stays where it is
// until the text is changed, so the sequencer's channels may point into it while a song plays.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

class ByteString {
 public:
  ByteString() = default;
  ByteString(std::string_view bytes) : m_bytes(bytes) {}  // NOLINT: texts convert implicitly
  ByteString(const char* text) : m_bytes(text) {}         // NOLINT
  explicit ByteString(std::string bytes) : m_bytes(std::move(bytes)) {}

  const char* constData() const { return m_bytes.c_str(); }
  // The writable buffer, NUL-terminated, owned by this string alone.
  char* data() { return m_bytes.data(); }
  std::size_t size() const { return m_bytes.size(); }
  bool isEmpty() const { return m_bytes.empty(); }
  std::string_view view() const { return m_bytes; }
  const std::string& str() const { return m_bytes; }

  void clear() { m_bytes.clear(); }
  // Makes the text n bytes long, each of them to be written through data().
  void resize(std::size_t n) { m_bytes.resize(n); }
  ByteString& append(std::string_view bytes) {
    m_bytes.append(bytes);
    return *this;
  }
  ByteString& operator+=(std::string_view bytes) { return append(bytes); }

  friend bool operator==(const ByteString& a, const ByteString& b) = default;

 private:
  std::string m_bytes;
};

// Shown as escaped bytes, for test failure messages.
inline std::ostream& operator<<(std::ostream& out, const ByteString& text) {
  out << '"';
  for (const char c : text.view()) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F && c != '"' && c != '\\') {
      out << c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out << "\\x" << kHex[code >> 4] << kHex[code & 0xF];
    }
  }
  return out << '"';
}
