// Network benchmarks on loopback: how many lines the relay passes on per second, how
// many barrier round trips three players make per second, and the framing alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "net/HostServer.h"
#include "net/Protocol.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// Builds a real-clock headless platform on first use and installs it as the global platform. The
// immediately run lambda behind the second static makes SetPlatform happen once, however often
// this is called. Peer and Table call it before touching the network.
plat::HeadlessPlatform& Platform() {
  static plat::HeadlessPlatform platform(plat::HeadlessPlatform::Clock::Real);
  static bool set = [] {
    plat::SetPlatform(&platform);
    return true;
  }();
  (void)set;
  return platform;
}

// A client connection that counts the whole lines it receives. Each arrival is cut by the framer,
// and a partial line waits there for the rest. The callbacks capture this, so a Peer must not move
// after Connect; the fixed array in Table keeps each one in place.
struct Peer {
  std::unique_ptr<plat::TcpConnection> conn;
  net::LineFramer framer;
  std::vector<std::string> scratch;
  long lines = 0;
  bool connected = false;
  void Connect(int port) {
    conn = Platform().NewClient();
    conn->onConnect = [this] { connected = true; };
    conn->onData = [this](const std::string& bytes) {
      scratch.clear();
      framer.Append(bytes, scratch);
      lines += static_cast<long>(scratch.size());
    };
    conn->Connect("127.0.0.1", port);
  }
};

template <typename Done>
void RunUntil(Done done) {
  while (!done()) Platform().WaitForEvents(100);
}

// A relay with three players joined and their welcome lines read.
struct Table {
  net::HostServer server{net::HostServer::Rules{}, nullptr};
  Peer peers[3];
  Table() {
    Platform();
    server.Listen(0);
    for (auto& p : peers) {
      p.Connect(server.Port());
      // Each player must be connected and have read a first line before the next one connects, so
      // the players join one after the other.
      RunUntil([&] { return p.connected && p.lines > 0; });
    }
    RunUntil([&] { return server.OccupiedCount() == 3; });
    // The third player must read at least four lines before the table counts as ready, so the
    // lines from joining are already counted when a benchmark reads the counters.
    RunUntil([&] { return peers[2].lines >= 4; });
  }
};

void BM_RelayLines(benchmark::State& state) {
  Table t;
  const int batch = static_cast<int>(state.range(0));
  std::string bytes;
  for (int i = 0; i < batch; ++i) bytes += "CHAT " + std::to_string(i) + "\r\n";
  long relayed = 0;
  for (auto _ : state) {
    // The targets are taken from the current counts, so lines left over from setup or earlier
    // iterations never satisfy them. For example, with batch 100 and peers[1] at 5 lines, the wait
    // lasts until it has 105.
    const long want1 = t.peers[1].lines + batch, want2 = t.peers[2].lines + batch;
    t.peers[0].conn->Send(bytes);
    RunUntil([&] { return t.peers[1].lines >= want1 && t.peers[2].lines >= want2; });
    relayed += batch;
  }
  state.SetItemsProcessed(relayed);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(relayed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayLines)->Arg(1)->Arg(100)->UseRealTime();

void BM_BarrierRoundTrip(benchmark::State& state) {
  Table t;
  const std::string phases[2] = {net::EncodeText(std::string("COM ") + kPhaseReady + "\r\n"),
                                 net::EncodeText(std::string("COM ") + kPhaseThrow + "\r\n")};
  long trips = 0;
  for (auto _ : state) {
    // Alternates the phase on each trip: trips 0, 2, 4 send the ready line and trips 1, 3, 5 send
    // the throw line, so consecutive barriers never repeat the same line.
    const std::string& line = phases[trips % 2];
    long want[3];
    // Each of the three players has to receive exactly one more line before the trip counts.
    for (int i = 0; i < 3; ++i) want[i] = t.peers[i].lines + 1;
    for (auto& p : t.peers) p.conn->Send(line);
    RunUntil([&] {
      for (int i = 0; i < 3; ++i)
        if (t.peers[i].lines < want[i]) return false;
      return true;
    });
    ++trips;
  }
  state.SetItemsProcessed(trips);
  state.counters["barriers/s"] = benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarrierRoundTrip)->UseRealTime();

void BM_CutLines(benchmark::State& state) {
  std::string stream;
  // Each of the 1000 records ends with two CRLFs, so the framer also meets an empty line after
  // each one.
  for (int i = 0; i < 1000; ++i) stream += net::EncodeText("SAY2 ワカ ａｂｃ 1") + "\r\n\r\n";
  std::vector<std::string> lines;
  for (auto _ : state) {
    net::LineFramer framer;
    lines.clear();
    // Arrivals of 37 bytes, so lines straddle them.
    for (std::size_t at = 0; at < stream.size(); at += 37) framer.Append(std::string_view(stream).substr(at, 37), lines);
    // Marks the framed lines as used, so the framing work stays in the timed loop.
    benchmark::DoNotOptimize(lines.data());
  }
  // Bytes counts the whole stream once per iteration.
  state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(stream.size()));
}
BENCHMARK(BM_CutLines);

}  // namespace

BENCHMARK_MAIN();
