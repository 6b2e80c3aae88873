#include "ui/SettingsModel.h"

#include "ui/DefaultAppsOffer.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"
#include "ui/RememberChoice.h"

namespace qv {
namespace {

OpenChoice ChoiceOf(const std::string& remembered, const std::string& selfPath) {
  // What the launcher would not hand anything to is no remembered program.
  if (remembered.empty() || IsSelfOrUninstaller(remembered, selfPath)) return OpenChoice::Ask;
  return SameTextAscii(remembered, PlayerPath(selfPath)) ? OpenChoice::Play : OpenChoice::Download;
}

bool SameProgram(const std::optional<std::string>& a, const std::string& b) { return a && SameTextAscii(*a, b); }

}  // namespace

KindSettings ReadKindSettings(bool isMagnet, const std::string& selfPath,
                              const std::function<void(std::exception_ptr)>& report) {
  KindSettings kind;
  kind.isMagnet = isMagnet;
  try {
    kind.open = ChoiceOf(ReadDefaultExe(isMagnet), selfPath);
  } catch (const ERegistryException&) {
    report(std::current_exception());
  }
  try {
    const std::string client = GetDefaultAssociation(isMagnet);
    kind.client = IsSelfOrUninstaller(client, selfPath) ? std::string() : client;
  } catch (const ERegistryException&) {
    report(std::current_exception());
  }
  kind.clients = FindDownloadClients(isMagnet, selfPath);
  OrderForMenu(kind.clients, kind.client.value_or(""));
  try {
    kind.owner = GetEffectiveOwner(isMagnet);
  } catch (const ERegistryException&) {
    // Records that cannot be read name no owner; the take-over writes proper ones.
  }
  kind.ownedBySelf = IsOwnedBy(kind.owner, selfPath);
  return kind;
}

bool IsUsableClient(const std::string& program, const std::string& selfPath) {
  return FileExists(program) && !IsSelfOrUninstaller(program, selfPath);
}

namespace {

bool ClientChanges(const KindSettings& read, const KindChoices& choices) {
  return choices.client && !SameProgram(read.client, *choices.client);
}

bool OpenChanges(const KindSettings& read, const KindChoices& choices) {
  if (choices.open && choices.open != read.open) return true;
  // Remembered, the client goes with it: a new client takes the kind over from the old one.
  return ClientChanges(read, choices) && choices.open.value_or(read.open.value_or(OpenChoice::Ask)) == OpenChoice::Download;
}

}  // namespace

bool ChangesSomething(const KindSettings& read, const KindChoices& choices) {
  return ClientChanges(read, choices) || OpenChanges(read, choices);
}

void ApplyKindChoices(const KindSettings& read, const KindChoices& choices, const std::string& selfPath) {
  const std::string client = choices.client ? *choices.client : read.client.value_or("");
  // Never this program: it would hand every open of the kind back to itself.
  if (ClientChanges(read, choices) && !IsSelfOrUninstaller(client, selfPath)) StoreDownloadClient(read.isMagnet, client);
  if (!OpenChanges(read, choices)) return;
  switch (choices.open.value_or(read.open.value_or(OpenChoice::Ask))) {
    case OpenChoice::Ask:
      SaveDefaultExe("", read.isMagnet);
      break;
    case OpenChoice::Play:
      RememberPlayer(read.isMagnet, selfPath);
      break;
    case OpenChoice::Download:
      if (IsUsableClient(client, selfPath)) RememberClient(read.isMagnet, client, selfPath);
      break;
  }
}

void TakeOverKind(bool isMagnet, const std::string& selfPath) {
  const AssocScope scope = InstalledScope(selfPath);
  const TakeOverOptions options{scope, selfPath};
  if (isMagnet)
    SetMagnetAssociation(selfPath, options);
  else
    SetTorrentAssociation(selfPath, options);
  RegisterDefaultApps(selfPath, scope);
  if (const std::optional<AssociationOwner> other = OtherOwner(isMagnet, selfPath))
    OfferDefaultAppsPage(isMagnet ? std::nullopt : other, isMagnet ? other : std::nullopt);
}

}  // namespace qv
