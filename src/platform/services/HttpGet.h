// HTTP requests for the live services (the remote document, the analytics collector).
//
// HTTPS with the peer's certificate checked against the system's authorities (or `caFile`);
// plain http:// only to a loopback address (127.0.0.0/8, ::1, localhost), where nothing crosses a
// network. No redirects, no other protocols. The whole request, name lookup included, finishes
// within `timeout`; an answer longer than `maxBytes` is cut off and counts as no answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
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
// Whether `url` is an address on this machine (any scheme): a test's or a local tool's server.
bool IsLoopbackAddress(std::string_view url);

HttpResponse HttpGet(std::string_view url, const HttpOptions& options = {});
// Sends `body` (a JSON text) and returns the answer.
HttpResponse HttpPostJson(std::string_view url, std::string_view body, const HttpOptions& options = {});

// A request under way, started by StartHttpGet or StartHttpPostJson; the caller looks now and then
// (a frame, a level build) whether it is done, and never waits on it. On the desktop it runs on a
// thread of its own; in the browser it is the page's fetch, answered between frames.
class HttpRequest {
 public:
  // A request still under way is ended: the desktop waits for it (at most its time-out), the
  // browser abandons it.
  virtual ~HttpRequest() = default;
  virtual bool Done() const = 0;
  // The answer, once Done(); what a request refused before it started says so in `error`.
  virtual HttpResponse Take() = 0;
};

std::unique_ptr<HttpRequest> StartHttpGet(std::string url, HttpOptions options = {});
std::unique_ptr<HttpRequest> StartHttpPostJson(std::string url, std::string body, HttpOptions options = {});

// The parts of an address the rules above look at; false when `url` is not an address. Each
// build reads addresses with its own client's parser, so what is checked is what is fetched.
struct UrlParts {
  std::string scheme, host;  // lower case; an IPv6 host in brackets ("[::1]")
};
bool SplitUrl(std::string_view url, UrlParts& parts);

}  // namespace facet
