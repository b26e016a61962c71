#pragma once
// Text across the system's boundary: the program's UTF-8 as the UTF-16 the
// system takes, and a failed call in the system's own words.

#include <string>

#include "core/fatal_error.h"

// `utf8` as UTF-16; throws FatalError when it is not UTF-8.
std::wstring utf16(const std::string& utf8);

// "CALL failed: " and what FormatMessage says of GetLastError's code, with
// the code itself.
FatalError win32_call_failed(const std::string& call);

// The system's text for error `code`, in UTF-8, without the line break it
// ends with.
std::string system_message(unsigned long code);
