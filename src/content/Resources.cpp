#include "content/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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
  if (const char* env = std::getenv("FACET_DATA_DIR"); env && *env) return env;
  return FACET_DATA_DIR;
}

void SetShippedDataFolder(std::filesystem::path folder) { Override() = std::move(folder); }

TextResource LoadTextResource(std::string_view relativePath) {
  TextResource resource{std::string(relativePath), {}};
  const std::filesystem::path file = ShippedDataFolder() / relativePath;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("shipped resource {} is missing", file.string());
    return resource;
  }
  std::ostringstream text;
  text << in.rdbuf();
  resource.text = text.str();
  return resource;
}

}  // namespace facet::content
