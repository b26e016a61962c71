#pragma once
// How the entry point puts text before the user: --help, --version, a usage
// error, the reason the program stopped. view/posix_process.cpp writes it to
// the standard streams; view/win32/win32_text.cpp too where the program has
// them, and in a message box where it has none (started from its icon).

#include <string>

enum class UserStream { out, error };

void tell_user(UserStream stream, const std::string& text);
