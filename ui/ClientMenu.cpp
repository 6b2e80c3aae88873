#include "ui/ClientMenu.h"

#include <map>

#include "platform/RtlText.h"
#include "platform/Translate.h"
#include "ui/AccessibleText.h"

namespace qv {
namespace {

// One line as a menu shows it: a tab would start the menu's shortcut column and other
// control characters show as boxes; both become blanks.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return CollapseBlanks(line);
}

std::string DoubledAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

// The name the user knows the client by; a program without one by its file name.
std::string ShownName(const DownloadClient& client) {
  std::string name = OneLine(client.name);
  if (name.empty()) {
    name = ExtractFileName(client.program);
    name.resize(name.size() - ExtractFileExt(name).size());
  }
  return name;
}

}  // namespace

std::vector<ClientMenuItem> ClientMenuItems(const std::vector<DownloadClient>& clients, std::string_view current) {
  std::map<std::string, int> namesSeen;
  for (const DownloadClient& client : clients) ++namesSeen[AsciiLower(ShownName(client))];
  std::vector<ClientMenuItem> items;
  for (const DownloadClient& client : clients) {
    std::string name = ShownName(client);
    if (namesSeen[AsciiLower(name)] > 1) name += " (" + client.program + ")";
    const size_t number = items.size() + 1;
    ClientMenuItem& item = items.emplace_back();
    item.text = (number <= 9 ? "&" + std::to_string(number) + " " : std::string()) + DoubledAmpersands(name);
    item.program = client.program;
    item.checked = SameTextAscii(client.program, current);
  }
  ClientMenuItem& another = items.emplace_back();
  another.text = Tr("&Another app…");
  another.separatorBefore = true;
  return items;
}

}  // namespace qv
