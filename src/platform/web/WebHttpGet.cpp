// The browser has no POSIX sockets: the web build ships its remote configuration's defaults and
// never refreshes them over plain HTTP. (A later refresh would go through the page's fetch.)
#include "platform/services/HttpGet.h"

namespace facet {

HttpResponse HttpGet(std::string_view /*url*/, std::chrono::milliseconds /*timeout*/) {
  return {.status = 0, .body = {}, .error = "no plain HTTP in the browser"};
}

}  // namespace facet
