// What every window test of the program shares: the process set up as the
// application object sets it up, and a fresh model per test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/kestradlg.h"
#include "link/hid_fake.h"

namespace kestra::test {

// Common controls, GDI+ and the interface language (strings and templates).
void PrepareProcess(LANGID language = 1033);

// The model as it is at load, before any window touched it.
void FreshModel();

// Threads of this process right now.
int ThreadCount();

// A string of the program's table in a given language, as UTF-8.
std::string StringIn(UINT id, LANGID language);

// The text of a dialog's control, as UTF-8.
std::string ItemText(HWND dialog, int id);

// When the control's text, on one line in its own font, is wider than the
// control: its id, text and both widths; else "".
std::string CutText(HWND dialog, int id);

// A main window that talks to the processor at this loopback port, with the
// fake USB devices and without the single-instance rule (many windows, one
// process).
KestraDlgOptions OptionsFor(uint16_t port, FakeHidTransport& hid);

// Changes the model as the window's handlers do: under the link's model lock.
void EditModel(CKestraDlg& window, const std::function<void(Model&)>& change);

// A port where nothing listens: the link keeps trying and never comes up.
uint16_t DeadPort();

}  // namespace kestra::test
