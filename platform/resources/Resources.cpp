#include "platform/resources/Resources.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/resources/ResourceTable.h"

namespace {

// A name or type as the lookup compares it: text, or a number (MAKEINTRESOURCE or "#123").
struct ResourceKey {
  bool numeric = false;
  std::uint32_t number = 0;
  std::string_view text;
};

// Not constexpr: a pointer looked at as a number is no constant expression.
bool IsIntResource(LPCSTR value) { return (reinterpret_cast<std::uintptr_t>(value) >> 16) == 0; }

// "#123" means the number 123, as the resource functions of Windows read it.
bool ParseNumber(std::string_view text, std::uint32_t& number) {
  if (text.size() < 2 || text.front() != '#') return false;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc{} && end == last && number <= 0xFFFF;
}

ResourceKey KeyOf(LPCSTR value) {
  ResourceKey key;
  if (IsIntResource(value)) {
    key.numeric = true;
    key.number = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    return key;
  }
  key.text = value;
  key.numeric = ParseNumber(key.text, key.number);
  return key;
}

constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool Matches(const ResourceKey& wanted, const char* stored) {
  const ResourceKey have = KeyOf(stored);
  if (wanted.numeric || have.numeric) {
    return wanted.numeric && have.numeric && wanted.number == have.number;
  }
  return EqualIgnoringCase(wanted.text, have.text);
}

const ResourceEntry* EntryOf(HRSRC resource) {
  return reinterpret_cast<const ResourceEntry*>(resource);
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  // Only the program's own table exists; no other module is ever loaded.
  if (module != nullptr || name == nullptr || type == nullptr) return nullptr;
  const ResourceKey wantedName = KeyOf(name);
  const ResourceKey wantedType = KeyOf(type);
  for (const ResourceEntry& entry : ResourceTable()) {
    if (Matches(wantedType, entry.type) && Matches(wantedName, entry.name)) {
      return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    }
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (module != nullptr || resource == nullptr) return nullptr;
  // The bytes are used in place; callers treat them as read-only, as resource memory is.
  return const_cast<unsigned char*>(EntryOf(resource)->bytes);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (module != nullptr || resource == nullptr) return 0;
  return static_cast<DWORD>(EntryOf(resource)->size);
}
