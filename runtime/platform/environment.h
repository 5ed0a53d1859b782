// environment.h — the program's environment (variables as name=value
// entries) and the user's special folders.
//
// The program's environment is a table of the runtime's own, copied from the
// process environment at start-up (before any other thread runs; on first
// use where nothing took it). ENVIRON changes the table only: the process
// environment stays as it was, since libraries read it on other threads.
// Lookups the runtime makes for the program (PATH, HOME, SHELL, the XDG
// settings) and the programs it starts see the table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace basic_runtime {

// Copies the process environment into the table, replacing what it held.
void take_process_environment();

// The variable's value; false when it is not set.
bool environment_value(const std::string& name, std::string& value);
// Sets the variable (in place when it is set, else at the end); an empty
// value removes it. False for a name that is empty or holds "=", and for a
// zero byte in name or value.
bool set_environment_value(const std::string& name, const std::string& value);
// The entry of the environment at a 0-based index ("name=value"); false
// past the last one.
bool environment_entry(size_t index, std::string& entry);
// Every entry, for the environment of a program the runtime starts.
std::vector<std::string> environment_block();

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
