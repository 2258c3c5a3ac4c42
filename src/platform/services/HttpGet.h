// HTTP requests for the live services (the remote document, the analytics collector).
//
// HTTPS with the peer's certificate checked against the system's authorities (or `caFile`);
// plain http:// only to a loopback address (127.0.0.0/8, ::1, localhost), where nothing crosses a
// network. No redirects, no other protocols. The whole request, name lookup included, finishes
// within `timeout`; an answer longer than `maxBytes` is cut off and counts as no answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace facet {

struct HttpOptions {
  std::chrono::milliseconds timeout{1500};
  std::size_t maxBytes = std::size_t{1} << 20;
  std::string caFile;  // empty: the system's authorities
};

struct HttpResponse {
  int status = 0;     // the server's status; 0 when no answer arrived
  std::string body;   // decoded (chunked transfer is undone)
  std::string error;  // why no answer arrived; empty when one did
};

// Why `url` may not be fetched (not https, or plain http off the machine), or empty when it may.
std::string RefusedAddress(std::string_view url);

HttpResponse HttpGet(std::string_view url, const HttpOptions& options = {});
// Sends `body` (a JSON text) and returns the answer.
HttpResponse HttpPostJson(std::string_view url, std::string_view body, const HttpOptions& options = {});

}  // namespace facet
