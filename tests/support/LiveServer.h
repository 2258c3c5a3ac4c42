// A real loopback server for the live-service tests (tests/support/live_server.py): HTTPS with a
// certificate made for the test (its authority in caFile()), or plain HTTP. Documents are files
// in folder(); the collector's batches arrive in folder()/received.jsonl.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ServicesTestSupport.h"

// Runs a Python server as a child process for the life of one object. The constructor makes a
// certificate if HTTPS is wanted, spawns the script with its standard output piped back, and waits
// for the port number that Address later uses. From then on the tests and the server exchange
// documents, refusals and received batches as files in one folder, until the destructor kills and
// reaps the child.
extern char** environ;

namespace facet::test {

class LiveServer {
 public:
  enum class Scheme { Https, Http };

  explicit LiveServer(Scheme scheme = Scheme::Https) : https_(scheme == Scheme::Https) {
    const std::string script = std::filesystem::path(__FILE__).parent_path() / "live_server.py";
    std::vector<std::string> args = {"python3", script, dir_.path().string()};
    if (https_) {
      const std::string key = (dir_ / "key.pem").string();
      const std::string command =
          "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
          "-days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost "
          "-keyout '" +
          key + "' -out '" + caFile() + "' 2>/dev/null";
      if (std::system(command.c_str()) != 0) ADD_FAILURE() << "openssl could not make a certificate";
      args.insert(args.end(), {"--tls", caFile(), key});
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) ADD_FAILURE() << "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // These pointers lead into args, which must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start python3";
      // Zero keeps the destructor from signalling a process that was not started.
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that dies early gives end of file below instead
    // of a wait without end.
    close(pipeFds[1]);
    FILE* out = fdopen(pipeFds[0], "r");
    if (!out || std::fscanf(out, "%d", &port_) != 1) ADD_FAILURE() << "the test server did not start";
    if (out) std::fclose(out);
  }
  ~LiveServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  std::string Address(const std::string& name) const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  std::string caFile() const { return (dir_ / "ca.pem").string(); }
  const std::filesystem::path& folder() const { return dir_.path(); }

  // Serves `text` as folder()/name from the next request on.
  void Serve(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the rename puts a complete file
    // in place.
    std::ofstream(dir_ / (name + ".tmp"), std::ios::binary) << text;
    std::filesystem::rename(dir_ / (name + ".tmp"), dir_ / name);
  }
  // The collector answers 503 to the next `count` batches.
  void RefuseBatches(int count) const { std::ofstream(dir_ / "refuse") << count; }
  // The batches received, one JSON text each.
  std::vector<std::string> Received() const {
    std::vector<std::string> lines;
    // Before the first batch there is no file to open, and the result is empty.
    std::ifstream in(dir_ / "received.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  // Members are destroyed after the destructor's body, so the folder outlasts the server.
  TempDir dir_;
  bool https_;
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace facet::test
