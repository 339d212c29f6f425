#pragma once
// The table of embedded resources behind FindResourceA and friends. The build generates its
// definition from the resource list in this folder's CMakeLists.txt.
#include <cstddef>
#include <span>

struct ResourceEntry {
  const char* type;  // "WAVE", or "#<number>" for a numeric type
  const char* name;  // "WAVE_PSG1", or "#<number>" for a numeric identifier
  const unsigned char* bytes;
  std::size_t size;
};

std::span<const ResourceEntry> ResourceTable();
