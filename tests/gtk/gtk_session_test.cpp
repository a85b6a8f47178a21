// How the window's process is started on a machine without a session bus:
// the toolkit's settings are kept in memory, so that a file dialog does not
// fill standard error with the settings store's complaints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gtk/gtk_session.h"

namespace {

namespace fs = std::filesystem;

// Sets (or with null removes) a variable for one test and puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (before_) ::setenv(name_, before_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST(GtkSession, WithoutASessionBusTheSettingsAreKeptInMemory) {
    // A runtime folder without the bus's socket.
    const fs::path runtime = fs::path(GW_TEST_TEMP_DIR) / ("gtk_session_" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    const struct {
        const char* what;
        const char* chosen;   // GSETTINGS_BACKEND before (null: unset)
        const char* address;  // DBUS_SESSION_BUS_ADDRESS (null: unset)
        const char* after;
    } cases[] = {
        {"no bus", nullptr, nullptr, "memory"},
        {"no bus, an empty choice", "", nullptr, "memory"},
        {"no bus, a backend chosen", "keyfile", nullptr, "keyfile"},
        {"a bus", nullptr, "unix:path=/run/user/1/bus", "(unset)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable backend("GSETTINGS_BACKEND", c.chosen);
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedVariable folder("XDG_RUNTIME_DIR", runtime.c_str());
        platform::gtk::KeepSettingsInMemoryWithoutSessionBus();
        EXPECT_EQ(Variable("GSETTINGS_BACKEND"), c.after);
    }
    fs::remove_all(runtime);
}

}  // namespace
