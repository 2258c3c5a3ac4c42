#include "platform/services/HttpGet.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace facet {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxResponseBytes = 4 << 20;  // a config document is a few kilobytes

struct Url {
  std::string authority;  // host[:port], as the Host header wants it
  std::string host;
  std::string port = "80";
  std::string path = "/";
};

std::optional<Url> ParseUrl(std::string_view url, std::string& error) {
  constexpr std::string_view kScheme = "http://";
  if (!url.starts_with(kScheme)) {
    error = "only http:// addresses are supported";
    return std::nullopt;
  }
  url.remove_prefix(kScheme.size());
  Url result;
  std::size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  if (slash != std::string_view::npos) result.path = std::string(url.substr(slash));
  result.authority = std::string(authority);

  std::string_view host = authority;
  std::optional<std::string_view> port;
  if (authority.starts_with('[')) {  // [IPv6]:port
    std::size_t close = authority.find(']');
    host = authority.substr(1, close == std::string_view::npos ? 0 : close - 1);
    if (close != std::string_view::npos && authority.substr(close + 1).starts_with(':')) {
      port = authority.substr(close + 2);
    }
  } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || (port && port->empty())) {
    error = "the address has no host or an empty port";
    return std::nullopt;
  }
  result.host = std::string(host);
  if (port) result.port = std::string(*port);
  return result;
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

int Connect(const addrinfo* address, Clock::time_point deadline, std::string& error) {
  int fd =
      socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
    int soError = 0;
    socklen_t length = sizeof soError;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
    if (soError == 0) return fd;
    error = std::strerror(soError);
  } else {
    error = errno == EINPROGRESS ? "timed out connecting" : std::strerror(errno);
  }
  close(fd);
  return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The value of the header `name` (names are case-insensitive), trimmed; nothing when absent.
// `headers` is the status line and the header lines, each ending in CRLF.
std::optional<std::string_view> HeaderValue(std::string_view headers, std::string_view name) {
  std::size_t lineStart = headers.find("\r\n");
  while (lineStart != std::string_view::npos && lineStart + 2 < headers.size()) {
    lineStart += 2;
    std::size_t lineEnd = headers.find("\r\n", lineStart);
    std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameText(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      return value;
    }
    lineStart = lineEnd;
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Undoes "Transfer-Encoding: chunked"; false when the chunks are malformed or cut short.
bool Unchunk(std::string_view data, std::string& body) {
  body.clear();
  while (true) {
    std::size_t lineEnd = data.find("\r\n");
    if (lineEnd == std::string_view::npos) return false;
    std::size_t size = 0;
    std::size_t digits = 0;
    for (; digits < lineEnd; ++digits) {
      int value = HexDigit(data[digits]);
      if (value < 0) break;  // a chunk extension (";...") may follow the size
      size = size * 16 + static_cast<std::size_t>(value);
      if (size > kMaxResponseBytes) return false;
    }
    if (digits == 0) return false;
    data.remove_prefix(lineEnd + 2);
    if (size == 0) return true;
    if (data.size() < size + 2) return false;
    body.append(data.substr(0, size));
    data.remove_prefix(size + 2);
  }
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline, std::string& error) {
  while (!data.empty()) {
    ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      error = std::string("sending failed: ") + std::strerror(errno);
      return false;
    } else if (!WaitFor(fd, POLLOUT, deadline)) {
      error = "timed out sending";
      return false;
    }
  }
  return true;
}

// Reads until the server closes, or until a body of the announced Content-Length is complete.
// `headerEnd` is where the blank line after the headers starts.
bool Receive(int fd, Clock::time_point deadline, std::string& data, std::size_t& headerEnd,
             std::optional<std::size_t>& contentLength, std::string& error) {
  headerEnd = std::string::npos;
  char buffer[4096];
  while (true) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) {
        error = std::string("reading failed: ") + std::strerror(errno);
        return false;
      }
      if (!WaitFor(fd, POLLIN, deadline)) {
        error = "timed out reading";
        return false;
      }
      continue;
    }
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kMaxResponseBytes) {
      error = "response too large";
      return false;
    }
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::string_view headers(data.data(), headerEnd + 2);
      if (auto length = HeaderValue(headers, "Content-Length")) {
        contentLength = std::strtoull(std::string(*length).c_str(), nullptr, 10);
      }
    }
    if (contentLength && headerEnd != std::string::npos && data.size() >= headerEnd + 4 + *contentLength) {
      return true;
    }
  }
}

}  // namespace

HttpResponse HttpGet(std::string_view url, std::chrono::milliseconds timeout) {
  HttpResponse response;
  std::optional<Url> parsed = ParseUrl(url, response.error);
  if (!parsed) return response;
  const Clock::time_point deadline = Clock::now() + timeout;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  if (int rc = getaddrinfo(parsed->host.c_str(), parsed->port.c_str(), &hints, &addresses); rc != 0) {
    response.error = fmt::format("cannot find {}: {}", parsed->host, gai_strerror(rc));
    return response;
  }
  int fd = -1;
  for (const addrinfo* a = addresses; a && fd < 0 && Clock::now() < deadline; a = a->ai_next) {
    fd = Connect(a, deadline, response.error);
  }
  freeaddrinfo(addresses);
  if (fd < 0) {
    if (response.error.empty()) response.error = "timed out connecting";
    return response;
  }
  Socket closer(fd);

  std::string request = "GET " + parsed->path + " HTTP/1.1\r\n" +  //
                        "Host: " + parsed->authority + "\r\n" +    //
                        "Accept: application/json\r\n" +           //
                        "Connection: close\r\n\r\n";
  std::string data;
  std::size_t headerEnd = std::string::npos;
  std::optional<std::size_t> contentLength;
  if (!SendAll(fd, request, deadline, response.error) ||
      !Receive(fd, deadline, data, headerEnd, contentLength, response.error)) {
    return response;
  }

  if (headerEnd == std::string::npos || !data.starts_with("HTTP/1.") || data.size() < 12) {
    response.error = "not an HTTP response";
    return response;
  }
  response.status = std::atoi(data.c_str() + 9);  // "HTTP/1.1 200 OK"
  std::string_view headers(data.data(), headerEnd + 2);
  std::string_view rest(data.data() + headerEnd + 4, data.size() - headerEnd - 4);
  std::optional<std::string_view> transfer = HeaderValue(headers, "Transfer-Encoding");
  if (transfer && SameText(*transfer, "chunked")) {
    if (!Unchunk(rest, response.body)) response.error = "the chunked body is cut short";
  } else if (contentLength && rest.size() < *contentLength) {
    response.error = "the body is cut short";
  } else {
    response.body = std::string(contentLength ? rest.substr(0, *contentLength) : rest);
  }
  if (!response.error.empty()) response.status = 0;
  return response;
}

}  // namespace facet
