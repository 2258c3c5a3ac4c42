/*
 * Reads the two service addresses from a JSON file, leaving each one empty unless it is a text
 * that RefusedAddress has nothing against. Bad content is logged rather than returned as a
 * failure, so the caller gets usable defaults in every case. One bad address does not affect the
 * other.
 */
#include "app/Live.h"

#include <optional>
#include <system_error>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/services/HttpGet.h"

namespace facet::app {

LiveAddresses ReadLiveAddresses(const std::filesystem::path& file) {
  LiveAddresses addresses;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return addresses;
  const std::optional<std::string> text = ReadWholeFile(file);
  std::optional<Json> document = text ? ParseJson(*text) : std::nullopt;
  if (!document || !document->is_object()) {
    log::Error("live: {} is not a JSON object; no remote document is fetched and no analytics sent",
               file.string());
    return addresses;
  }
  // A missing key, a null or an empty text means no address and is passed over without a message.
  // `into` is written only after the last check.
  auto take = [&](const char* key, std::string& into) {
    auto found = document->find(key);
    if (found == document->end() || found->is_null()) return;
    if (!found->is_string()) {
      log::Error("live: \"{}\" in {} is not a text; it is left out", key, file.string());
      return;
    }
    const std::string address = found->get<std::string>();
    if (address.empty()) return;
    if (std::string why = RefusedAddress(address); !why.empty()) {
      log::Error("live: \"{}\" in {}: {}; it is left out", key, file.string(), why);
      return;
    }
    into = address;
  };
  take("remote", addresses.remote);
  take("analytics", addresses.analytics);
  return addresses;
}

}  // namespace facet::app
