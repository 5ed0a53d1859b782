// special_folders.cpp — the user's special folders on Linux: the XDG user
// directories as xdg-user-dirs records them, and the XDG base directories
// for application data. The settings file is read here, never run by a shell.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "runtime/platform/environment.h"
#include "runtime/platform/file_system.h"

namespace basic_runtime {

namespace {

// $HOME, else the account's home directory; "" when neither is known.
std::string home_directory() {
    std::string home;
    if (environment_value("HOME", home) && !home.empty()) return home;
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
        return account->pw_dir;
    return {};
}

// An XDG base directory: the variable when it holds an absolute path (the
// XDG rule: relative ones are ignored), else home + the default.
std::string base_directory(const char* variable, const std::string& under_home) {
    std::string value;
    if (environment_value(variable, value) && !value.empty() && value[0] == '/') return value;
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/" + under_home;
}

// The path a user-dirs.dirs line gives for `key`, as xdg-user-dirs writes
// them: KEY="$HOME/sub/dir" or KEY="/absolute/dir", with \ quoting the next
// character. "" when the file has no such line.
std::string user_dirs_entry(const std::string& key, const std::string& home) {
    const std::string config = base_directory("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return {};
    std::ifstream settings(config + "/user-dirs.dirs");
    std::string line, found;
    while (std::getline(settings, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        if (line.compare(i, key.size(), key) != 0) continue;
        i += key.size();
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        if (i >= line.size() || line[i] != '"') continue;
        std::string value;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only $HOME-relative and absolute paths are valid
        }
        found = value;  // a later line overrides an earlier one
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

// A user directory: from user-dirs.dirs, else home + the default name.
std::string user_directory(const char* key, const char* default_name) {
    const std::string home = home_directory();
    std::string path = user_dirs_entry(key, home);
    if (path.empty() && !home.empty()) path = home + "/" + default_name;
    return path;
}

std::string existing_directory(const std::string& path) {
    return !path.empty() && kind_of_path(path) == path_kind::directory ? path : std::string();
}

}  // namespace

std::string special_folder_path(special_folder_kind kind) {
    switch (kind) {
        case special_folder_kind::documents:
            return existing_directory(user_directory("XDG_DOCUMENTS_DIR", "Documents"));
        case special_folder_kind::music:
            return existing_directory(user_directory("XDG_MUSIC_DIR", "Music"));
        case special_folder_kind::pictures:
            return existing_directory(user_directory("XDG_PICTURES_DIR", "Pictures"));
        case special_folder_kind::videos:
            return existing_directory(user_directory("XDG_VIDEOS_DIR", "Videos"));
        case special_folder_kind::desktop: {
            // Without a desktop folder the home directory is the desktop, as
            // XDG has it for a missing XDG_DESKTOP_DIR.
            const std::string path =
                existing_directory(user_directory("XDG_DESKTOP_DIR", "Desktop"));
            return path.empty() ? existing_directory(home_directory()) : path;
        }
        case special_folder_kind::downloads: {
            const std::string path = user_directory("XDG_DOWNLOAD_DIR", "Downloads");
            if (!path.empty()) make_directory(path);
            return existing_directory(path);
        }
        case special_folder_kind::application_data:
            return base_directory("XDG_CONFIG_HOME", ".config");
        case special_folder_kind::local_application_data:
            return base_directory("XDG_DATA_HOME", ".local/share");
    }
    return {};
}

}  // namespace basic_runtime
