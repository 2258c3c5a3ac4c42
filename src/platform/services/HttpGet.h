// A plain HTTP/1.1 GET over a POSIX socket, for the remote-config refresh.
//
// http:// only (there is no TLS library), no redirects, no proxies. Connecting, sending and
// reading must all finish within one time-out; the host name lookup before them is the system's
// and is not bounded by it, so give the address as an IP or a name the machine resolves at once.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace facet {

struct HttpResponse {
  int status = 0;     // 200 on success; 0 when no response arrived
  std::string body;   // decoded (chunked transfer is undone)
  std::string error;  // why no response arrived; empty when one did
};

HttpResponse HttpGet(std::string_view url, std::chrono::milliseconds timeout);

}  // namespace facet
