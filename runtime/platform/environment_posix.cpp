// environment_posix.cpp — the process environment through the C library.
#include <unistd.h>

#include <cstdlib>

#include "runtime/platform/environment.h"

namespace basic_runtime {

bool environment_value(const std::string& name, std::string& value) {
    const char* found = std::getenv(name.c_str());
    if (!found) return false;
    value = found;
    return true;
}

bool set_environment_value(const std::string& name, const std::string& value) {
    if (value.empty()) return unsetenv(name.c_str()) == 0;
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

size_t environment_entries() {
    size_t count = 0;
    if (environ)
        while (environ[count]) ++count;
    return count;
}

bool environment_entry(size_t index, std::string& entry) {
    if (index >= environment_entries()) return false;
    entry = environ[index];
    return true;
}

}  // namespace basic_runtime
