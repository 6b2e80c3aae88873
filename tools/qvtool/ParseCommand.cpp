// parse-name: one source per line on standard input (LF, a CR right before it dropped),
// one line per source on standard output: CleanName, Title, Tags, Year and Site between
// tabs. Bytes pass through as given and as produced; no text translation.
#include <cstdio>
#include <string>

#include "link/TorrentParser.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {
namespace {

// Reads one line without its LF; false at the end of input. A last line without LF counts.
bool ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return c == '\n' || !line.empty();
}

void WriteFields(std::FILE* out, const std::string (&fields)[5]) {
  for (size_t i = 0; i < 5; ++i) {
    if (i > 0) std::fputc('\t', out);
    std::fwrite(fields[i].data(), 1, fields[i].size(), out);
  }
  std::fputc('\n', out);
}

}  // namespace

int ParseName(const Arguments& args) {
  if (!args.empty()) return 2;
  std::string source;
  while (ReadLine(stdin, source)) {
    std::string fields[5];
    qv::ParseTorrentName(source, fields[0], fields[1], fields[2], fields[3], fields[4]);
    WriteFields(stdout, fields);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace qvtool
