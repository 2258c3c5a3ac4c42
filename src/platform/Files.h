// Whole files in one read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace facet {

// Every byte of `file`, as it is; nothing when it cannot be opened or read to its end (a folder,
// a file without read rights, a read error on the way).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace facet
