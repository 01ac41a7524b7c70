// Kestra.exe: the application object and the entry point.
#include <windows.h>

#include "app/kestra.h"

kestra::CKestraApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
