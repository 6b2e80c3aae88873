// The texts of the client menu's items: what the menu shows and a screen reader reads.
#include "ui/ClientMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

std::vector<std::string> Texts(const std::vector<ClientMenuItem>& items) {
  std::vector<std::string> texts;
  for (const ClientMenuItem& item : items) texts.push_back(item.text);
  return texts;
}

TEST(ClientMenuItems, NamesAreOneLineWithTheirAmpersandsShownAndAnAccessKeyForTheFirstNine) {
  struct Case {
    const char* label;
    std::vector<DownloadClient> clients;
    std::vector<std::string> texts;  // without "Another app…"
  };
  // The expected strings follow Win32 menu text, where a single ampersand marks the access key and
  // a doubled one shows as itself: "Rock & Roll" becomes "Rock && Roll", and the name "&&" becomes
  // "&&&&". The two fetcher entries differ in letter case and still count as one name, so both get
  // their path, while Pico stays without one.
  const Case cases[] = {
      {"an ampersand in the name",
       {{"C:\\a\\rock.exe", "", "Rock & Roll"}, {"C:\\b\\amp.exe", "", "&&"}},
       {"&1 Rock && Roll", "&2 &&&&"}},
      {"tabs, line breaks and control characters",
       {{"C:\\a\\x.exe", "", "  Fetcher\tTorrent\r\nClient\x01 "}},
       {"&1 Fetcher Torrent Client"}},
      {"no name at all: the file name", {{"C:\\a.b\\Tiny.Client.exe", "", " \t"}}, {"&1 Tiny.Client"}},
      {"two installations of one program, told apart by their paths",
       {{"C:\\Program Files\\Fetcher\\fetcher.exe", "", "Fetcher"}, {"D:\\Portable\\fetcher.exe", "", "fetcher"},
        {"C:\\Pico\\pico.exe", "", "Pico"}},
       {"&1 Fetcher (C:\\Program Files\\Fetcher\\fetcher.exe)", "&2 fetcher (D:\\Portable\\fetcher.exe)", "&3 Pico"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> texts = Texts(ClientMenuItems(c.clients, ""));
    ASSERT_FALSE(texts.empty());
    // The browse item follows the clients in the list, so it is checked by itself and taken off
    // before the rest is compared.
    EXPECT_EQ(texts.back(), "&Another app…");
    texts.pop_back();
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(ClientMenuItems, OnlyTheFirstNineCarryAccessKeysAndOnlyTheCurrentOneIsTicked) {
  std::vector<DownloadClient> clients;
  for (int i = 1; i <= 11; ++i) clients.push_back({"C:\\c" + std::to_string(i) + ".exe", "", "C" + std::to_string(i)});
  // The current program is given in other letter case than "C:\c3.exe", and its item must still be
  // ticked.
  const std::vector<ClientMenuItem> items = ClientMenuItems(clients, "c:\\C3.EXE");
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[0].text, "&1 C1");
  EXPECT_EQ(items[8].text, "&9 C9");
  EXPECT_EQ(items[9].text, "C10");
  EXPECT_EQ(items[10].text, "C11");
  // Index 2 is C3, and index 11 is the item after the eleven clients: it alone has a separator
  // before it, and its program is empty. The bound in the conditional also keeps clients[i] within
  // the vector.
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].checked, i == 2);
    EXPECT_EQ(items[i].separatorBefore, i == 11);
    EXPECT_EQ(items[i].program, i < 11 ? clients[i].program : "");
  }
}

}  // namespace
}  // namespace qv::test
