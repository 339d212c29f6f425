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
  return res::FillMessage(text, args);
}

CheckLanguage CheckLanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name(value);
    return name.substr(0, 2) == "ja" ? CheckLanguage::Japanese : CheckLanguage::English;
  }
  return CheckLanguage::English;
}
