#include "platform/Files.h"

#include <cstdio>

namespace facet {

// The C library's reads, a block at a time: a stream's `<< rdbuf()` copies a character at a
// time, which on a slow phone made reading the shipped levels a visible part of the start-up.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string text;
  char block[16384];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  return text;
}

}  // namespace facet
