/*
 * Picks the data folder and reads text files from it. The folder is worked out again on every
 * load, so a changed override applies from the next load on.
 */
#include "content/Resources.h"

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Log.h"

namespace facet::content {
namespace {

std::filesystem::path& Override() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path ShippedDataFolder() {
  if (!Override().empty()) return Override();
  // A variable that is set but empty counts as unset, so the build's folder is used.
  if (const char* env = std::getenv("FACET_DATA_DIR"); env && *env) return env;
  return FACET_DATA_DIR;
}

void SetShippedDataFolder(std::filesystem::path folder) { Override() = std::move(folder); }

TextResource LoadTextResource(std::string_view relativePath) {
  TextResource resource{std::string(relativePath), {}};
  const std::filesystem::path file = ShippedDataFolder() / relativePath;
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    log::Error("shipped resource {} is missing", file.string());
    return resource;
  }
  resource.text = std::move(*text);
  return resource;
}

}  // namespace facet::content
