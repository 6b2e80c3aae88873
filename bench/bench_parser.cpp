// Speed of the torrent name parser: names per second over typical release names, and the
// growth of its cost from a 1 KiB source to a 32 KiB one, which must stay linear: the
// program fails when the 32 KiB source takes more than 40 times as long as the 1 KiB one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "link/TorrentParser.h"

namespace {

const std::vector<std::string> kTypicalNames = {
    "C:\\Downloads\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent",
    "[Hollowreed] Lantern Nights (1998) BRRip 720p x264 AC3.torrent",
    "Blue_Fields_-_Evening_Songs_2011_MP3.torrent",
    "Garden+of+Stones+%282014%29+HDTV+x264-KILN",
    "Caf%C3%A9.Lumi%C3%A8re.1961.BDRip.x264",
    "Star.Road.S01E02.HDTV.XviD-RUNE",
    "D:\\Torrents\\Night.Train.2005.TS.AC3-[Crew].torrent",
    "Mountain%20Echoes%20(2019)%201080p%20BluRay%20x264%20DTS-HALO",
    "The_Long_Walk_Home_2016_720p_HDTV_MKV.torrent",
    "Silent.River.S03E11.1080p.WEB.H264-FLUX",
};

void Parse(const std::string& source) {
  std::string cleanName, title, tags, year, site;
  qv::ParseTorrentName(source, cleanName, title, tags, year, site);
  benchmark::DoNotOptimize(cleanName.data());
  benchmark::DoNotOptimize(site.data());
}

void BM_TypicalNames(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& name : kTypicalNames) Parse(name);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalNames.size()));
}
BENCHMARK(BM_TypicalNames);

// A long display name made of every kind of piece the parse rewrites: percent escapes,
// UTF-8, separators, blanks, tags, brackets and parentheses.
std::string LongSource(size_t bytes) {
  const std::string unit = "Caf%C3%A9_Lumi%C3%A8re.-.1961+(Dir. Cut)  BDRip x264-[Grp]%20";
  std::string source;
  while (source.size() + unit.size() <= bytes) source += unit;
  source.append(bytes - source.size(), 'a');
  return source;
}

void BM_LongSource(benchmark::State& state) {
  const std::string source = LongSource(static_cast<size_t>(state.range(0)));
  for (auto _ : state) Parse(source);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LongSource)->Arg(1024)->Arg(32 * 1024);

// Keeps the CPU time per iteration of each run (steadier than wall time on a busy machine)
// next to the usual console output.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto small = reporter.seconds.find("BM_LongSource/1024");
  const auto large = reporter.seconds.find("BM_LongSource/32768");
  if (small == reporter.seconds.end() || large == reporter.seconds.end()) return 0;  // filtered out
  const double ratio = large->second / small->second;
  std::printf("32 KiB / 1 KiB CPU time ratio: %.1f (limit 40)\n", ratio);
  return ratio <= 40.0 ? 0 : 1;
}
