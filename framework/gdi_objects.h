#pragma once
// CFont and CImageList: owners of a GDI font and of a common-controls image list;
// fw::unique_gdi, the owner of any other GDI object (a brush, a bitmap).

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace fw {

struct gdi_object_deleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
template <class Handle>
using unique_gdi = std::unique_ptr<std::remove_pointer_t<Handle>, gdi_object_deleter>;

struct memory_dc_deleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using unique_memory_dc = std::unique_ptr<std::remove_pointer_t<HDC>, memory_dc_deleter>;

} // namespace fw

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    CFont(CFont&& other) noexcept : m_hObject(std::exchange(other.m_hObject, nullptr)) {}
    CFont& operator=(CFont&& other) noexcept;
    ~CFont() { DeleteObject(); }

    HFONT m_hObject = nullptr;

    BOOL CreateFontIndirect(const LOGFONTW* font);
    // point_size in tenths of a point, for the device context given (the screen when null).
    BOOL CreatePointFont(int point_size, const wchar_t* face, HDC dc = nullptr);
    int GetLogFont(LOGFONTW* font) const;
    BOOL DeleteObject();
    BOOL Attach(HFONT font);
    HFONT Detach() { return std::exchange(m_hObject, nullptr); }
    HFONT GetSafeHandle() const { return m_hObject; }
    operator HFONT() const { return m_hObject; }
};

// An image list. Owning (Create, Attach, a drag image) or a view of a list that
// someone else owns (View): only an owning list is destroyed with the object.
class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    CImageList(CImageList&& other) noexcept;
    CImageList& operator=(CImageList&& other) noexcept;
    ~CImageList() { DeleteImageList(); }

    static CImageList View(HIMAGELIST list);

    HIMAGELIST m_hImageList = nullptr;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Create(UINT bitmap_id, int cx, int grow, COLORREF mask);   // from a bitmap of the resource module
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    bool IsOwner() const { return owned_; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    int Add(HBITMAP bitmap, HBITMAP mask) { return ImageList_Add(m_hImageList, bitmap, mask); }
    int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap, mask); }
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    BOOL Replace(int image, HBITMAP bitmap, HBITMAP mask) { return ImageList_Replace(m_hImageList, image, bitmap, mask); }
    int Replace(int image, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, image, icon); }
    BOOL Remove(int image) { return ImageList_Remove(m_hImageList, image); }
    COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL Draw(HDC dc, int image, POINT at, UINT style) const
    {
        return ImageList_Draw(m_hImageList, image, dc, at.x, at.y, style);
    }
    HICON ExtractIcon(int image) const { return ImageList_GetIcon(m_hImageList, image, ILD_NORMAL); }
    BOOL GetImageInfo(int image, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, image, info); }

    // Dragging: the list that BeginDrag is called on is the drag image.
    BOOL BeginDrag(int image, POINT hotspot) { return ImageList_BeginDrag(m_hImageList, image, hotspot.x, hotspot.y); }
    static BOOL DragEnter(HWND lock, POINT at) { return ImageList_DragEnter(lock, at.x, at.y); }
    static BOOL DragMove(POINT at) { return ImageList_DragMove(at.x, at.y); }
    static BOOL DragLeave(HWND lock) { return ImageList_DragLeave(lock); }
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    static void EndDrag() { ImageList_EndDrag(); }

private:
    bool owned_ = false;
};
