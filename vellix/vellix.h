#pragma once
// The interface of Vellix.dll, shared by the library and the program that
// loads it: window classes, window styles, messages, notifications and the
// records that travel with the messages.
//
// The program never calls into the library. It creates "VellixW" (UTF-16) or
// "Vellix" (ANSI code page) windows and drives them with synchronous messages;
// a record passed by address lives on the sender's stack for the call and the
// control copies what it keeps. The character type follows the window class:
// every text pointer and count of a record is in the class's characters.
//
// The records keep one field order in both pointer sizes. The 32-bit layout has
// 4-byte pointers and handles; the 64-bit layout below widens them to 8 bytes
// and aligns what follows. Both are checked at the end of this file.

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>

// Window classes.
inline constexpr char vx_class_name[] = "Vellix";
inline constexpr wchar_t vx_class_name_w[] = L"VellixW";

// Messages (wParam, lParam -> result).
inline constexpr UINT VXM_APPENDPARAGRAPH = 0x0400;     // 0, vx_paragraph* -> 1
inline constexpr UINT VXM_SETBACKGROUNDIMAGE = 0x0401;  // 0, vx_background* -> 0
inline constexpr UINT VXM_SETOUTLINE = 0x0402;          // 0, vx_effect* -> 0
inline constexpr UINT VXM_SETSHADOW = 0x0403;           // 0, vx_effect* -> 0
inline constexpr UINT VXM_SETPARAGRAPHSPACING = 0x0404; // 0, vx_paragraph_spacing* -> 0
inline constexpr UINT VXM_GETWORDATPOINT = 0x0405;      // POINT*, vx_word_request* -> characters written
inline constexpr UINT VXM_GETWORDLENGTH = 0x0406;       // POINT*, vx_word_request* or null -> word length
inline constexpr UINT VXM_GETPARAGRAPHCOUNT = 0x0407;   // -, - -> paragraph count
inline constexpr UINT VXM_REMOVEPARAGRAPHS = 0x0408;    // first removed, first kept -> 0
inline constexpr UINT VXM_SETMARKER = 0x0409;           // marker id, - -> 0
inline constexpr UINT VXM_SCROLLTOMARKER = 0x040A;      // marker id, - -> 0
inline constexpr UINT VXM_APPENDPARAGRAPHS = 0x040B;    // count, vx_marked_paragraph* -> paragraphs appended

// Window styles of the control besides WS_TABSTOP, ES_CENTER, ES_RIGHT,
// ES_NOHIDESEL and ES_READONLY. The alignment field is style & 3.
inline constexpr DWORD VXS_JUSTIFY = 0x0003;
inline constexpr DWORD VXS_VCENTER = 0x4000;
inline constexpr DWORD VXS_BOTTOM = 0x8000;

// To the parent, always sent with SendMessageA: WM_CTLCOLOREDIT at every paint,
// WM_COMMAND with EN_SETFOCUS and EN_KILLFOCUS, and WM_NOTIFY with NM_CLICK and
// NM_DBLCLK carrying a vx_click.
static_assert(static_cast<int>(NM_CLICK) == -2 && static_cast<int>(NM_DBLCLK) == -3);

// One styled run of a paragraph, offsets counted from the paragraph's first
// character. 28 bytes in both layouts:
//   0 begin, 4 end, 8 category, 12 font_style, 16 text_colour,
//   20 has_background (3 bytes padding), 24 background_colour.
struct text_style_run {
    std::uint32_t begin;
    std::uint32_t end; // exclusive; a run with begin == end is ignored
    std::int32_t category; // only compared for equality by the control
    std::uint32_t font_style; // 1 bold, 2 italic, 4 underline; 8 ignored
    COLORREF text_colour;
    std::uint8_t has_background;
    COLORREF background_colour;
};

// lParam of VXM_APPENDPARAGRAPH.
//   32-bit (16 bytes): 0 text, 4 length, 8 runs, 12 run_count.
//   64-bit (32 bytes): 0 text, 8 length, 16 runs, 24 run_count.
template <typename CharT>
struct basic_vx_paragraph {
    const CharT* text; // need not be terminated
    std::int32_t length;
    const text_style_run* runs; // may be null when run_count is 0
    std::int32_t run_count;
};
using vx_paragraph = basic_vx_paragraph<wchar_t>;
using vx_paragraph_a = basic_vx_paragraph<char>;

// One element of VXM_APPENDPARAGRAPHS' array: a paragraph appended as by
// VXM_APPENDPARAGRAPH, preceded, when marked is non-zero, by VXM_SETMARKER with
// marker_id. The whole array leaves the control as those messages one after the
// other would, but sets the scroll range and asks for a repaint once. A null
// array or a count under 1 appends nothing.
//   32-bit (24 bytes): 0 paragraph, 16 marked (3 bytes padding), 20 marker_id.
//   64-bit (40 bytes): 0 paragraph, 32 marked (3 bytes padding), 36 marker_id.
template <typename CharT>
struct basic_vx_marked_paragraph {
    basic_vx_paragraph<CharT> paragraph;
    std::uint8_t marked;
    std::int32_t marker_id;
};
using vx_marked_paragraph = basic_vx_marked_paragraph<wchar_t>;
using vx_marked_paragraph_a = basic_vx_marked_paragraph<char>;

