// Where the game keeps what it writes: saved progress, the remote-config cache, analytics.
//
// The folder is $XDG_DATA_HOME/facet-run/, or ~/.local/share/facet-run/ when XDG_DATA_HOME is
// unset or not an absolute path (as the XDG base-directory rules ask). Tests and tools point it
// elsewhere with SetDataFolder.
#pragma once

#include <filesystem>
#include <string_view>

namespace facet {

// The data folder, created (with its parents) when missing. When it cannot be created the path
// is still returned and a warning logged: whoever writes there then fails and falls back.
std::filesystem::path DataFolder();

// A file inside the data folder (the folder is created on the way).
std::filesystem::path DataFile(std::string_view name);

// Uses `folder` instead of the default from now on; an empty path restores the default.
void SetDataFolder(std::filesystem::path folder);

// The default folder for the given environment values (null = unset), without creating it.
std::filesystem::path DefaultDataFolder(const char* xdgDataHome, const char* home);

}  // namespace facet
