// A numeric locale whose decimal point is a comma, for tests that numbers the program writes
// or reads keep their '.' whatever the process's locale says.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

// Sets LC_NUMERIC to an installed comma locale, else to one compiled into a scratch folder
// when the system has the locale sources; false when neither can be had.
inline bool SetCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    const std::string folder = ::testing::TempDir() + "tarvek_locales";
    if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return false;
    // localedef may warn and still write the locale.
    (void)std::system(("localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1").c_str());
    setenv("LOCPATH", folder.c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set;
}

// Sets the comma locale for its lifetime, back to "C" after; `active` tells whether it
// could be had.
class CommaLocaleScope {
  public:
    CommaLocaleScope() : active(SetCommaLocale()) {}
    ~CommaLocaleScope() { std::setlocale(LC_NUMERIC, "C"); }
    CommaLocaleScope(const CommaLocaleScope&) = delete;
    CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;

    const bool active;
};
