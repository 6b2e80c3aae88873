// Speed and memory of the torrent reader (bench/torrent_reader.sh runs it from a build
// without sanitizers). Goals: a 10 MB torrent of 100,000 files read in at most 15 ms; a
// 20 MB one in at most 2.2 times that (linear); a 60 MB file read with a peak of at most its
// size plus 8 MB. The program prints the figures and fails when a goal is missed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "link/TorrentFile.h"

namespace {

std::string S(const std::string& bytes) { return std::to_string(bytes.size()) + ":" + bytes; }

// A multi-file torrent of `files` entries of about `entryBytes` each, written piece by piece
// to `out` (a string or a file), so that a large one needs no second copy in memory.
template <class Out>
void WriteTorrent(Out& out, size_t files, size_t entryBytes) {
  out << "d8:announce" << S("http://tracker.example/announce") << "4:infod5:filesl";
  for (size_t i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%07zu.mkv", i);
    const std::string folder = "Season " + std::to_string(i % 40);
    const size_t fixed = 40 + folder.size() + 12;
    const std::string padding(entryBytes > fixed ? entryBytes - fixed : 1, 'x');
    out << "d6:lengthi" << (1000000 + i) << "e4:pathl" << S(folder) << S(padding + name) << "ee";
  }
  out << "e4:name" << S("Benchmark Collection") << "12:piece lengthi4194304eee";
}

std::string MakeTorrent(size_t files, size_t entryBytes) {
  std::string out;
  struct Appender {
    std::string& text;
    Appender& operator<<(const std::string& s) { return text += s, *this; }
    Appender& operator<<(const char* s) { return text += s, *this; }
    Appender& operator<<(size_t n) { return text += std::to_string(n), *this; }
  } appender{out};
  WriteTorrent(appender, files, entryBytes);
  return out;
}

const std::string& Torrent10MB() {
  static const std::string bytes = MakeTorrent(100000, 110);
  return bytes;
}
const std::string& Torrent20MB() {
  static const std::string bytes = MakeTorrent(200000, 110);
  return bytes;
}

void BM_Read10MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ReadTorrentBytes(Torrent10MB()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Torrent10MB().size()));
}
BENCHMARK(BM_Read10MB)->Unit(benchmark::kMillisecond);

void BM_Read20MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ReadTorrentBytes(Torrent20MB()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Torrent20MB().size()));
}
BENCHMARK(BM_Read20MB)->Unit(benchmark::kMillisecond);

// The best of several runs, in milliseconds.
double BestMs(const std::string& bytes) {
  double best = 1e9;
  for (int run = 0; run < 15; ++run) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(qv::ReadTorrentBytes(bytes));
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The peak a fresh process adds while it reads a 60 MB file from disk, in KiB; -1 on failure.
long PeakOfReading60MB(const std::string& path) {
  {
    std::ofstream file(path, std::ios::binary);
    WriteTorrent(file, 600000, 110);
  }
  const pid_t child = fork();
  if (child == 0) {
    const long before = PeakKiB();
    const qv::TorrentSummary summary = qv::ReadTorrentFile(path);
    _exit(summary.status == qv::TorrentStatus::Ok ? static_cast<int>(std::min(250L, (PeakKiB() - before) / 1024)) : 255);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) * 1024L : -1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double ms10 = BestMs(Torrent10MB()), ms20 = BestMs(Torrent20MB());
  const std::string path = "/tmp/qv-bench-60mb.torrent";
  const long addedMiB = PeakOfReading60MB(path) / 1024;
  std::ifstream sized(path, std::ios::binary | std::ios::ate);
  const long fileMiB = static_cast<long>(sized.tellg()) / (1024 * 1024);
  std::remove(path.c_str());
  std::printf("10 MB (%.1f MB, 100000 files): %.2f ms (goal 15)\n", Torrent10MB().size() / 1e6, ms10);
  std::printf("20 MB (%.1f MB): %.2f ms, %.2fx the 10 MB one (goal 2.2)\n", Torrent20MB().size() / 1e6, ms20,
              ms20 / ms10);
  std::printf("60 MB file (%ld MiB): peak grew by %ld MiB while reading (goal: file + 8 MiB)\n", fileMiB, addedMiB);
  const bool met = ms10 <= 15 && ms20 / ms10 <= 2.2 && addedMiB >= 0 && addedMiB <= fileMiB + 8;
  std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
  return met ? 0 : 1;
}
