// environment.h — the process environment (variables as name=value entries)
// and the user's special folders.
#pragma once

#include <cstddef>
#include <string>

namespace basic_runtime {

// The variable's value; false when it is not set.
bool environment_value(const std::string& name, std::string& value);
// Sets the variable; an empty value removes it. False when the system
// refuses the name (empty, or holding "=").
bool set_environment_value(const std::string& name, const std::string& value);
// Entries in the environment now, and the entry at a 0-based index
// ("name=value"); false past the last one.
size_t environment_entries();
bool environment_entry(size_t index, std::string& entry);

enum class special_folder_kind {
    documents,
    music,
    pictures,
    videos,
    downloads,
    desktop,
    application_data,
    local_application_data,
};

// The folder's path without a trailing "/", or "" when there is none.
// Documents, music, pictures, videos, downloads and the desktop are the XDG
// user directories ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents and
// so on); they count only when the directory exists, except downloads,
// which is made when missing, and the desktop, which is the home directory
// when missing. Application data is $XDG_CONFIG_HOME
// (~/.config), local application data $XDG_DATA_HOME (~/.local/share).
std::string special_folder_path(special_folder_kind kind);

}  // namespace basic_runtime
