// The browser build ships its remote configuration's defaults and sends no analytics: the page's
// fetch is not wired to these yet.
#include "platform/services/HttpGet.h"

namespace facet {

std::string RefusedAddress(std::string_view /*url*/) { return "no HTTP client in the browser build"; }

HttpResponse HttpGet(std::string_view /*url*/, const HttpOptions& /*options*/) {
  return {.status = 0, .body = {}, .error = "no HTTP client in the browser build"};
}

HttpResponse HttpPostJson(std::string_view /*url*/, std::string_view /*body*/,
                          const HttpOptions& /*options*/) {
  return {.status = 0, .body = {}, .error = "no HTTP client in the browser build"};
}

}  // namespace facet
