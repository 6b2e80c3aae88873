// Finding the clients of a kind, as one contract for every registry backend: the in-memory
// one with a recording shell, and in the Windows build the real registry and real files of
// the test's Wine prefix.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assoc/DownloadClients.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {

// Stays null unless a dynamic initialiser in the Windows build assigns it, so it is tested for
// null before it is called.
extern bool (*gRealRegistryIsTestPrefix)();

namespace {

// Runs every case in one of two worlds that the test body can't tell apart. In memory, files exist
// because RecordingShell lists them; on a real registry under Wine they are created on disk.
// Program() and dir_ hide the difference.
class DownloadClientsContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  // GTEST_SKIP returns from SetUp at once, so on a real registry outside Wine no key is deleted or
  // written and no folder is made.
  void SetUp() override {
    if (!Real() && GetParam().name != "Memory") GTEST_SKIP() << "writes association records; only under Wine";
    if (Real()) {
      // The trailing backslash lets file names be appended directly. The blank in the folder name
      // puts a blank into every program path of this run, so an unquoted command would split
      // there.
      dir_ = (std::filesystem::temp_directory_path() / "qv clients").string() + "\\";
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_ + "copy");
      std::filesystem::create_directories(dir_ + "with space");
      std::filesystem::create_directories(dir_ + "Quorvane");
    } else {
      // Only the in-memory run replaces the shell; the other one must see the real files. The
      // optional is declared after shell_, so the replacement is undone before the shell it refers
      // to is destroyed.
      useShell_.emplace(shell_);
    }
    Clean();
  }
  // googletest calls TearDown after a skipped SetUp too. Without this early return, Clean would
  // delete association keys from a registry that isn't the test's own.
  void TearDown() override {
    if (IsSkipped()) return;
    Clean();
    if (Real()) std::filesystem::remove_all(dir_);
  }
  // False for the in-memory backend and also for a real registry outside Wine; SetUp tells the two
  // apart by name and skips the second.
  bool Real() const { return GetParam().name != "Memory" && gRealRegistryIsTestPrefix != nullptr && gRealRegistryIsTestPrefix(); }

  // Runs before each case as well as around the test, so every class key a case writes has to be
  // in this list. One left out would survive into the next case and add a client there.
  void Clean() {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      for (const char* key : {".torrent", "Fetcher.Torrent", "Fetcher.Magnet", "Pico.Torrent", "Quorvane.Torrent", "Magnet",
                              "Deluge.Torrent", "Copy.Torrent", "Bigly.Torrent", "Applications\\trans.exe"})
        backend_->DeleteKeyTree(root, std::string("Software\\Classes\\") + key);
      backend_->DeleteKeyTree(root, "Software\\Fetcher");
      // This key is shared by all registered programs, so only the one value is removed. OpenKey,
      // unlike CreateKey, leaves an absent key absent.
      if (auto key = backend_->OpenKey(root, "Software\\RegisteredApplications", regaccess::kAllAccess))
        key->DeleteValue("Fetcher");
    }
  }

  // A program file that exists, with no version resource: named by its base name.
  std::string Program(const std::string& relative) {
    const std::string path = dir_ + relative;
    // An empty file is enough to exist. fopen creates no folders, which is why SetUp makes the
    // subfolders used in the cases beforehand.
    if (Real()) {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file != nullptr) std::fclose(file);
    } else {
      // Clean empties the registry but not this set, and files on disk stay as well. The case of
      // the missing program therefore needs a name, gone.exe, that is never passed to Program.
      shell_.files.insert(path);
    }
    return path;
  }
  void Put(RegRoot root, const std::string& key, std::string_view name, const std::string& data) {
    auto handle = backend_->CreateKey(root, key, regaccess::kAllAccess);
    ASSERT_NE(handle, nullptr);
    // The terminating null is part of a string value's stored data, so an empty string is written
    // as one byte.
    ASSERT_TRUE(handle->SetValue(name, regtype::kSz, data + '\0'));
  }
  void Classes(RegRoot root, const std::string& key, std::string_view name, const std::string& data) {
    Put(root, "Software\\Classes\\" + key, name, data);
  }
  static std::string Command(const std::string& program, const std::string& arguments = "\"%1\"") {
    return "\"" + program + "\" " + arguments;
  }

  // Order matters here: use_ refers to *backend_, and members are destroyed in reverse, so the
  // registry is switched back before the backend goes.
  std::unique_ptr<RegistryBackend> backend_ = GetParam().make();
  UseRegistry use_{*backend_};
  RecordingShell shell_;
  std::optional<UseShell> useShell_;
  std::string dir_ = "C:\\Clients\\";
};

