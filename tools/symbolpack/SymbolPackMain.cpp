// symbolpack: packs the procedures and line tables of a linked executable into the compact
// table that the crash report reads (crash/Symbols.h).
//   symbolpack <image.exe|dll> <nm -C -n output> <objdump --dwarf=decodedline output> <out.bin>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "crash/SymbolPack.h"

namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: symbolpack <image> <nm output> <decodedline output> <out>\n";
    return 2;
  }
  try {
    const uint64_t imageBase = qv::PeImageBase(ReadFile(argv[1]));
    if (imageBase == 0) throw std::runtime_error(std::string(argv[1]) + " is no PE32+ image");
    auto procedures =
        qv::BuildProcedures(qv::ParseNmOutput(ReadFile(argv[2])), qv::ParseDecodedLines(ReadFile(argv[3])), imageBase);
    const std::vector<uint8_t> packed = qv::PackSymbols(procedures);
    std::ofstream out(argv[4], std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[4]);
    std::cout << "symbolpack: " << procedures.size() << " procedures, " << packed.size() << " bytes\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "symbolpack: " << e.what() << "\n";
    return 1;
  }
}
