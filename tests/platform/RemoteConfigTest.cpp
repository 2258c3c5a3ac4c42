/*
 * Exercises RemoteConfig from its three sources: a document given as text, the cached copy on disk
 * and an HTTP refresh. A document is accepted or refused as a whole; an accepted one replaces the
 * earlier values and is written to the cache, so a second RemoteConfig on the same path can load
 * it. The getters then convert a value to the type asked for or give the caller's default. For
 * refreshes, a one-connection server on its own thread plays back a prepared reply, and its scope
 * ends before the stored values are checked.
 */
#include "platform/services/RemoteConfig.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/Records.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

using test::LogCapture;
using test::TempDir;

// LevelFunnel holds a record as escaped text inside a string, so the inner quotes belong to the
// value and Get returns them unescaped.
constexpr const char* kGoodDocument =
    R"({"InterFirstLevel":3,"Multiplier_Speed_Multiplier":2.5,"LevelFunnel":"{\"levelFunnel\":[2,0,1]}"})";

// Binary mode keeps the bytes exactly as stored, which the comparisons with the cached document
// rely on. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RemoteConfigTest, ReadsEachValueAsTheAskedTypeOrTheDefault) {
  LogCapture logs;
  RemoteConfig config;
  ASSERT_TRUE(config.LoadDocument(R"({
    "text": "hello", "int": 12, "negative": -7, "whole float": 3.0, "fraction": 2.5,
    "int text": "12", "float text": "0.4", "exponent text": "1e3", "padded text": "12px",
    "too big for int": 3000000000, "flag": true,
    "record": {"levels": [1, 2]}, "list": [1, 2.5], "nothing": null, "empty text": ""
  })"));

  struct Case {
    const char* key;
    const char* text;  // Get with default "default"
    int asInt;         // GetInt with default -1
    float asFloat;     // GetFloat with default -1
  };
  // A number inside a string converts if the whole text is a number, so "12" and "1e3" work and
  // "12px" gives the default. GetInt takes whole values and does not round: 3.0 gives 3, 2.5 gives
  // -1. 3000000000 is beyond int but fine as a float. Objects and lists come out of Get as compact
  // JSON.
  const Case cases[] = {
      {"text", "hello", -1, -1.0f},       {"int", "12", 12, 12.0f},
      {"negative", "-7", -7, -7.0f},      {"whole float", "3.0", 3, 3.0f},
      {"fraction", "2.5", -1, 2.5f},      {"int text", "12", 12, 12.0f},
      {"float text", "0.4", -1, 0.4f},    {"exponent text", "1e3", 1000, 1000.0f},
      {"padded text", "12px", -1, -1.0f}, {"too big for int", "3000000000", -1, 3e9f},
      {"flag", "true", -1, -1.0f},        {"record", R"({"levels":[1,2]})", -1, -1.0f},
      {"list", "[1,2.5]", -1, -1.0f},     {"nothing", "default", -1, -1.0f},  // null counts as no value
      {"empty text", "", -1, -1.0f},      {"missing", "default", -1, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config.Get(c.key, "default"), c.text) << c.key;
    EXPECT_EQ(config.GetInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(config.GetFloat(c.key, -1.0f), c.asFloat) << c.key;
  }
}

TEST(RemoteConfigTest, WrongTypeWarnsOncePerKey) {
  LogCapture logs;
  RemoteConfig config;
  config.LoadDocument(R"({"fraction":2.5,"flag":false})");
  logs.Clear();
  for (int frame = 0; frame < 3; ++frame) {
    config.GetInt("fraction", 0);
    config.GetFloat("flag", 0);
    config.GetInt("missing", 0);  // a missing key is normal: no warning
  }
  // Nine calls make two warnings, one for fraction read as an int and one for flag read as a
  // float, although both are repeated over three rounds.
  EXPECT_EQ(logs.Count(LogLevel::Warning), 2);
}

struct Coefficients {
  std::vector<float> doorCoefficients;
};
FACET_RECORD(Coefficients, doorCoefficients)

