// The shipped text resources under data/: level files, default tuning records, authoring scenes.
//
// The folder is the source tree's data/ folder that the build names (FACET_DATA_DIR), unless the
// environment variable FACET_DATA_DIR or SetShippedDataFolder points elsewhere (an installed
// game, the web bundle, a test's own copy).
#pragma once

#include <filesystem>
#include <string_view>

#include "level/TextResource.h"

namespace facet::content {

std::filesystem::path ShippedDataFolder();
// An empty path goes back to the environment or the build's folder.
void SetShippedDataFolder(std::filesystem::path folder);

// The text of data/<relativePath>, named by that path. A missing file is logged and gives an
// empty text: whoever reads it then falls back as for any broken resource.
TextResource LoadTextResource(std::string_view relativePath);

}  // namespace facet::content
