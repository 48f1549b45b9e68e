#pragma once

#include <string>
#include <vector>

// The well-known folders of the user and the process, and the long-path switch, on POSIX. The
// Windows names USERPROFILE and LOCALAPPDATA win when they are set, so that a Windows layout can
// be imitated; otherwise the XDG conventions apply. Every folder is UTF-8 text with "/"
// separators as the system gives it, or empty when it cannot be determined. An environment
// variable that is set but empty counts as unset.
namespace fyrne::platform {

// The process's current directory.
std::string currentDirectory();

// The system's temporary folder ($TMPDIR, else /tmp); empty unless it exists as a directory.
std::string tempDirectory();

// $USERPROFILE, else $HOME.
std::string userProfileDirectory();

// $LOCALAPPDATA, else $XDG_DATA_HOME, else $HOME/.local/share.
std::string localAppDataDirectory();

// $XDG_CACHE_HOME, else $HOME/.cache: where the user's files that can be made again live.
std::string userCacheDirectory();

// $XDG_CONFIG_HOME, else $HOME/.config: where the user's settings of desktop programs live.
std::string userConfigDirectory();

// The system's shared data folders: each of $XDG_DATA_DIRS (":"-separated, empty parts
// skipped), else /usr/local/share and /usr/share.
std::vector<std::string> systemDataDirectories();

// $USERPROFILE/Documents, else $XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::string documentsDirectory();

// Whether paths beyond the classic 260-character limit may be used: always true here, unless a
// test switched it off.
bool longPathsEnabled() noexcept;

// Test hook: makes longPathsEnabled answer `enabled` from now on.
void setLongPathsEnabledForTesting(bool enabled) noexcept;

}  // namespace fyrne::platform
