// CKestraApp: the application object. It prepares the framework and GDI+,
// chooses the interface language for the whole run and runs the main window
// modally; when that ends, the program ends.
#pragma once

#include "framework/app.h"

namespace kestra {

class CKestraApp : public CWinApp {
public:
    CKestraApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    void DetectLegacyOs();
    void SelectUiLanguage();

    ULONG_PTR m_gdiplusToken = 0;
};

// Makes a chosen language the interface language of the calling thread and
// of every string and dialog the program loads from now on.
void ApplyUiLanguage(LANGID language, bool preVista);

}  // namespace kestra
