#pragma once

#include <windows.h>

#include <string>

// Saves a shortcut at link naming target, through the system's shell-link
// component; false when the shell refuses.
bool MakeShortcut(const std::string& link, const std::string& target);
