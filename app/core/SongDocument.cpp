#include "app/core/SongDocument.h"

#include <utility>

void SongDocument::Start(std::string_view text) {
  m_path.clear();
  m_kept.assign(text);
}

void SongDocument::Opened(std::string path, std::string_view text) {
  m_path = std::move(path);
  m_kept.assign(text);
}

void SongDocument::Converted() {
  m_path.clear();
  m_kept.clear();
}

void SongDocument::Saved(std::string path, std::string_view text) { Opened(std::move(path), text); }

void SongDocument::Emptied() {
  m_path.clear();
  m_kept.clear();
}

std::string SongDocument::CaptionPrefix(std::string_view text) const {
  const bool modified = Modified(text);
  if (!Named()) return modified ? "* - " : "";
  const std::size_t slash = m_path.find_last_of("/\\");
  std::string prefix = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
  prefix += modified ? " * - " : " - ";
  return prefix;
}

std::string WithSongSuffix(std::string name, bool songFilterChosen) {
  if (!songFilterChosen || name.empty()) return name;
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view last =
      std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.empty() || last.find('.') != std::string_view::npos) return name;
  name += ".mml";
  return name;
}
