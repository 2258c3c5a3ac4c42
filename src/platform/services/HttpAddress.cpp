// The address rules of the live services, the same in every build; each build splits the
// address with its own HTTP client's parser (SplitUrl).
#include <fmt/format.h>

#include "platform/services/HttpGet.h"

namespace facet {

namespace {

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.a.b.c, written out in full: parsers read shorter forms too, but they are no one's address.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

}  // namespace

std::string RefusedAddress(std::string_view url) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return fmt::format("'{}' is not an address", url);
  if (parts.scheme == "https") return {};
  if (parts.scheme == "http") {
    if (IsLoopbackHost(parts.host)) return {};
    return fmt::format("plain http to {} would cross the network unprotected: use https", parts.host);
  }
  return fmt::format("'{}' is neither https nor http", parts.scheme);
}

bool IsLoopbackAddress(std::string_view url) {
  UrlParts parts;
  return SplitUrl(url, parts) && (parts.scheme == "https" || parts.scheme == "http") &&
         IsLoopbackHost(parts.host);
}

}  // namespace facet
