/*
 * Manages the lifetime of a GDI font and of a common-controls image list. Creation and move
 * assignment release the held handle through the delete methods, which clear the member as they
 * go, so a repeated delete does nothing. An image list also carries an ownership flag that travels
 * with its handle and decides whether deletion destroys the list.
 */
#include "framework/gdi_objects.h"

#include "framework/module_state.h"

CFont& CFont::operator=(CFont&& other) noexcept
{
    // Without this test, self-assignment would delete the font and leave the object empty.
    if (this != &other) {
        DeleteObject();
        m_hObject = std::exchange(other.m_hObject, nullptr);
    }
    return *this;
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font)
{
    // The old font goes first, so a null or rejected description leaves the object empty.
    DeleteObject();
    m_hObject = font ? ::CreateFontIndirectW(font) : nullptr;
    return m_hObject != nullptr;
}

BOOL CFont::CreatePointFont(int point_size, const wchar_t* face, HDC dc)
{
    const HDC screen = dc ? dc : GetDC(nullptr);
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    // Tenths of a point to pixels: 90 at 96 dpi gives 90 * 96 / 720 = 12. The minus sign asks for
    // character height, not cell height.
    font.lfHeight = -MulDiv(point_size, GetDeviceCaps(screen, LOGPIXELSY), 720);
    if (face) lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    if (!dc) ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONTW* font) const
{
    return ::GetObjectW(m_hObject, sizeof(LOGFONTW), font);
}

BOOL CFont::DeleteObject()
{
    if (!m_hObject) return FALSE;
    return ::DeleteObject(std::exchange(m_hObject, nullptr));
}

BOOL CFont::Attach(HFONT font)
{
    // Refuses to replace a held font, unlike CImageList::Attach, which deletes its old list.
    if (m_hObject || !font) return FALSE;
    m_hObject = font;
    return TRUE;
}

CImageList::CImageList(CImageList&& other) noexcept
    : m_hImageList(std::exchange(other.m_hImageList, nullptr)), owned_(std::exchange(other.owned_, false))
{
}

CImageList& CImageList::operator=(CImageList&& other) noexcept
{
    if (this != &other) {
        DeleteImageList();
        m_hImageList = std::exchange(other.m_hImageList, nullptr);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

CImageList CImageList::View(HIMAGELIST list)
{
    // owned_ stays false, so destroying the view leaves the list alone.
    CImageList view;
    view.m_hImageList = list;
    return view;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmap_id, int cx, int grow, COLORREF mask)
{
    const wchar_t* name = MAKEINTRESOURCEW(bitmap_id);
    return Attach(ImageList_LoadImageW(AfxFindResourceHandle(name, MAKEINTRESOURCEW(2)), name, cx, grow, mask,
                                       IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    // A failed creation arrives here as null and keeps the current list.
    if (!list) return FALSE;
    DeleteImageList();
    m_hImageList = list;
    owned_ = true;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    owned_ = false;
    return std::exchange(m_hImageList, nullptr);
}

BOOL CImageList::DeleteImageList()
{
    const HIMAGELIST list = std::exchange(m_hImageList, nullptr);
    const bool owned = std::exchange(owned_, false);
    return list && owned ? ImageList_Destroy(list) : FALSE;
}
