// What every window test of the program shares: the process set up as the
// application object sets it up, and a fresh model per test.
#pragma once

#include <windows.h>

#include <string>

namespace kestra::test {

// Common controls, GDI+ and the interface language (strings and templates).
void PrepareProcess(LANGID language = 1033);

// The model as it is at load, before any window touched it.
void FreshModel();

// Threads of this process right now.
int ThreadCount();

// A string of the program's table in a given language, as UTF-8.
std::string StringIn(UINT id, LANGID language);

}  // namespace kestra::test
