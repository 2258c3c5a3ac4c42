/*
 * Resolves the folder for written files anew on each call: the override if one is set, else a path
 * worked out from the environment, which is then created. The override lives in a function-local
 * static, and an empty path there means none is set.
 */
#include "platform/DataPaths.h"

#include <cstdlib>
#include <system_error>

#include "platform/Log.h"

namespace facet {

namespace {

std::filesystem::path& Override() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path DefaultDataFolder(const char* xdgDataHome, const char* home) {
  // Null is tested before the first character is read; a relative value such as "data" falls
  // through to the home folder.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / "facet-run";
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "facet-run";
  // No home at all (a bare service account): keep the saves beside the working folder.
  return std::filesystem::path("facet-run");
}

std::filesystem::path DataFolder() {
  std::filesystem::path folder = Override();
  if (folder.empty()) folder = DefaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::error_code error;
  // The error_code form reports a failure here instead of throwing, so the path is still returned.
  std::filesystem::create_directories(folder, error);
  if (error) log::Warn("data folder {} cannot be created: {}", folder.string(), error.message());
  return folder;
}

std::filesystem::path DataFile(std::string_view name) { return DataFolder() / name; }

void SetDataFolder(std::filesystem::path folder) { Override() = std::move(folder); }

}  // namespace facet
