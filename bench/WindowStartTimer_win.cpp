// Times programs from process start to their window being shown and painted: starts each
// command line in turn, waits for a visible top-level window of the given class in that
// process and for the process to go idle (its first paint done), then ends the process and
// lets the system settle before the next start. Ending it rather than closing its window:
// on a display without a window manager, Wine waits 2 s for every closed window.
// Usage: window_start_timer RUNS CLASS1 COMMAND1 CLASS2 COMMAND2 [CLASS3 COMMAND3 ...]
// Prints one line per program with the median and the fastest time in milliseconds and the
// median peak memory (the peak working set when the window is up: VmHWM under Wine), then
// for each later program against each earlier one the ratios of the medians, of the fastest
// times, and the median of the ratios within each run, and the ratio of the peak memories. chooser_startup.sh runs it
// with everything on one core, where the times are steady; spread over several cores of a
// virtual machine they scatter over a factor of two.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSettleMilliseconds = 300;

struct Search {
  DWORD processId;
  const char* className;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner == search.processId && IsWindowVisible(window) && std::string(name) == search.className) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Start {
  double ms = -1;         // negative when the window never came
  double peakMegabytes = 0;
};

// The peak working set so far of a running process.
double PeakMegabytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// One start.
Start TimeOnce(const char* className, const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  LARGE_INTEGER start, shown;
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return {};
  Search search{process.dwProcessId, className};
  for (int i = 0; i < 20000 && search.found == nullptr; ++i) {
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) break;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {  // ended without showing it
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      std::fprintf(stderr, "the program ended with exit code %lu before showing its window\n", code);
      break;
    }
    Sleep(1);
  }
  WaitForInputIdle(process.hProcess, 5000);
  QueryPerformanceCounter(&shown);
  const double peak = PeakMegabytes(process.hProcess);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  // Started at once, the next program would share the time with the clean-up of this one
  // in the Wine server and the X server: its times doubled so.
  Sleep(kSettleMilliseconds);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (search.found == nullptr) return {};
  return {Milliseconds(start, shown), peak};
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: window_start_timer RUNS CLASS1 COMMAND1 CLASS2 COMMAND2 [CLASS3 COMMAND3 ...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const int programs = (argc - 2) / 2;
  std::vector<const char*> classes;
  std::vector<std::string> commands;
  for (int k = 0; k < programs; ++k) {
    classes.push_back(argv[2 + 2 * k]);
    commands.push_back(argv[3 + 2 * k]);
  }
  std::vector<std::vector<double>> times(programs), peaks(programs);
  for (int k = 0; k < programs; ++k) TimeOnce(classes[k], commands[k]);  // warm-up, not counted
  for (int run = 0; run < runs; ++run) {
    for (int k = 0; k < programs; ++k) {  // in turn, so that all see the same conditions
      const Start started = TimeOnce(classes[k], commands[k]);
      if (started.ms < 0) {
        std::fprintf(stderr, "no window of class %s from: %s\n", classes[k], commands[k].c_str());
        return 1;
      }
      times[k].push_back(started.ms);
      peaks[k].push_back(started.peakMegabytes);
    }
  }
  for (int k = 0; k < programs; ++k)
    std::printf("%d %-18s median %7.1f ms  fastest %7.1f ms  peak memory %5.1f MB  (%d runs)\n", k + 1, classes[k],
                Median(times[k]), *std::min_element(times[k].begin(), times[k].end()), Median(peaks[k]), runs);
  for (int later = 1; later < programs; ++later) {
    for (int earlier = 0; earlier < later; ++earlier) {
      const std::vector<double>& a = times[earlier];
      const std::vector<double>& b = times[later];
      // Each run starts the programs one after the other: the ratio within a run compares
      // them under the same conditions, which the medians of two bimodal sets may not.
      std::vector<double> paired;
      for (int run = 0; run < runs; ++run) paired.push_back(b[run] / a[run]);
      std::printf("%d to %d: ratio of medians %.3f, of fastest %.3f, median of the runs' ratios %.3f", later + 1,
                  earlier + 1, Median(b) / Median(a),
                  *std::min_element(b.begin(), b.end()) / *std::min_element(a.begin(), a.end()), Median(paired));
      if (Median(peaks[earlier]) > 0) std::printf(", peak memory ratio %.2f", Median(peaks[later]) / Median(peaks[earlier]));
      std::printf("\n");
    }
  }
  return 0;
}