// lParam of VXM_SETBACKGROUNDIMAGE. The bitmap stays the sender's.
//   32-bit (8 bytes): 0 bitmap, 4 placement.
//   64-bit (16 bytes): 0 bitmap, 8 placement.
struct vx_background {
    HBITMAP bitmap;
    std::int32_t placement; // 0 top left, 1 top right, 2 bottom left, 3 bottom right,
                            // 4 centred, 5 tiled, 6 fitted keeping aspect, 7 stretched
};

// lParam of VXM_SETOUTLINE and VXM_SETSHADOW, copied whole by the control.
// 8 bytes in both layouts: 0 enabled (3 bytes padding), 4 colour.
struct vx_effect {
    std::uint8_t enabled;
    COLORREF colour;
};

// lParam of VXM_SETPARAGRAPHSPACING, copied whole by the control. Codes:
// 0 none, 1 half a line, 2 one line, 3 one and a half lines, 4 two lines.
// 12 bytes in both layouts: 0 before, 4 after, 8 same_category_no_space.
struct vx_paragraph_spacing {
    std::int32_t before;
    std::int32_t after;
    std::uint8_t same_category_no_space;
};

// lParam of VXM_GETWORDATPOINT and VXM_GETWORDLENGTH (wParam: a POINT in client
// coordinates). Null or empty word_chars: a word is bounded only by space, CR
// and LF.
//   32-bit (12 bytes): 0 word_chars, 4 buffer, 8 buffer_size.
//   64-bit (24 bytes): 0 word_chars, 8 buffer, 16 buffer_size.
template <typename CharT>
struct basic_vx_word_request {
    const CharT* word_chars;
    CharT* buffer;
    std::uint32_t buffer_size; // in characters
};
using vx_word_request = basic_vx_word_request<wchar_t>;
using vx_word_request_a = basic_vx_word_request<char>;

// lParam of WM_NOTIFY with NM_CLICK or NM_DBLCLK; x and y in client coordinates.
//   32-bit (20 bytes): 0 hdr (hwndFrom 0, idFrom 4, code 8), 12 x, 16 y.
//   64-bit (32 bytes): 0 hdr (hwndFrom 0, idFrom 8, code 16), 24 x, 28 y.
struct vx_click {
    NMHDR hdr;
    std::int32_t x;
    std::int32_t y;
};

// A scroll marker of a control: the text length when VXM_SETMARKER arrived.
struct vx_marker {
    std::uint32_t text_position;
    std::int32_t id;
};

static_assert(sizeof(text_style_run) == 28);
static_assert(offsetof(text_style_run, category) == 8);
static_assert(offsetof(text_style_run, text_colour) == 16);
static_assert(offsetof(text_style_run, has_background) == 20);
static_assert(offsetof(text_style_run, background_colour) == 24);
static_assert(sizeof(vx_effect) == 8 && offsetof(vx_effect, colour) == 4);
static_assert(sizeof(vx_paragraph_spacing) == 12 && offsetof(vx_paragraph_spacing, same_category_no_space) == 8);
static_assert(sizeof(vx_marker) == 8);

#if defined(_WIN64)
static_assert(sizeof(vx_paragraph) == 32 && sizeof(vx_paragraph_a) == 32);
static_assert(offsetof(vx_paragraph, length) == 8);
static_assert(offsetof(vx_paragraph, runs) == 16);
static_assert(offsetof(vx_paragraph, run_count) == 24);
static_assert(sizeof(vx_marked_paragraph) == 40 && sizeof(vx_marked_paragraph_a) == 40);
static_assert(offsetof(vx_marked_paragraph, marked) == 32 && offsetof(vx_marked_paragraph, marker_id) == 36);
static_assert(sizeof(vx_background) == 16 && offsetof(vx_background, placement) == 8);
static_assert(sizeof(vx_word_request) == 24);
static_assert(offsetof(vx_word_request, buffer) == 8);
static_assert(offsetof(vx_word_request, buffer_size) == 16);
static_assert(sizeof(vx_click) == 32);
static_assert(offsetof(vx_click, hdr.idFrom) == 8 && offsetof(vx_click, hdr.code) == 16);
static_assert(offsetof(vx_click, x) == 24 && offsetof(vx_click, y) == 28);
#else
static_assert(sizeof(vx_paragraph) == 16 && sizeof(vx_paragraph_a) == 16);
static_assert(offsetof(vx_paragraph, length) == 4);
static_assert(offsetof(vx_paragraph, runs) == 8);
static_assert(offsetof(vx_paragraph, run_count) == 12);
static_assert(sizeof(vx_marked_paragraph) == 24 && sizeof(vx_marked_paragraph_a) == 24);
static_assert(offsetof(vx_marked_paragraph, marked) == 16 && offsetof(vx_marked_paragraph, marker_id) == 20);
static_assert(sizeof(vx_background) == 8 && offsetof(vx_background, placement) == 4);
static_assert(sizeof(vx_word_request) == 12);
static_assert(offsetof(vx_word_request, buffer) == 4);
static_assert(offsetof(vx_word_request, buffer_size) == 8);
static_assert(sizeof(vx_click) == 20);
static_assert(offsetof(vx_click, hdr.idFrom) == 4 && offsetof(vx_click, hdr.code) == 8);
static_assert(offsetof(vx_click, x) == 12 && offsetof(vx_click, y) == 16);
#endif
