// Message boxes, all through the prompt seam (prompts.h).
#pragma once
#include "framework/prompts.h"

// The framework's plain box: the application title as caption, owned by the
// main window when called on its thread (no owner on worker threads).
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// With an explicit caption, owner and interface language (MessageBoxExW).
int AfxMessageBoxEx(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, LANGID language);
