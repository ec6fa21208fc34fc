/*
 * Each object saves one piece of process-wide state, changes it and puts it back at the end of its
 * life, so nested objects must end in reverse order.
 */
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>
#include <system_error>

namespace support {
namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::string& name,
                                     const std::optional<std::string>& value)
    : name_(name) {
    // Copied before put runs, since setenv may invalidate getenv's pointer; an unset variable
    // leaves previous_ empty.
    if (const char* previous = std::getenv(name.c_str())) previous_ = previous;
    put(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    put(name_, previous_);
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    // With an error_code, a vanished folder cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace support
