#include "link/win/network.h"

#include <windows.h>

namespace kestra::win {

namespace {

// sensapi has no import library for i686 in mingw-w64, and the check is
// optional: the function is looked up at run time.
using IsNetworkAliveFn = BOOL(WINAPI*)(LPDWORD);

IsNetworkAliveFn LookUp() {
    HMODULE sensapi = LoadLibraryW(L"sensapi.dll");
    if (!sensapi) return nullptr;
    return reinterpret_cast<IsNetworkAliveFn>(reinterpret_cast<void*>(GetProcAddress(sensapi, "IsNetworkAlive")));
}

}  // namespace

bool IsNetworkAlive() {
    static const IsNetworkAliveFn isAlive = LookUp();
    if (!isAlive) return true;
    DWORD flags = 0;
    return isAlive(&flags) != FALSE;
}

}  // namespace kestra::win
