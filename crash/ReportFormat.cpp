/*
 * Turns plain report data into text lines without calling the operating system. FormatText is the
 * base: it parses a format, has ConvertOne turn each argument into text, and pads the result to
 * the width. The line builders further down assemble their lines from it and from the hexadecimal
 * helpers. Nothing is kept between calls; the functions work on their arguments alone, and
 * AppendModuleLines and SortModulesByAddress change the vector they are given.
 */
#include "crash/ReportFormat.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/Utf8Text.h"

namespace qv {
namespace {

[[noreturn]] void BadFormat(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Widths and precisions count characters: a module's or unit's name may be in any script.
std::string PadTo(std::string text, size_t width, bool left) {
  // A text as long as the width or longer is returned uncut; only a precision shortens text.
  const size_t length = Utf8Length(text);
  if (length >= width) return text;
  const std::string fill(width - length, ' ');
  return left ? text + fill : fill + text;
}

// Precision is a minimum number of digits: "5" with 3 becomes "005", while "1234" stays whole.
// Callers add a sign afterwards, so that zeros never come before it.
std::string ZeroPad(std::string digits, size_t precision) {
  if (digits.size() < precision) digits.insert(0, precision - digits.size(), '0');
  return digits;
}

// A negative signed value keeps its bit pattern, so -1 under %x prints as FFFFFFFFFFFFFFFF. A
// string argument raises.
uint64_t UnsignedOf(const FormatArg& arg, std::string_view format) {
  if (auto* u = std::get_if<uint64_t>(&arg)) return *u;
  if (auto* i = std::get_if<int64_t>(&arg)) return static_cast<uint64_t>(*i);
  BadFormat(format);
}

// For %s the precision is the largest number of characters kept, for %d, %u and %x the least
// number of digits; %p ignores it and uses eight. BadFormat does not return, so the cases that end
// in it cannot fall through.
std::string ConvertOne(char conversion, const FormatArg& arg, std::optional<size_t> precision,
                       std::string_view format) {
  switch (conversion) {
    case 's':
      if (auto* s = std::get_if<std::string>(&arg))
        return precision ? std::string(Utf8Prefix(*s, *precision)) : *s;
      BadFormat(format);
    case 'd': {
      std::string text;
      if (auto* i = std::get_if<int64_t>(&arg)) {
        // The magnitude is taken in unsigned arithmetic because the lowest int64_t has no positive
        // counterpart. The sign goes before the zeros: -5 with precision 3 gives "-005".
        text = std::to_string(*i < 0 ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i));
        text = (*i < 0 ? "-" : "") + ZeroPad(text, precision.value_or(0));
      } else {
        text = ZeroPad(std::to_string(UnsignedOf(arg, format)), precision.value_or(0));
      }
      return text;
    }
    case 'u':
      return ZeroPad(std::to_string(UnsignedOf(arg, format)), precision.value_or(0));
    case 'x':
      return ZeroPad(HexText(UnsignedOf(arg, format)), precision.value_or(0));
    case 'p':
      return Hex8Text(UnsignedOf(arg, format));
    default:
      BadFormat(format);
  }
}

}  // namespace

std::string HexText(uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // The lowest digit comes first and each later one is put before it: 0x1F gives "F", then "1F".
  // Testing after the first round makes 0 print as "0".
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

std::string Hex8Text(uint64_t value) { return ZeroPad(HexText(value), 8); }

// Reads each specification from left to right as flag, width, precision and letter, with `next`
// pointing at the argument to use. "%%" takes no argument.
std::string FormatText(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (++i >= format.size()) BadFormat(format);
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    const bool left = format[i] == '-';
    if (left) ++i;
    size_t width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
    // An absent precision differs from zero: "%s" keeps the whole text, while "%.0s" or "%.s"
    // keeps nothing.
    std::optional<size_t> precision;
    if (i < format.size() && format[i] == '.') {
      precision = 0;
      while (++i < format.size() && format[i] >= '0' && format[i] <= '9') *precision = *precision * 10 + (format[i] - '0');
    }
    // Catches a format that ends inside a specification and one that asks for more arguments than
    // were given, before either index is used.
    if (i >= format.size() || next >= args.size()) BadFormat(format);
    const char conversion = static_cast<char>(format[i] | 0x20);  // the letters' case does not matter
    out += PadTo(ConvertOne(conversion, args[next++], precision, format), width, left);
  }
  return out;
}

int RoundFrequency(int frequencyMHz) {
  static constexpr std::array<int, 9> kPoints{0, 20, 33, 50, 60, 66, 80, 90, 100};
  // 2393 splits into 2300 and 93, whose nearest point is 90, giving 2390. 2398 goes to the point
  // 100 and so reaches 2400. With a rest of 73, both 66 and 80 are 7 away and 80 wins, which
  // relies on the points being in ascending order.
  const int hundreds = frequencyMHz - frequencyMHz % 100;
  const int rest = frequencyMHz % 100;
  int best = kPoints[0];
  for (int point : kPoints)
    if (std::abs(point - rest) <= std::abs(best - rest)) best = point;  // later = higher wins ties
  return hundreds + best;
}

int SortModulesListByAddressCompare(const std::vector<ModuleEntry>& list, size_t i1, size_t i2) {
  const uint64_t a = list.at(i1).base, b = list.at(i2).base;
  return a > b ? 1 : a < b ? -1 : 0;
}

void SortModulesByAddress(std::vector<ModuleEntry>& list) {
  // Positions are sorted instead of entries, since the comparison takes indices into the list; the
  // list must therefore stay unchanged until sorting is done. Entries with equal bases keep their
  // order.
  std::vector<size_t> order(list.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return SortModulesListByAddressCompare(list, a, b) < 0; });
  std::vector<ModuleEntry> sorted;
  sorted.reserve(list.size());
  // Moving out is possible because each index occurs exactly once in `order`.
  for (size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

namespace {

// Uses as much detail as the symbol data has: line and source file, else procedure and offset,
// else the bare address.
std::string LocationText(const StackEntry& entry) {
  const std::string address = "[" + Hex8Text(entry.address) + "]";
  if (!entry.location) return address;
  const SymbolLocation& at = *entry.location;
  if (at.hasLine) {
    std::string fromFirstLine;
    if (at.procedureFirstLine > 0)
      fromFirstLine = FormatText(" + %d", {int64_t(at.line) - int64_t(at.procedureFirstLine)});
    // The values are unsigned, so the smaller is subtracted from the larger and the sign is
    // written as text. Address 0x401010 with a line start of 0x401008 gives " + $8".
    const std::string fromLineStart = entry.address >= at.lineStart
                                          ? " + $" + HexText(entry.address - at.lineStart)
                                          : " - $" + HexText(at.lineStart - entry.address);
    return FormatText("[%p] %s.%s (Line %u, \"%s\"%s)%s",
                      {entry.address, at.unit, at.procedure, uint64_t(at.line), at.sourceFile, fromFirstLine,
                       fromLineStart});
  }
  const std::string offset = " + $" + HexText(entry.address - at.procedureStart);
  // Without a unit name the separating dot must go too.
  if (at.unit.empty()) return FormatText("[%p] %s%s", {entry.address, at.procedure, offset});
  return FormatText("[%p] %s.%s%s", {entry.address, at.unit, at.procedure, offset});
}

}  // namespace

std::string FormatStackEntryLine(const StackEntry& entry) {
  // Relative to the module's first page (its code starts there), as the module's map shows it.
  const uint64_t relative =
      entry.moduleName.empty() ? entry.address : entry.address - entry.moduleBase - 0x1000;
  // With base 0x400000, address 0x401234 is shown as (00000234), while the location text keeps the
  // full address. The module name is padded to 12 characters so that short names leave the next
  // column aligned.
  return FormatText("(%p)", {relative}) + FormatText("{%-12s}", {entry.moduleName}) + " " + LocationText(entry);
}

// The eleven blanks match the width of "[" plus eight digits plus "] ", and of the "<...> "
// prefix, so continuation lines start below the path. A base of more than eight digits makes its
// own line wider.
void AppendModuleLines(const ModuleReport& module, std::vector<std::string>& lines) {
  const std::string blanks(11, ' ');
  lines.push_back(FormatText("[%.8x] %s", {module.base, module.path}));
  // The preferred base appears only when it is known and the module was loaded elsewhere.
  const std::string prefix = module.preferredBase && *module.preferredBase != module.base
                                 ? FormatText("<%.8x> ", {*module.preferredBase})
                                 : blanks;
  if (module.version) {
    const FileVersion& v = *module.version;
    lines.push_back(prefix + FormatText("%u.%u.%u.%u", {uint64_t(v.major), uint64_t(v.minor), uint64_t(v.release),
                                                        uint64_t(v.build)}) +
                    " - " + v.fileVersion);
    if (!v.description.empty()) lines.push_back(blanks + v.description);
  } else {
    lines.push_back(prefix + "(no module version info)");
  }
  for (const auto& units : module.unitModules) {
    if (units.empty()) continue;
    lines.push_back(blanks + "Unit versioning information:");
    for (const UnitVersionRecord& unit : units)
      lines.push_back(FormatText("%s%s %s %s %s",
                                 {std::string(13, ' '), unit.logPath, unit.sourceFile, unit.revision, unit.date}));
  }
}

// The build number is printed in hexadecimal, unlike the version: 19045 appears as 4A65.
std::string FormatSystemLine(const SystemInfo& system) {
  return FormatText("System   : %s %s, Version: %d.%d, Build: %x, \"%s\"",
                    {system.name, system.productType, uint64_t(system.major), uint64_t(system.minor),
                     uint64_t(system.build), system.servicePack});
}

std::string FormatProcessorLine(const ProcessorInfo& cpu) {
  std::string line = FormatText("Processor: %s, %s, %d MHz",
                                {cpu.vendor, cpu.name, int64_t(RoundFrequency(cpu.frequencyMHz))});
  // The position in this array is the bit number in `sse`, so the order must follow that field's
  // bits. A value of 0x07 adds " SSE SSE2 SSE3".
  static constexpr std::array<const char*, 8> kSseWords{" SSE",   " SSE2",  " SSE3",  " SSSE3",
                                                        " SSE41", " SSE42", " SSE4A", " SSE5"};
  // This flag has the opposite sense to the others: the word appears when it is false.
  if (!cpu.fdivCorrect) line += " [FDIV Bug]";
  if (cpu.mmxExtended) line += " MMXex";
  if (cpu.mmx) line += " MMX";
  for (size_t bit = 0; bit < kSseWords.size(); ++bit)
    if (cpu.sse & (1u << bit)) line += kSseWords[bit];
  if (cpu.amd3DNowExtended) line += " 3DNow!ex";
  if (cpu.amd3DNow) line += " 3DNow!";
  if (cpu.is64Bits) line += " 64 bits";
  if (cpu.dep) line += " DEP";
  return line;
}

// Whole units of 1024 * 1024 bytes, rounded down: 1610612736 bytes print as 1536.
std::string FormatMemoryLine(uint64_t totalBytes, uint64_t freeBytes) {
  return FormatText("Memory: %d; free %d", {totalBytes / 1024 / 1024, freeBytes / 1024 / 1024});
}

std::string FormatDisplayLine(int width, int height, int bitsPerPixel) {
  return FormatText("Display  : %dx%d pixels, %d bpp",
                    {int64_t(width), int64_t(height), int64_t(bitsPerPixel)});
}

}  // namespace qv
