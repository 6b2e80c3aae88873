// Where catalogues lie and which language the user has, on POSIX systems (native builds).
#include <unistd.h>

#include <cstdlib>

#include "platform/Translate.h"

namespace qv {
namespace {

// An unset variable gives empty text, which ChooseLanguage passes over. The view points into the
// environment block, so it is good only until that variable changes.
std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return ".";
  // readlink writes no terminating null; the count it returns sets the length.
  path.resize(static_cast<size_t>(length));
  // No slash is kept: "/opt/qv/app" gives "/opt/qv" and "/app" gives empty text, so
  // DefaultCatalogueRoot supplies the slash in both cases.
  return path.substr(0, path.rfind('/'));
}

}  // namespace

std::string UserLanguage() {
  return ChooseLanguage({Environment("LANGUAGE"), Environment("LC_ALL"), Environment("LC_MESSAGES"), Environment("LANG")},
                        "");
}

std::string DefaultCatalogueRoot() { return ExecutableFolder() + "/locale"; }

std::string CatalogueFile(std::string_view root, std::string_view language, std::string_view domain) {
  return std::string(root) + "/" + std::string(language) + "/LC_MESSAGES/" + std::string(domain) + ".mo";
}

}  // namespace qv
