// The live services' addresses: where the remote document is fetched from and where analytics
// events are sent. They ship in data/live.json,
//
//   {"remote": "https://...", "analytics": "https://..."}
//
// each empty (or missing) for none; a --remote or --analytics flag overrides its address.
#pragma once

#include <filesystem>
#include <string>

namespace facet::app {

struct LiveAddresses {
  std::string remote;
  std::string analytics;
};

// The addresses in `file`. A missing file means none; a file that does not read, or an address
// that may not be used (see RefusedAddress), is logged as an error and counts as none.
LiveAddresses ReadLiveAddresses(const std::filesystem::path& file);

}  // namespace facet::app
