// The framework's exceptions. A CException that escapes a message handler is
// caught at the window procedure (never unwound through Windows' frames) and
// reported to the user with ReportError.
#pragma once
#include "framework/cstring.h"

#include <windows.h>

class CException {
public:
    virtual ~CException() = default;
    virtual CString GetErrorMessage() const = 0;
    // Shows the message through the prompt seam; returns the box's answer.
    virtual int ReportError(UINT type = MB_OK | MB_ICONEXCLAMATION) const;
};
