#pragma once

#include <filesystem>

// Where the program keeps its files, after the desktop's conventions (XDG). Each call reads
// the environment anew; nothing is cached, so the program and its library each find the
// same places without sharing anything. A relative XDG variable is ignored, as the XDG
// rules ask. Any thread; no call creates anything.
namespace base {

// HOME; when it is unset or empty, the account's home folder from the user database, and
// "." when there is none.
std::filesystem::path homeDirectory();

// The takes: the user's videos folder (xdg-user-dirs' VIDEOS, normally "~/Videos"), then
// "Brevanta"; without HOME, "<home>/Videos/Brevanta".
std::filesystem::path recordingsFolder();

// The settings, credentials and clean-desktop files: $XDG_CONFIG_HOME/brevanta, else
// "<home>/.config/brevanta".
std::filesystem::path configFolder();

// The files in configFolder().
std::filesystem::path preferencesFile();   // "prefs.json"
std::filesystem::path aiKeyFile();         // "anthropic.key"
std::filesystem::path driveTokenFile();    // "drive_token.json"
std::filesystem::path driveConfigFile();   // "drive_config.json"

// "control.sock" in $XDG_RUNTIME_DIR/brevanta, else in configFolder().
std::filesystem::path controlSocketFile();

}  // namespace base
