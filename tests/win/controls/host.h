// The dialog the control tests draw in, and the means to read back what was
// drawn: each picture and colour is flat, so a pixel names its source.
#pragma once

#include <vector>

#include "controls/mycombobox.h"
#include "controls/newsliderctrl.h"
#include "fixtures.h"
#include "framework/framework.h"
#include "host_ids.h"

namespace host {

class Dialog : public CDialogEx {
public:
    Dialog() : CDialogEx(IDD_HOST) {}
    ~Dialog() override;

    CNewSliderCtrl vertical, tall, offset, horizontal, horizontalEnd;
    CMyComboBox combo, arrowCombo;

    void DoDataExchange(CDataExchange* dx) override;
};

// Runs every queued message, paints included.
void Pump();

// What a window shows in its client area, read back in one piece.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    // How many pixels of the rectangle have exactly this colour.
    int Count(const RECT& r, COLORREF colour) const;
    int Count(COLORREF colour) const { return Count(RECT{0, 0, width, height}, colour); }
};
Picture Capture(HWND window);

// A window's rectangle in its parent's client coordinates.
CRect RectInParent(HWND window);

// Saves the window as PNG beside the test program under the given name.
void SaveScreenshot(HWND window, const char* name);

}  // namespace host
