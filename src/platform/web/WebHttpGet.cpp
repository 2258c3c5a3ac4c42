// HTTP through the page's fetch. A request runs in the browser beside the frames and is looked
// at between them (HttpRequest::Done); nothing here ever waits, so the blocking HttpGet and
// HttpPostJson of the desktop are refused.
//
// The page's fetch keeps the desktop's rules: the address is checked first (RefusedAddress),
// no redirect is followed, no cookies or credentials go along, a time-out aborts the request,
// and an answer longer than the cap is cut off and counts as no answer. The browser checks the
// certificate of an https server against its own authorities. A server of another origin than
// the page's must allow the page by CORS: that is the browser's rule, and its refusal looks
// like any failed fetch.
#include <emscripten/emscripten.h>

#include "platform/services/HttpGet.h"

// The page's side. Module.facetHttp holds the requests under way by id: each ends with `done`
// set and its status, body (bytes) and error filled in.
// clang-format off
EM_JS(int, facet_http_start, (const char* method, const char* url, const char* body, int timeoutMs,
                              int maxBytes), {
  var http = Module.facetHttp || (Module.facetHttp = {next: 1, requests: {}});
  var id = http.next++;
  var request = {done: false, status: 0, body: new Uint8Array(0), error: "", controller: new AbortController()};
  http.requests[id] = request;
  var why = "";
  var end = function(status, bytes, error) {
    if (request.done) return;
    clearTimeout(request.timer);
    request.done = true;
    request.status = status;
    request.body = bytes;
    request.error = error;
  };
  var fail = function(error) {
    request.controller.abort();
    end(0, new Uint8Array(0), error);
  };
  request.timer = setTimeout(function() { why = "no answer within " + timeoutMs + " ms"; fail(why); }, timeoutMs);
  var init = {method: UTF8ToString(method), redirect: "error", credentials: "omit", cache: "no-store",
              signal: request.controller.signal};
  if (body) {
    init.body = UTF8ToString(body);
    init.headers = {"Content-Type": "application/json"};
  }
  fetch(UTF8ToString(url), init).then(function(response) {
    var length = Number(response.headers.get("Content-Length"));
    if (length > maxBytes) return fail("the answer is longer than " + maxBytes + " bytes");
    var reader = response.body.getReader();
    var parts = [];
    var size = 0;
    var pump = function() {
      return reader.read().then(function(chunk) {
        if (request.done) return;
        if (chunk.done) {
          var bytes = new Uint8Array(size);
          var at = 0;
          parts.forEach(function(part) { bytes.set(part, at); at += part.length; });
          return end(response.status, bytes, "");
        }
        size += chunk.value.length;
        if (size > maxBytes) return fail("the answer is longer than " + maxBytes + " bytes");
        parts.push(chunk.value);
        return pump();
      });
    };
    return pump();
  }).catch(function(e) {
    // The browser tells a page no more than that a fetch failed: refused, unreachable, a bad
    // certificate or a server whose CORS headers do not allow this page.
    fail(why || "the page's fetch failed (" + e + "): refused, unreachable, or not allowed by the server's CORS headers");
  });
  return id;
});

EM_JS(int, facet_http_done, (int id), {
  var request = Module.facetHttp && Module.facetHttp.requests[id];
  return request && request.done ? 1 : 0;
});

EM_JS(int, facet_http_status, (int id), { return Module.facetHttp.requests[id].status; });

// Copies the body into `buffer` when it fits `capacity`; returns its length.
EM_JS(int, facet_http_body, (int id, char* buffer, int capacity), {
  var bytes = Module.facetHttp.requests[id].body;
  if (bytes.length <= capacity) HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(int, facet_http_error, (int id, char* buffer, int capacity), {
  var text = Module.facetHttp.requests[id].error;
  var needed = lengthBytesUTF8(text) + 1;
  if (needed <= capacity) stringToUTF8(text, buffer, capacity);
  return needed;
});

// Forgets the request, abandoning it when it is still under way.
EM_JS(void, facet_http_forget, (int id), {
  var request = Module.facetHttp && Module.facetHttp.requests[id];
  if (!request) return;
  if (!request.done) {
    clearTimeout(request.timer);
    request.done = true;
    request.controller.abort();
  }
  delete Module.facetHttp.requests[id];
});

// The scheme and host of `url` as the page's fetch reads it, as "scheme host"; 0 when it is no
// address.
EM_JS(int, facet_http_split, (const char* url, char* buffer, int capacity), {
  try {
    var parsed = new URL(UTF8ToString(url));
    var text = parsed.protocol.slice(0, -1) + " " + parsed.hostname;
    if (lengthBytesUTF8(text) + 1 > capacity) return 0;
    stringToUTF8(text, buffer, capacity);
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace facet {

namespace {

constexpr const char* kNoBlockingFetch = "the browser build fetches only in the background";

class PageRequest final : public HttpRequest {
 public:
  explicit PageRequest(int id) : id_(id) {}
  explicit PageRequest(std::string refused) { response_.error = std::move(refused); }
  ~PageRequest() override {
    if (id_ > 0) facet_http_forget(id_);
  }
  PageRequest(const PageRequest&) = delete;
  PageRequest& operator=(const PageRequest&) = delete;

  bool Done() const override { return id_ == 0 || facet_http_done(id_) != 0; }

  HttpResponse Take() override {
    if (id_ == 0) return std::move(response_);
    HttpResponse response;
    response.status = facet_http_status(id_);
    response.body.resize(static_cast<std::size_t>(facet_http_body(id_, nullptr, 0)));
    facet_http_body(id_, response.body.data(), static_cast<int>(response.body.size()));
    std::string error(static_cast<std::size_t>(facet_http_error(id_, nullptr, 0)), '\0');
    facet_http_error(id_, error.data(), static_cast<int>(error.size()));
    error.resize(error.size() - 1);
    response.error = std::move(error);
    facet_http_forget(id_);
    id_ = 0;
    return response;
  }

 private:
  int id_ = 0;
  HttpResponse response_;  // a request refused before it started
};

std::unique_ptr<HttpRequest> Start(const char* method, const std::string& url, const std::string* body,
                                   const HttpOptions& options) {
  if (std::string why = RefusedAddress(url); !why.empty())
    return std::make_unique<PageRequest>(std::move(why));
  const int id =
      facet_http_start(method, url.c_str(), body ? body->c_str() : nullptr,
                       static_cast<int>(options.timeout.count()), static_cast<int>(options.maxBytes));
  return std::make_unique<PageRequest>(id);
}

}  // namespace

bool SplitUrl(std::string_view url, UrlParts& parts) {
  char split[512] = {};
  if (!facet_http_split(std::string(url).c_str(), split, sizeof split)) return false;
  std::string_view text(split);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return false;
  parts.scheme = text.substr(0, space);
  parts.host = text.substr(space + 1);
  return true;
}

HttpResponse HttpGet(std::string_view /*url*/, const HttpOptions& /*options*/) {
  return {.status = 0, .body = {}, .error = kNoBlockingFetch};
}

HttpResponse HttpPostJson(std::string_view /*url*/, std::string_view /*body*/,
                          const HttpOptions& /*options*/) {
  return {.status = 0, .body = {}, .error = kNoBlockingFetch};
}

std::unique_ptr<HttpRequest> StartHttpGet(std::string url, HttpOptions options) {
  return Start("GET", url, nullptr, options);
}

std::unique_ptr<HttpRequest> StartHttpPostJson(std::string url, std::string body, HttpOptions options) {
  return Start("POST", url, &body, options);
}

}  // namespace facet
