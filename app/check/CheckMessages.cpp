#include "app/check/CheckMessages.h"

#include <cstddef>

namespace {

constexpr bool CatalogueInOrder() {
  std::size_t index = 0;
  for (const res::CheckTextEntry& entry : res::kCheckTexts) {
    if (static_cast<std::size_t>(entry.id) != index++) return false;
  }
  return true;
}
static_assert(CatalogueInOrder(), "res/CheckMessages.h lists its texts in the order of CheckText");

}  // namespace

std::string CheckMessage(res::CheckText id, CheckLanguage language,
                         std::initializer_list<std::string_view> args) {
  const res::CheckTextEntry& entry = res::kCheckTexts[static_cast<std::size_t>(id)];
  const std::string_view text =
      language == CheckLanguage::Japanese ? entry.japanese : entry.english;
  std::string out;
  out.reserve(text.size() + 16);
  // '%' is never a trail byte of code page 932, so the scan is safe on its double-byte text.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto which = static_cast<std::size_t>(text[i + 1] - '1');
      if (which < args.size()) out += *(args.begin() + which);
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

CheckLanguage CheckLanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name(value);
    return name.substr(0, 2) == "ja" ? CheckLanguage::Japanese : CheckLanguage::English;
  }
  return CheckLanguage::English;
}
