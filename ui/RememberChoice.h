// What "Remember my choice" leaves in the registry for a kind, and what picking a download
// client stores: the one place the chooser and the settings window both write it from.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// The player that Play starts: vlc.exe in this program's folder.
std::string PlayerPath(std::string_view selfPath);

// Later opens of the kind go straight to the player. Never this program itself (run as
// vlc.exe), which every later open would start again and again.
void RememberPlayer(bool isMagnet, std::string_view selfPath);

// Later opens of the kind go to the client: the kind's records are handed to it where this
// program's take-over keeps its own (for an installation for all users run by a user who may
// not write there, in the user's records), and while the user's choice in Windows still
// names this program, the client is remembered as well, since those records are not followed
// then.
void RememberClient(bool isMagnet, const std::string& client, const std::string& selfPath);

// The download client of the kind, picked by the user; stored whether or not anything is
// remembered. The caller has refused this program and its uninstaller.
void StoreDownloadClient(bool isMagnet, const std::string& client);

}  // namespace qv
