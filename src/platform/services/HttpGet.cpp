/*
 * Sends GET and JSON POST requests through libcurl, either blocking the caller or on a thread of
 * their own. Both kinds of call end in Request, which refuses a bad address before any network
 * use, sets up a fresh handle, runs the transfer and turns a failure into text in `error`. The
 * background form runs the same blocking call on a new thread and hands over the answer under a
 * mutex, so its owner can poll Done() and then call Take().
 */
#include "platform/services/HttpGet.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace facet {

namespace {

// libcurl's global setup must be complete before a handle is used. With call_once, a second worker
// arriving during the setup waits for it to end.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::atexit(curl_global_cleanup);
  });
}

struct Received {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLong = false;
};

// libcurl hands over the body piece by piece. Returning less than it offered makes it abort with a
// write error, and `tooLong` tells Request the reason. With maxBytes 10 and 8 bytes held, a piece
// of 2 still fits, while a piece of 3 ends the transfer.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::size_t n = size * count;
  if (received->body.size() + n > received->maxBytes) {
    received->tooLong = true;
    return 0;  // ends the transfer
  }
  received->body.append(data, n);
  return n;
}

HttpResponse Request(std::string_view url, const std::string* postBody, const HttpOptions& options) {
  HttpResponse response;
  response.error = RefusedAddress(url);
  if (!response.error.empty()) return response;
  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    response.error = "no HTTP client";
    return response;
  }
  CURL* c = curl.get();
  // libcurl needs a zero-terminated string, which a string_view does not promise.
  const std::string address(url);
  Received received{.maxBytes = options.maxBytes};
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address RefusedAddress never saw. Unfollowed, it comes back as an
  // ordinary answer with its 3xx status.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // requests run on worker threads
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  // This stops early when the server announces its length; Receive catches an answer that
  // announces none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  // libcurl keeps only a pointer to the list, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  if (postBody) {
    headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The body is not copied either: the caller's string must outlive the transfer. Its size is
    // passed separately, so a zero byte does not cut it short.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
  }
  const CURLcode code = curl_easy_perform(c);
  // Tested before the general failure, since a stop by Receive would otherwise be reported as a
  // mere write error.
  if (received.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = fmt::format("the answer is longer than {} bytes", options.maxBytes);
    return response;
  }
  if (code != CURLE_OK) {
    response.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    return response;
  }
  // libcurl writes the code through a long pointer. Any status counts as an answer here: a 404
  // returns with its body and an empty `error`.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  response.body = std::move(received.body);
  return response;
}

}  // namespace

bool SplitUrl(std::string_view url, UrlParts& parts) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) return false;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  auto part = [&](CURLUPart which, std::string& into) {
    char* value = nullptr;
    if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK || !value) return false;
    into = value;
    // curl_url_get allocates the string it returns, and the caller must free it with curl_free.
    curl_free(value);
    return true;
  };
  return part(CURLUPART_SCHEME, parts.scheme) && part(CURLUPART_HOST, parts.host);
}

HttpResponse HttpGet(std::string_view url, const HttpOptions& options) {
  return Request(url, nullptr, options);
}

HttpResponse HttpPostJson(std::string_view url, std::string_view body, const HttpOptions& options) {
  const std::string text(body);
  return Request(url, &text, options);
}

namespace {

// A request on a thread of its own: the thread writes the answer once, Done() reads the flag.
class ThreadRequest final : public HttpRequest {
 public:
  template <typename Send>
  explicit ThreadRequest(Send send) {
    // The thread starts in the constructor's body, when every member it touches exists. It sends
    // without holding the mutex, so Done() does not wait for the network.
    thread_ = std::thread([this, send = std::move(send)]() mutable {
      HttpResponse response = send();
      std::lock_guard lock(mutex_);
      response_ = std::move(response);
      done_ = true;
    });
  }
  ~ThreadRequest() override {
    // The thread uses this object's members, and destroying a joinable std::thread ends the
    // program, so the join must come first.
    if (thread_.joinable()) thread_.join();
  }
  bool Done() const override {
    std::lock_guard lock(mutex_);
    return done_;
  }
  HttpResponse Take() override {
    // After the join no other thread touches the answer, so no lock is needed. Called before
    // Done(), this waits for the request.
    if (thread_.joinable()) thread_.join();
    return std::move(response_);
  }

 private:
  mutable std::mutex mutex_;
  bool done_ = false;
  HttpResponse response_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<HttpRequest> StartHttpGet(std::string url, HttpOptions options) {
  return std::make_unique<ThreadRequest>(
      [url = std::move(url), options = std::move(options)] { return HttpGet(url, options); });
}

std::unique_ptr<HttpRequest> StartHttpPostJson(std::string url, std::string body, HttpOptions options) {
  return std::make_unique<ThreadRequest>(
      [url = std::move(url), body = std::move(body), options = std::move(options)] {
        return HttpPostJson(url, body, options);
      });
}

}  // namespace facet
