// CMyComboBox: the skinned drop-down list. It paints its closed face itself
// (border, fill, the selected entry's text and a drop button from two PNG
// images or the system's arrow) and, with the owner-draw style, its list
// entries, the hovered one as a rounded highlight. Selection, keyboard and
// the CBN_ notifications stay the native combo's.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls.h"
#include "view/combo_face.h"

namespace Gdiplus { class Image; }

struct ComboItem {
    HICON icon = nullptr;
    CString text;
    COLORREF textColour = 0;
};

class CMyComboBox : public CComboBox {
public:
    CMyComboBox();
    ~CMyComboBox() override;

    void AddItem(const CString& text, UINT iconId, COLORREF textColour);
    void InsertItem(int index, LPCWSTR text, UINT iconId, COLORREF textColour);
    void RemoveItem(int index);
    // The first two colours are accepted for the callers' sake and unused.
    void SetColors(COLORREF, COLORREF, COLORREF hoverFill, COLORREF fill, COLORREF border);
    void SetItemFont(int height, const CString& faceName, int = 0, COLORREF = 0);
    void SetButtonImages(UINT pressedPngId, UINT normalPngId);
    void InvalidateFace();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const ComboItem& Item(int index) const { return *m_items.at(static_cast<size_t>(index)); }
    bool HasButtonImages() const { return m_buttonImage != nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void KeepItem(int at, LPCWSTR text, UINT iconId, COLORREF textColour);
    void DrawFace(CDC* dc);
    void DrawListItem(UINT state, const CRect& rect, CDC* dc, int id);
    static void DrawItemText(CDC* dc, const CString& text, COLORREF colour, CRect rect);
    // A GDI+ image with the stream it was read from, which it may need for as
    // long as it lives.
    struct PngImage {
        PngImage() = default;
        PngImage(const PngImage&) = delete;
        PngImage& operator=(const PngImage&) = delete;
        ~PngImage();
        IStream* stream = nullptr;
        std::unique_ptr<Gdiplus::Image> image;
    };
    static std::unique_ptr<PngImage> LoadPngResource(UINT id, LPCWSTR type);
    void TrackHover(HWND list);

    CPen m_borderPen;
    BOOL m_pressed = FALSE;
    CFont m_font;
    int m_hoverItem = kestra::COMBO_NO_HOVER;
    int m_prevHoverItem = kestra::COMBO_NO_HOVER;
    COLORREF m_hoverFillColour = RGB(0, 0, 255);
    COLORREF m_fillColour = RGB(26, 26, 26);
    COLORREF m_borderColour = RGB(26, 26, 26);
    std::vector<std::unique_ptr<ComboItem>> m_items;
    std::unique_ptr<PngImage> m_buttonPressedImage;
    std::unique_ptr<PngImage> m_buttonImage;
};
