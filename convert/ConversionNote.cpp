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

std::string ConversionMessage(const ConversionNote& note, MessageLanguage language) {
  const res::ConvertTextEntry& entry = res::kConvertTexts[static_cast<std::size_t>(note.text)];
  return res::FillMessage(language == MessageLanguage::Japanese ? entry.japanese : entry.english,
                          note.args);
}
