// environment_posix.cpp — the program's environment: a table of its own,
// copied from the process environment once. ENVIRON changes the table and
// never the process environment, which Xlib, Mesa and the dialog read on
// other threads (setenv against getenv is a data race in the C library).
#include <unistd.h>

#include <mutex>
#include <string_view>
#include <vector>

#include "runtime/platform/environment.h"

namespace basic_runtime {

namespace {

// Entries "name=value" in the order of the process environment; a variable
// set anew goes to the end, as the C library's setenv puts it. Guarded by
// table_lock: the program thread changes it, and any thread may start a
// program with it.
std::mutex table_lock;
std::vector<std::string> table;
bool table_taken = false;

void take_locked() {
    table.clear();
    if (environ)
        for (char** entry = environ; *entry; ++entry) table.emplace_back(*entry);
    table_taken = true;
}

// The table, taken from the process environment on first use.
std::vector<std::string>& entries_locked() {
    if (!table_taken) take_locked();
    return table;
}

// Where the variable's entry is, or the table's end.
std::vector<std::string>::iterator find_locked(std::string_view name) {
    std::vector<std::string>& entries = entries_locked();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->size() > name.size() && it->compare(0, name.size(), name) == 0 &&
            (*it)[name.size()] == '=')
            return it;
    return entries.end();
}

}  // namespace

void take_process_environment() {
    const std::lock_guard hold(table_lock);
    take_locked();
}

bool environment_value(const std::string& name, std::string& value) {
    const std::lock_guard hold(table_lock);
    const auto it = find_locked(name);
    if (it == table.end()) return false;
    value = it->substr(name.size() + 1);
    return true;
}

bool set_environment_value(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos ||
        name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
        return false;
    const std::lock_guard hold(table_lock);
    const auto it = find_locked(name);
    if (value.empty()) {
        if (it != table.end()) table.erase(it);
    } else if (it != table.end()) {
        *it = name + "=" + value;
    } else {
        table.push_back(name + "=" + value);
    }
    return true;
}

bool environment_entry(size_t index, std::string& entry) {
    const std::lock_guard hold(table_lock);
    const std::vector<std::string>& entries = entries_locked();
    if (index >= entries.size()) return false;
    entry = entries[index];
    return true;
}

std::vector<std::string> environment_block() {
    const std::lock_guard hold(table_lock);
    return entries_locked();
}

}  // namespace basic_runtime
