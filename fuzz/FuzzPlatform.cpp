/*
 * Provides an in-memory platform for fuzz targets. Its connections record what is sent, and its
 * listener accepts only while Knock runs the server's connection callback. Files live in a map,
 * and the program folder is a temporary folder removed at exit. A set of living connections lets
 * Knock return an accepted connection only if it has not been destroyed in the meantime. Chunks
 * splits fuzz input at 0xFF bytes, and Fail aborts with a message.
 */
#include "FuzzPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fuzz {

namespace {

// A function-local static, so the set exists before any FakeConnection registers in it. It holds
// every connection built and not yet destroyed.
std::set<const FakeConnection*>& Living() {
  static std::set<const FakeConnection*> living;
  return living;
}

}  // namespace

FakeConnection::FakeConnection(int port) : port_(port) { Living().insert(this); }

FakeConnection::~FakeConnection() { Living().erase(this); }

// Checks a possibly dangling pointer by looking it up in the set, without dereferencing it.
bool FakeConnection::Alive(const FakeConnection* c) { return c != nullptr && Living().count(c) != 0; }

void FakeConnection::Connect(const std::string&, int) { connected_ = true; }

bool FakeConnection::Send(const std::string& bytes) {
  // Sending before Connect fails and is counted rather than recorded.
  if (!connected_) {
    ++sendsWhileClosed_;
    return false;
  }
  sent_ += bytes;
  // Keep the record bounded: only the tail matters to the checks.
  if (sent_.size() > (1u << 20)) sent_.erase(0, sent_.size() - (1u << 16));
  return true;
}

bool FakeListener::Listen(int port) {
  // Port 0 becomes 7000, so Port() always reports a nonzero number.
  port_ = port == 0 ? 7000 : port;
  listening_ = true;
  return true;
}

std::unique_ptr<plat::TcpConnection> FakeListener::Accept() {
  // A connection is handed out only inside Knock, and at most one per knock.
  if (!knocking_ || accepted_ != nullptr) return nullptr;   // nothing is waiting
  auto conn = std::make_unique<FakeConnection>(nextPort_++);
  conn->Connect("127.0.0.1", port_);
  accepted_ = conn.get();
  return conn;
}

FakeConnection* FakeListener::Knock() {
  if (!listening_ || !onConnectionRequest) return nullptr;
  knocking_ = true;
  accepted_ = nullptr;
  // The server's callback is expected to call Accept at once. It may also destroy what it accepted
  // before returning, which is why the pointer is checked with Alive.
  onConnectionRequest();
  knocking_ = false;
  FakeConnection* c = accepted_;
  accepted_ = nullptr;
  return FakeConnection::Alive(c) ? c : nullptr;
}

std::unique_ptr<plat::TcpConnection> FuzzPlatform::NewClient() {
  auto conn = std::make_unique<FakeConnection>(50000);
  lastClient_ = conn.get();
  return conn;
}

std::unique_ptr<plat::TcpListener> FuzzPlatform::NewListener() {
  // The game keeps the listener as long as its server lives; the target asks for it
  // right after opening the server.
  auto listener = std::make_unique<FakeListener>();
  lastListener_ = listener.get();
  return listener;
}

bool FuzzPlatform::ReadFile(const std::string& path, std::string& bytes) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    bytes.clear();
    return false;
  }
  bytes = it->second;
  return true;
}

bool FuzzPlatform::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  files_[path] = bytes;
  return true;
}

std::string FuzzPlatform::File(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second;
}

FuzzPlatform& Platform() {
  static FuzzPlatform* platform = [] {
    auto* p = new FuzzPlatform;   // lives for the whole process
    plat::SetPlatform(p);
    p->SetProgramFolder(TempFolder());
    return p;
  }();
  return *platform;
}

const std::string& TempFolder() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvelo-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, hence the writable buffer. On failure the process
    // aborts.
    if (::mkdtemp(tmpl.data()) == nullptr) Fail("cannot make a temporary folder");
    auto* name = new std::string(tmpl + "/");
    // Removes the folder and everything in it at exit. Errors go to ec, so clean-up never throws.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TempFolder(), ec);
    });
    return name;
  }();
  return *folder;
}

std::vector<std::string> Chunks(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty chunk, so n 0xFF bytes give n+1 chunks. For example, a, 0xFF, 0xFF, b
  // gives "a", "", "b", and empty input gives one empty chunk.
  std::vector<std::string> chunks(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      chunks.emplace_back();
    } else {
      chunks.back() += static_cast<char>(data[i]);
    }
  }
  return chunks;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  // Aborting makes the fuzzer record this input as a crash.
  std::abort();
}

}  // namespace fuzz
