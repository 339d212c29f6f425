// The lookup rules of FindResourceA over a table of our own, with numeric names and types as
// later resources (icons, bitmaps, dialogs) will have them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/resources/ResourceTable.h"
#include "platform/resources/Resources.h"

namespace {

constexpr unsigned char kWave[] = {1, 2, 3, 4, 5};
constexpr unsigned char kIcon[] = {6, 7};
constexpr unsigned char kData[] = {8};
// C++ has no arrays of length zero, so one byte provides the address while the table entry gives
// the size as 0.
constexpr unsigned char kEmpty[1] = {0};

// Numeric types and names are written as "#" and decimal digits, the text form that FindResourceA
// also accepts from callers.
constexpr ResourceEntry kEntries[] = {
    {"WAVE", "WAVE_PSG1", kWave, sizeof kWave},
    {"#3", "#128", kIcon, sizeof kIcon},
    {"RCDATA", "#7", kData, sizeof kData},
    {"WAVE", "SILENCE", kEmpty, 0},
};

// Does what MAKEINTRESOURCE does: the pointer's value is the number itself and must never be read
// as a string.
LPCSTR Id(std::uintptr_t number) { return reinterpret_cast<LPCSTR>(number); }

}  // namespace

// Stands outside the unnamed namespaces because it needs external linkage: it defines the function
// declared in ResourceTable.h, so the lookups in this program search kEntries.
std::span<const ResourceEntry> ResourceTable() { return kEntries; }

namespace {

// "#0128" finds the same entry as 128, so digits are compared by value, not as text. Finding an
// entry twice must give the same handle.
TEST(ResourceLookupRules, NumbersMatchNumericEntriesWrittenEitherWay) {
  HRSRC icon = FindResourceA(nullptr, Id(128), Id(3));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, icon), 2u);
  EXPECT_EQ(LockResource(LoadResource(nullptr, icon)), kIcon);
  EXPECT_EQ(FindResourceA(nullptr, "#128", "#3"), icon);
  EXPECT_EQ(FindResourceA(nullptr, "#0128", Id(3)), icon);
  EXPECT_EQ(FindResourceA(nullptr, Id(7), "rcdata"), FindResourceA(nullptr, "#7", "RCDATA"));
  // Needed after the comparison above, which would also hold if both lookups returned null.
  EXPECT_NE(FindResourceA(nullptr, Id(7), "RCDATA"), nullptr);
}

// "128" without "#" is text. "#" has no digits, "#7x" has something after them, and 70000 is above
// 65535, the largest numeric identifier.
TEST(ResourceLookupRules, NumbersAndTextNeverMatchEachOther) {
  EXPECT_EQ(FindResourceA(nullptr, Id(128), "#4"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, Id(129), Id(3)), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "128", Id(3)), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "#", "RCDATA"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "#7x", "RCDATA"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "#70000", "RCDATA"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "WAVE_PSG1", Id(3)), nullptr);
}

TEST(ResourceLookupRules, TextComparesWithoutCaseButOtherwiseExactly) {
  EXPECT_EQ(LockResource(LoadResource(nullptr, FindResourceA(nullptr, "wave_psg1", "Wave"))),
            kWave);
  // One name is a character shorter than the entry and the next a character longer, so a prefix
  // match in either direction would fail here.
  EXPECT_EQ(FindResourceA(nullptr, "WAVE_PSG", "WAVE"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "WAVE_PSG11", "WAVE"), nullptr);
}

// Null means failure in these calls, so an empty resource still needs a handle and an address;
// only its size tells that it is empty.
TEST(ResourceLookupRules, AnEmptyResourceHasAnAddressAndNoBytes) {
  HRSRC silence = FindResourceA(nullptr, "SILENCE", "WAVE");
  ASSERT_NE(silence, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, silence), 0u);
  EXPECT_NE(LockResource(LoadResource(nullptr, silence)), nullptr);
}

}  // namespace