// Paths are kept relative because the folder differs between the in-memory and the real run.
struct Expected {
  std::string program;  // relative to the folder of the programs
  std::string name;
  std::string command;  // with "<dir>" for the folder
};

// Each case starts from a cleaned registry and is then queried twice, for torrents and for magnet
// links, so a client that declares only one kind must be missing from the other list.
TEST_P(DownloadClientsContract, FindsEachWayAClientDeclaresItselfOnceAndOnlyRealPrograms) {
  const std::string self = dir_ + "Quorvane\\quorvane.exe";
  struct Case {
    const char* label;
    std::function<void()> install;
    std::vector<Expected> torrent, magnet;
  };
  // Builds the whole chain a registered application needs: the value under RegisteredApplications
  // names the Capabilities key, its two association keys name a ProgID each, and the ProgIDs hold
  // the commands. The differing arguments, --add and --magnet, show which ProgID a result came
  // from.
  const auto fetcherCapabilities = [&](RegRoot root, const std::string& program) {
    Put(root, "Software\\RegisteredApplications", "Fetcher", "Software\\Fetcher\\Capabilities");
    Put(root, "Software\\Fetcher\\Capabilities", "ApplicationName", "Fetcher Torrent");
    Put(root, "Software\\Fetcher\\Capabilities\\FileAssociations", ".torrent", "Fetcher.Torrent");
    Put(root, "Software\\Fetcher\\Capabilities\\UrlAssociations", "magnet", "Fetcher.Magnet");
    Classes(root, "Fetcher.Torrent\\shell\\open\\command", "", Command(program, "--add \"%1\""));
    Classes(root, "Fetcher.Magnet\\shell\\open\\command", "", Command(program, "--magnet \"%1\""));
  };
  const Case cases[] = {
      {"registered application with capabilities, machine-wide",
       [&] { fetcherCapabilities(RegRoot::LocalMachine, Program("fetcher.exe")); },
       {{"fetcher.exe", "Fetcher Torrent", "\"<dir>fetcher.exe\" --add \"%1\""}},
       {{"fetcher.exe", "Fetcher Torrent", "\"<dir>fetcher.exe\" --magnet \"%1\""}}},
      {"OpenWithProgids of the user",
       [&] {
         // The ProgID is the name of the value, not its data, which is why the data is empty.
         Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Pico.Torrent", "");
         Classes(RegRoot::CurrentUser, "Pico.Torrent\\shell\\open\\command", "", Command(Program("pico.exe")));
       },
       {{"pico.exe", "pico", "\"<dir>pico.exe\" \"%1\""}},
       {}},
      {"Applications with SupportedTypes and a friendly name",
       [&] {
         // Here too the extension is a value name. There is no ProgID in this case; the command
         // hangs on the program's own key.
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe\\SupportedTypes", ".torrent", "");
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe", "FriendlyAppName", "Transmission");
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe\\shell\\open\\command", "", Command(Program("trans.exe")));
       },
       {{"trans.exe", "Transmission", "\"<dir>trans.exe\" \"%1\""}},
       {}},
      {"the classic owner, a command with a folder with blanks",
       [&] {
         // The same program has a different command for each kind, -a "%1" for torrents and plain
         // "%1" for magnet links, so the two must not be mixed up.
         const std::string deluge = Program("with space\\deluge.exe");
         Classes(RegRoot::LocalMachine, ".torrent", "", "Deluge.Torrent");
         Classes(RegRoot::LocalMachine, "Deluge.Torrent\\shell\\open\\command", "", Command(deluge, "-a \"%1\""));
         Classes(RegRoot::LocalMachine, "Magnet\\shell\\open\\command", "", Command(deluge));
       },
       {{"with space\\deluge.exe", "deluge", "\"<dir>with space\\deluge.exe\" -a \"%1\""}},
       {{"with space\\deluge.exe", "deluge", "\"<dir>with space\\deluge.exe\" \"%1\""}}},
      {"one program through every way at once, listed once",
       [&] {
         // The commands disagree on purpose: the user's ProgID has --add, the machine's has only
         // "%1". The single expected entry carries --add and the name from the capabilities, which
         // fixes whose data is kept when duplicates are merged.
         const std::string fetcher = Program("fetcher.exe");
         fetcherCapabilities(RegRoot::CurrentUser, fetcher);
         Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Fetcher.Torrent", "");
         Classes(RegRoot::LocalMachine, ".torrent", "", "Fetcher.Torrent");
         Classes(RegRoot::LocalMachine, "Fetcher.Torrent\\shell\\open\\command", "", Command(fetcher));
         Classes(RegRoot::LocalMachine, "Magnet\\shell\\open\\command", "", Command(fetcher));
       },
       {{"fetcher.exe", "Fetcher Torrent", "\"<dir>fetcher.exe\" --add \"%1\""}},
       {{"fetcher.exe", "Fetcher Torrent", "\"<dir>fetcher.exe\" --magnet \"%1\""}}},
      {"a program that is gone",
       [&] { fetcherCapabilities(RegRoot::LocalMachine, dir_ + "gone.exe"); }, {}, {}},
      {"Quorvane itself, another copy of it and its own ProgID",
       [&] {
         // Three separate reasons for exclusion. The copy lies in another folder than self but has
         // the same file name; Quorvane.Torrent starts pico.exe, which an earlier case lists, so
         // it is dropped for its ProgID; the classic owner starts self.
         Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Copy.Torrent", "");
         Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Quorvane.Torrent", "");
         Classes(RegRoot::CurrentUser, "Copy.Torrent\\shell\\open\\command", "", Command(Program("copy\\quorvane.exe")));
         Classes(RegRoot::CurrentUser, "Quorvane.Torrent\\shell\\open\\command", "", Command(Program("pico.exe")));
         Classes(RegRoot::LocalMachine, ".torrent", "", "Deluge.Torrent");
         Classes(RegRoot::LocalMachine, "Deluge.Torrent\\shell\\open\\command", "", Command(self));
       },
       {},
       {}},
      {"a friendly name that is an indirect string the system cannot resolve",
       [&] {
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe\\SupportedTypes", ".torrent", "");
         // A leading @ with a file and a resource number marks an indirect string. As the file
         // doesn't exist, the name falls back to the base name, trans, and the raw text must not
         // show.
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe", "FriendlyAppName", "@C:\\No\\such.dll,-101");
         Classes(RegRoot::LocalMachine, "Applications\\trans.exe\\shell\\open\\command", "", Command(Program("trans.exe")));
       },
       {{"trans.exe", "trans", "\"<dir>trans.exe\" \"%1\""}},
       {}},
  };
  // Makes self an existing file, so that it is left out for being Quorvane and not merely for
  // being absent. Once is enough, since Clean removes no files.
  Program("Quorvane\\quorvane.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    c.install();
    for (const bool isMagnet : {false, true}) {
      SCOPED_TRACE(isMagnet ? "magnet" : "torrent");
      const std::vector<DownloadClient> found = FindDownloadClients(isMagnet, self);
      const std::vector<Expected>& expected = isMagnet ? c.magnet : c.torrent;
      // Fatal, because the loop below indexes expected with the positions of found.
      ASSERT_EQ(found.size(), expected.size());
      for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].program, dir_ + expected[i].program);
        EXPECT_EQ(found[i].name, expected[i].name);
        std::string command = expected[i].command;
        // Every expected command must contain the marker: without it find returns npos and replace
        // throws. The 5 is the marker's length.
        command.replace(command.find("<dir>"), 5, dir_);
        EXPECT_EQ(found[i].command, command);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, DownloadClientsContract, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

// Byte order would put Delta before alpha, so the expected alpha, beta, Delta shows that letter
// case is ignored in sorting.
TEST(DownloadClients, TheMenuShowsTheCurrentClientFirstAndTheOthersByName) {
  std::vector<DownloadClient> clients{{"C:\\b.exe", "", "beta"}, {"C:\\c.exe", "", "Gamma"},
                                      {"C:\\a.exe", "", "alpha"}, {"C:\\d.exe", "", "Delta"}};
  // Spelled in another letter case than the list's C:\c.exe, which must still be recognised as the
  // current client and moved ahead of alpha.
  OrderForMenu(clients, "c:\\C.EXE");
  std::vector<std::string> names;
  for (const DownloadClient& client : clients) names.push_back(client.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Gamma", "alpha", "beta", "Delta"}));
}

}  // namespace
}  // namespace qv::test
