#include "ui/ChooserStartup.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv {
namespace {

TEST(TorrentNameSource, TakesTheDisplayNameOfAMagnetLinkUnchanged) {
  struct Case {
    const char* link;
    const char* expected;
  };
  const Case cases[] = {
      {"magnet:?xt=urn:btih:0123&dn=Some.Movie.2010&tr=udp%3A%2F%2Fx", "Some.Movie.2010"},
      {"magnet:?xt=urn:btih:0123&dn=Some%20Movie+2010", "Some%20Movie+2010"},  // last parameter
      {"magnet:?xt=a&dn=&tr=b", ""},                                          // empty value
      {"magnet:?xt=a&dn=First&dn=Second", "First"},                            // the first one counts
      {"magnet:?xt=a&tr=x%26dn=No", ""},                                       // encoded: no parameter
      {"magnet:?dn=Leading.Name.2012&xt=urn:btih:1", "Leading.Name.2012"},     // first parameter
      {"magnet:?dn=Only", "Only"},
      {"magnet:?xt=urn:btih:1", ""},                                           // no display name
      {"magnet:", ""},
      {"magnet:xdn=Not?dn", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TorrentNameSource(c.link, true), c.expected) << c.link;
}

TEST(TorrentNameSource, TakesAnythingElseWhole) {
  EXPECT_EQ(TorrentNameSource("C:\\dl\\A&dn=B.torrent", false), "C:\\dl\\A&dn=B.torrent");
  EXPECT_EQ(TorrentNameSource("", false), "");
}

TEST(ShowTranslateLink, OnlyWithoutCatalogueAndForLanguagesOtherThanEnglish) {
  struct Case {
    const char* potCreationDate;
    const char* language;
    bool shown;
  };
  const Case cases[] = {
      {"", "de_DE", true},  {"", "de", true},      {"", "en", false},  {"", "en_US", false},
      {"", "EN", true},     {"", "e", true},       {"", "", true},     {"2024-01-01 10:00+0000", "de", false},
      {"x", "en", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowTranslateLink(c.potCreationDate, c.language), c.shown) << c.potCreationDate << "/" << c.language;
}

TEST(DownloadByCaption, PutsOneBlankBetweenPrefixAndName) {
  EXPECT_EQ(DownloadByCaption("by ", "Quorvane"), "by  Quorvane");
  EXPECT_EQ(DownloadByCaption("", "x"), " x");
}

// What start-up offers as the client, from the settings as stored (in memory).
TEST(OfferedDownloadClient, IsNeverThisProgramAndAnUnreadableValueIsReportedOnceAsNone) {
  constexpr const char* kSelf = "C:\\Apps\\Quorvane\\quorvane.exe";
  constexpr const char* kClient = "C:\\Clients\\client.exe";
  struct Case {
    const char* label;
    bool isMagnet;
    const char* valueName;  // null: nothing stored
    uint32_t type;
    std::string data;
    std::string offered;
    std::string reported;  // the message of the one report; empty: none
  };
  const std::string number(4, '\0');
  const Case cases[] = {
      {"nothing stored", false, nullptr, 0, "", "", ""},
      {"a client", false, "DefaultAssociation", regtype::kSz, kClient, kClient, ""},
      {"a magnet client", true, "DefaultAssociationMagnet", regtype::kSz, kClient, kClient, ""},
      {"this program", false, "DefaultAssociation", regtype::kSz, "c:\\apps\\quorvane\\Quorvane.exe", "", ""},
      {"another copy", true, "DefaultAssociationMagnet", regtype::kSz, "D:\\Old\\quorvane.exe", "", ""},
      {"its uninstaller", false, "DefaultAssociation", regtype::kSz, "C:\\Apps\\Quorvane\\uninstall.exe", "", ""},
      {"a number", false, "DefaultAssociation", regtype::kDword, number, "",
       "Invalid data type for 'DefaultAssociation'"},
      {"a magnet number", true, "DefaultAssociationMagnet", regtype::kDword, number, "",
       "Invalid data type for 'DefaultAssociationMagnet'"},
      {"a number of the other kind", false, "DefaultAssociationMagnet", regtype::kDword, number, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryRegistry registry;
    test::UseRegistry useRegistry(registry);
    test::RecordingShell shell;
    shell.files = {kSelf, kClient};
    test::UseShell useShell(shell);
    if (c.valueName != nullptr)
      registry.CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess)
          ->SetValue(c.valueName, c.type, c.type == regtype::kSz ? c.data + '\0' : c.data);
    std::vector<std::string> reports;
    const std::string offered = OfferedDownloadClient(c.isMagnet, kSelf, [&](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const ERegistryException& e) {
        reports.push_back(e.what());
      } catch (...) {
        reports.push_back("another exception");
      }
    });
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(reports, c.reported.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reported});
  }
}

}  // namespace
}  // namespace qv