TEST(RemoteConfigTest, RecordsArriveAsTextOrInline) {
  LogCapture logs;
  RemoteConfig config;
  ASSERT_TRUE(config.LoadDocument(
      R"({"AsText":"{\"doorCoefficients\":[1.1,0.3,2]}","Inline":{"doorCoefficients":[1.1,0.3,2]}})"));
  for (const char* key : {"AsText", "Inline"}) {
    // Get returns the same kind of text for both forms, the string's content or the object written
    // out as JSON, so one ReadRecord call serves either.
    std::optional<Coefficients> record = ReadRecord<Coefficients>(config.Get(key, "{}"));
    ASSERT_TRUE(record) << key;
    EXPECT_EQ(record->doorCoefficients, (std::vector<float>{1.1f, 0.3f, 2.0f})) << key;
  }
}

TEST(RemoteConfigTest, BrokenDocumentIsRejectedWholeAndTheLastGoodOneStays) {
  TempDir dir;
  LogCapture logs;
  RemoteConfig config(dir / "remote-config.json");
  ASSERT_TRUE(config.LoadDocument(kGoodDocument));
  // Several of these carry InterFirstLevel 9 ahead of the fault, so a loader that stored keys
  // while reading would return 9 below instead of 3.
  const char* broken[] = {
      R"({"InterFirstLevel":9,)",             // cut off after a good value
      R"({"InterFirstLevel":9} {"more":1})",  // trailing text
      "",
      "[1,2]",
      R"("text")",
      "12",
      "null",                                      // not an object
      "{\"InterFirstLevel\":9,\"bad\":\"\xff\"}",  // not UTF-8
      R"({"InterFirstLevel":9,"huge":1e39})",      // beyond float range
  };
  for (const char* text : broken) {
    logs.Clear();
    EXPECT_FALSE(config.LoadDocument(text)) << text;
    EXPECT_EQ(logs.Count(LogLevel::Error), 1) << text;
    // The default, 2, differs from the stored 3, so a value that was lost is told apart from one
    // that was kept.
    EXPECT_EQ(config.GetInt("InterFirstLevel", 2), 3) << text;
    EXPECT_EQ(config.GetFloat("Multiplier_Speed_Multiplier", 3), 2.5f) << text;
  }
  EXPECT_EQ(ReadAll(dir / "remote-config.json"), kGoodDocument);  // the cache keeps the good one too

  ASSERT_TRUE(config.LoadDocument(R"({"RateUsLevel":5})"));  // a new good document replaces all
  EXPECT_FALSE(config.Has("InterFirstLevel"));
  EXPECT_EQ(config.GetInt("RateUsLevel", 2), 5);
}

TEST(RemoteConfigTest, CacheRoundTripAndCorruptCacheIgnored) {
  TempDir dir;
  LogCapture logs;
  {
    RemoteConfig first(dir / "remote-config.json");
    EXPECT_FALSE(first.LoadCache());  // nothing cached yet: quietly nothing
    EXPECT_EQ(logs.Count(LogLevel::Error), 0);
    ASSERT_TRUE(first.LoadDocument(kGoodDocument));
  }
  RemoteConfig next(dir / "remote-config.json");
  ASSERT_TRUE(next.LoadCache());
  EXPECT_EQ(next.GetInt("InterFirstLevel", 2), 3);
  EXPECT_EQ(next.Get("LevelFunnel", ""), R"({"levelFunnel":[2,0,1]})");

  // The temporary stream is closed at the end of the statement, so the cut-off text is on disk
  // before LoadCache runs.
  std::ofstream(dir / "remote-config.json", std::ios::trunc) << R"({"InterFirstLevel":)";
  RemoteConfig corrupt(dir / "remote-config.json");
  logs.Clear();
  EXPECT_FALSE(corrupt.LoadCache());
  EXPECT_EQ(logs.Count(LogLevel::Error), 1);
  EXPECT_EQ(corrupt.GetInt("InterFirstLevel", 2), 2);  // the shipped default serves
}

// Every source of a document goes through one check: bounds, an object, and the game's keys of
// the type their readers take. A refused document changes nothing, the cache included.
TEST(RemoteConfigTest, TheCheckRefusesHostileDocumentsWhole) {
  TempDir dir;
  LogCapture logs;
  RemoteConfig config(dir / "remote-config.json");
  ASSERT_TRUE(config.LoadDocument(kGoodDocument));
  std::string manyKeys = "{";
  for (int i = 0; i < 2000; ++i) manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  struct Case {
    std::string text;
    const char* says;
  };
  // Each row breaks one rule: nesting depth, number of keys, size in bytes (2 << 20 is 2097152),
  // or the type of a known key. The LevelFunnel rows show that a record given as text is parsed
  // too, and that a bare list is no record.
  const Case cases[] = {
      {R"({"InterFirstLevel":)" + std::string(70000, '[') + std::string(70000, ']') + "}", "nested deeper"},
      {manyKeys + "}", "2000 keys, more than the 1024"},
      {R"({"pad":")" + std::string(2 << 20, 'x') + R"("})", "bytes, more than"},
      {R"({"InterFirstLevel":"soon"})", R"("InterFirstLevel" = soon is not an integer)"},
      {R"({"InterFirstLevel":2.5})", "not an integer"},
      {R"({"Multiplier_Speed_Multiplier":true})", "not a number"},
      {R"({"LevelFunnel":"[1,0"})", R"("LevelFunnel" = [1,0 is not its record)"},
      {R"({"LevelFunnel":[1,0]})", "not a record"},
      {R"({"UpgradePrices":{"rangePrices":[1.5]}})", "rangePrices[0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string why;
    // CheckDocument needs no object and gives the reason; LoadDocument must then refuse the same
    // text, log one error and leave the old value.
    EXPECT_FALSE(RemoteConfig::CheckDocument(c.text, &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    logs.Clear();
    EXPECT_FALSE(config.LoadDocument(c.text));
    EXPECT_EQ(logs.Count(LogLevel::Error), 1);
    EXPECT_EQ(config.GetInt("InterFirstLevel", 2), 3);
  }
  // The list starts with one element and gains 5000, so it has 5001.
  std::string barrels = R"({"FinalVarilPowers":{"finalVarilPowers":[1)";
  for (int i = 0; i < 5000; ++i) barrels += ",1";
  EXPECT_FALSE(config.LoadDocument(barrels + "]}}"));  // a record longer than any list of the game
  EXPECT_EQ(ReadAll(dir / "remote-config.json"), kGoodDocument);
  // Unknown keys may hold anything; a null is no value.
  EXPECT_TRUE(config.LoadDocument(R"({"SomethingNew":[{"a":1}],"InterFirstLevel":null,"LevelFunnel":"{}"})"));
}

TEST(RemoteConfigTest, ACacheThatFailsTheCheckIsSetAside) {
  TempDir dir;
  const std::string deep = R"({"InterFirstLevel":)" + std::string(70000, '[') + std::string(70000, ']') + "}";
  std::ofstream(dir / "remote-config.json", std::ios::binary) << deep;
  LogCapture logs;
  RemoteConfig config(dir / "remote-config.json");
  EXPECT_FALSE(config.LoadCache());
  EXPECT_EQ(logs.Count(LogLevel::Error), 1);
  // The refused file is moved, not deleted: its old name is free, and the sole entry in the folder
  // is the renamed copy with the same bytes.
  EXPECT_FALSE(std::filesystem::exists(dir / "remote-config.json"));
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(aside[0].filename().string().find("remote-config.json.damaged-"), std::string::npos);
  EXPECT_EQ(ReadAll(aside[0]), deep);  // kept for a look

  logs.Clear();  // the next start is a first start again, and a good document becomes the cache
  RemoteConfig next(dir / "remote-config.json");
  EXPECT_FALSE(next.LoadCache());
  EXPECT_EQ(logs.Count(LogLevel::Error), 0);
  ASSERT_TRUE(next.LoadDocument(kGoodDocument));
  EXPECT_TRUE(RemoteConfig(dir / "remote-config.json").LoadCache());
}

// Answers the first connection on a loopback port with a canned reply (or with silence), then
// stops by itself.
class OneShotServer {
 public:
  explicit OneShotServer(std::string reply, bool silent = false) : reply_(std::move(reply)), silent_(silent) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 from the zeroed address asks the system for a free port, and getsockname below reads
    // back which one it gave, so no fixed port can be in use already.
    EXPECT_EQ(bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(listenFd_, 1), 0);
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the socket is listening and the port is known. A client that connects
    // before accept runs waits in the listen queue.
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    // A std::thread destroyed while joinable ends the program, so it is joined here; the
    // descriptor is closed afterwards because Serve uses it.
    thread_.join();
    close(listenFd_);
  }

  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.json"; }
  const std::string& request() const { return request_; }  // read it only after the client is done

 private:
  void Serve() {
    pollfd p{listenFd_, POLLIN, 0};
    // Gives up after 3 seconds without a client, so the destructor's join does not hang when no
    // connection comes.
    if (poll(&p, 1, 3000) <= 0) return;
    int client = accept(listenFd_, nullptr, nullptr);
    char buffer[1024];
    // A request may arrive in several pieces; the blank line that ends the headers marks a GET as
    // complete. A close or an error ends the loop as well.
    while (request_.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(n));
    }
    if (silent_) {
      pollfd c{client, POLLIN, 0};
      poll(&c, 1, 3000);  // until the client gives up and closes
    } else {
      // Without MSG_NOSIGNAL, writing to a client that has already closed would raise SIGPIPE and
      // could end the test program.
      send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
    // For a reply without a length, this close is what marks the end of the body.
    close(client);
  }

  std::string reply_;
  bool silent_;
  int listenFd_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

std::string Reply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

TEST(RemoteConfigTest, RefreshTakesAValidDocumentAndCachesIt) {
  const std::string body = R"({"InterFirstLevel":4,"FreeReward":1})";
  // The body is 36 bytes. The chunked form sends 16 (hex 10), which ends inside the key
  // InterFirstLevel, then 20 (hex 14) with an extension that must be skipped, then the closing
  // chunk of size 0.
  const std::string replies[] = {
      Reply("200 OK", body),
      // Chunked, split inside the document, with lower-case header names.
      "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n10\r\n" + body.substr(0, 16) + "\r\n" +
          fmt::format("{:x}", body.size() - 16) + ";ext=1\r\n" + body.substr(16) + "\r\n0\r\n\r\n",
      // No length: the body runs until the server closes.
      "HTTP/1.0 200 OK\r\n\r\n" + body,
  };
  for (const std::string& reply : replies) {
    TempDir dir;
    LogCapture logs;
    RemoteConfig config(dir / "remote-config.json");
    config.LoadDocument(kGoodDocument);
    {
      OneShotServer server(reply);
      EXPECT_TRUE(config.Refresh(server.Address(), {.timeout = std::chrono::milliseconds(2000)})) << reply;
      EXPECT_TRUE(server.request().starts_with("GET /config.json HTTP/1.1\r\n"));
    }
    EXPECT_EQ(config.GetInt("InterFirstLevel", 2), 4) << reply;
    EXPECT_FALSE(config.Has("Multiplier_Speed_Multiplier"));
    EXPECT_EQ(ReadAll(dir / "remote-config.json"), body);
  }
}

TEST(RemoteConfigTest, FailedRefreshKeepsTheValuesInPlace) {
  struct Case {
    const char* name;
    std::string reply;
    bool silent = false;
  };
  // The 404 and the short reply both carry a complete document with 9, so only the status in one
  // and the missing bytes in the other (21 of 100 arrived) can give them away.
  const Case cases[] = {
      {"not json", Reply("200 OK", R"({"InterFirstLevel":)")},
      {"not found", Reply("404 Not Found", R"({"InterFirstLevel":9})")},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"InterFirstLevel\":9}"},
      {"not http", "SSH-2.0-something\r\n\r\n"},
      {"silent", "", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    LogCapture logs;
    RemoteConfig config(dir / "remote-config.json");
    config.LoadDocument(kGoodDocument);
    auto start = std::chrono::steady_clock::now();
    {
      OneShotServer server(c.reply, c.silent);
      EXPECT_FALSE(config.Refresh(server.Address(), {.timeout = std::chrono::milliseconds(300)})) << c.name;
    }
    // Measured after the server's scope, so it includes the join. In the silent case the client
    // must give up at about 300 ms and close; otherwise the server would wait its full 3 seconds
    // and exceed the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << c.name;
    EXPECT_EQ(config.GetInt("InterFirstLevel", 2), 3) << c.name;
    EXPECT_EQ(ReadAll(dir / "remote-config.json"), kGoodDocument) << c.name;
    EXPECT_GE(logs.Count(LogLevel::Warning) + logs.Count(LogLevel::Error), 1) << c.name;
  }

  // Nothing listening, and addresses that are never fetched at all.
  RemoteConfig config;
  LogCapture logs;
  config.LoadDocument(kGoodDocument);
  // This socket is bound but never listens; it serves to obtain a port number from the system.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);  // the port is free again: connecting is refused
  for (std::string bad : {"http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/",
                          std::string("https://127.0.0.1/config.json"), std::string("127.0.0.1/config.json"),
                          std::string("http:///config.json")}) {
    EXPECT_FALSE(config.Refresh(bad, {.timeout = std::chrono::milliseconds(300)})) << bad;
    EXPECT_EQ(config.GetInt("InterFirstLevel", 2), 3) << bad;
  }
}

}  // namespace
}  // namespace facet
