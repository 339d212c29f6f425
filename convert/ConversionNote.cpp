#include "convert/ConversionNote.h"

#include <cstddef>

namespace {

constexpr bool CatalogueInOrder() {
  std::size_t index = 0;
  for (const res::ConvertTextEntry& entry : res::kConvertTexts) {
    if (static_cast<std::size_t>(entry.id) != index++) return false;
  }
  return true;
}
static_assert(CatalogueInOrder(),
              "res/ConvertMessages.h lists its texts in the order of ConvertText");

}  // namespace

std::string ConvertMessage(res::ConvertText text, MessageLanguage language,
                           const std::vector<std::string>& args) {
  const res::ConvertTextEntry& entry = res::kConvertTexts[static_cast<std::size_t>(text)];
  return res::FillMessage(language == MessageLanguage::Japanese ? entry.japanese : entry.english,
                          args);
}

std::string ConversionMessage(const ConversionNote& note, MessageLanguage language) {
  return ConvertMessage(note.text, language, note.args);
}
