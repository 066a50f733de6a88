/*
 * Follows a PNG from its bytes to a window background: decoding into dib_pixels, the screen bitmap
 * made from them, loading by path, showing through a background_image and sharing through a
 * background_image_cache. The pictures are built in memory and, for the file tests, written to a
 * temporary folder. Lifetimes are checked through GDI itself: GetObjectType gives OBJ_BITMAP for a
 * live bitmap and 0 once it has been deleted.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "appearance/background_image_cache.h"
#include "appearance/png_bitmap.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "support/png_fixtures.h"
#include "support/png_writer.h"
#include "support/temp_folder.h"
#include "vellix/vellix.h"

namespace {

namespace png = png_test;

// Three pixels of three bytes make nine bytes a row. The length is given because the first row
// contains a zero byte, at which a plain literal would end.
std::string three_by_two_rgb()
{
    return png::file(png::header(3, 2, 8, png::rgb),
                     png::scanlines({std::string("\x01\x02\x03\x40\x80\xC8\xFF\x00\x10", 9),
                                     std::string("\x20\x30\x40\x50\x60\x70\x80\x90\xA0", 9)}));
}

// One byte a pixel and no zero among them, so plain literals are enough here.
std::string three_by_two_grey()
{
    return png::file(png::header(3, 2, 8, png::grey), png::scanlines({"\x0A\x80\xFA", "\x01\x02\x03"}));
}

dib_pixels decoded(const std::string& file)
{
    auto pixels = decode_png(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    EXPECT_TRUE(pixels);
    return pixels ? std::move(*pixels) : dib_pixels{};
}

// The bitmap's rows read back in the pixels' own layout.
std::vector<std::uint8_t> read_back(HBITMAP bitmap, const dib_pixels& layout)
{
    // Asking GDI for the layout's own header makes it convert the rows to the same depth and
    // stride, so the bytes can be compared directly.
    BITMAPINFO info = dib_header(layout);
    std::vector<std::uint8_t> bits(layout.stride * layout.height);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, layout.height, bits.data(), &info, DIB_RGB_COLORS),
              static_cast<int>(layout.height));
    ReleaseDC(nullptr, screen);
    return bits;
}

TEST(png_bitmap, the_screen_bitmap_holds_the_decoded_rows)
{
    for (const std::string& file : {three_by_two_rgb(), three_by_two_grey()}) {
        const dib_pixels pixels = decoded(file);
        const unique_bitmap bitmap(create_screen_bitmap(pixels));
        ASSERT_TRUE(bitmap);
        BITMAP size{};
        ASSERT_NE(GetObjectW(bitmap.get(), sizeof size, &size), 0);
        EXPECT_EQ(size.bmWidth, 3);
        EXPECT_EQ(size.bmHeight, 2);

        std::vector<std::uint8_t> expected(pixels.bytes().begin(), pixels.bytes().end());
        std::vector<std::uint8_t> actual = read_back(bitmap.get(), pixels);
        if (pixels.bits_per_pixel == 32) {
            // A device bitmap keeps no filler byte.
            for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = actual[i] = 0;
        }
        EXPECT_EQ(actual, expected);
    }
}

class png_files : public testing::Test {
protected:
    std::wstring write(const wchar_t* name, const std::string& content)
    {
        // The name is appended as it is, so the folder's path has to end with a separator.
        const std::wstring path = folder_.path() + name;
        EXPECT_TRUE(rewrite_stored_file(path, content));
        return path;
    }
    // The image loaders take paths in UTF-8, while the Windows calls in these tests take UTF-16.
    std::string narrow(const std::wstring& path) const { return utf16_to_utf8(path); }
    const std::wstring& folder() const { return folder_.path(); }

private:
    temp_folder folder_;
};

// The file is deleted while the bitmap is still held. Windows refuses that for a file opened
// without delete sharing, so success shows that the loader has closed it, for broken pictures as
// well as good ones.
TEST_F(png_files, every_file_gives_its_image_or_none_and_is_closed_at_once)
{
    for (const png::hostile_case& c : png::hostile_cases()) {
        SCOPED_TRACE(c.name);
        const std::wstring path = write(L"image.png", c.file);
        const unique_bitmap bitmap(load_background_image(narrow(path)));
        EXPECT_EQ(bitmap != nullptr, c.loads);
        EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
    }
}

TEST_F(png_files, only_an_existing_file_is_loaded)
{
    write(L"picture.png", three_by_two_rgb());
    // A folder with the name of a picture: the extension alone must not make the loader accept it.
    CreateDirectoryW((folder() + L"folder.png").c_str(), nullptr);
    const struct {
        const char* name;
        std::string path;
        bool loads;
    } cases[] = {
        {"an empty path", "", false},
        {"a folder", narrow(folder() + L"folder.png"), false},
        {"a missing file", narrow(folder() + L"missing.png"), false},
        {"a file", narrow(folder() + L"picture.png"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unique_bitmap bitmap(load_background_image(c.path));
        EXPECT_EQ(bitmap != nullptr, c.loads);
    }
}

TEST_F(png_files, a_path_in_utf8_with_an_accented_letter_loads)
{
    write(L"caf\u00e9.png", three_by_two_grey());
    // The accented letter is spelled as its two UTF-8 bytes by hand, so the test does not depend
    // on the conversion for it.
    const std::string path = narrow(folder()) + "caf\xC3\xA9.png";
    const unique_bitmap bitmap(load_background_image(path));
    ASSERT_TRUE(bitmap);
    BITMAP size{};
    GetObjectW(bitmap.get(), sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 3);
}

// A window that records what VXM_SETBACKGROUNDIMAGE brings, as a text view
// would receive it.
struct background_record {
    HBITMAP bitmap = nullptr;
    std::int32_t placement = -1;
    bool previous_alive = false;  // the bitmap shown before still existed during the message
    HBITMAP previous = nullptr;
    int messages = 0;
};

// A window procedure has no argument for test data, so the record is reached through this pointer.
// It refers to a local of the test and is cleared before that goes; while null, messages take the
// default way.
background_record* recording = nullptr;

LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == VXM_SETBACKGROUNDIMAGE && recording) {
        const auto& background = *reinterpret_cast<const vx_background*>(lparam);
        recording->bitmap = background.bitmap;
        recording->placement = background.placement;
        // Without an earlier bitmap this counts as alive, so the first message passes. Later the
        // handle is checked during the message, before show() returns.
        recording->previous_alive = !recording->previous || GetObjectType(recording->previous) == OBJ_BITMAP;
        ++recording->messages;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A view told too late would still refer to a deleted bitmap. The first handle is therefore put
// into the record between the two show() calls, and the second message looks whether it still
// exists.
TEST_F(png_files, a_view_gets_the_new_image_before_the_old_one_goes)
{
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = recording_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"background_recorder";
    RegisterClassW(&window_class);
    const HWND view = CreateWindowW(L"background_recorder", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    window_class.hInstance, nullptr);
    ASSERT_TRUE(view);
    background_record record;
    recording = &record;

    background_image image;
    appearance look;
    look.background_image = narrow(write(L"first.png", three_by_two_rgb()));
    look.background_image_position = image_stretched;
    image.show(view, look);
    const HBITMAP first = image.bitmap();
    ASSERT_TRUE(first);
    EXPECT_EQ(record.bitmap, first);
    EXPECT_EQ(record.placement, image_stretched);

    record.previous = first;
    // An empty path means no image: the view is still sent a message, with a null bitmap and the
    // new placement.
    look.background_image.clear();
    look.background_image_position = image_centred;
    image.show(view, look);
    EXPECT_EQ(record.messages, 2);
    EXPECT_EQ(record.bitmap, nullptr);
    EXPECT_EQ(record.placement, image_centred);
    EXPECT_TRUE(record.previous_alive);
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(image.bitmap(), nullptr);

    recording = nullptr;
    DestroyWindow(view);
}

// Takes the cache through sharing, a changed file, the release of the last holder and failed
// loads. decodes() counts attempts and size() the pictures kept, so the two tell a shared bitmap
// from one decoded again.
TEST_F(png_files, a_file_is_decoded_once_while_held_and_again_once_it_has_changed)
{
    background_image_cache cache;
    const std::wstring wide = write(L"shared.png", three_by_two_rgb());
    const std::string path = narrow(wide);

    shared_bitmap first = cache.acquire(path);
    ASSERT_TRUE(first);
    shared_bitmap second = cache.acquire(path);
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache.decodes(), 1u);
    EXPECT_EQ(cache.size(), 1u);

    // Rewritten (another size): read afresh; the old bitmap stays with those
    // who hold it.
    write(L"shared.png", three_by_two_grey());
    shared_bitmap changed = cache.acquire(path);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_EQ(cache.decodes(), 2u);
    EXPECT_EQ(GetObjectType(first.get()), static_cast<DWORD>(OBJ_BITMAP));

    // The old bitmap's last holders let go while the path already stands for the newer one. Their
    // release must not remove that newer entry.
    first.reset();
    second.reset();
    EXPECT_EQ(cache.acquire(path), changed) << "held still";
    EXPECT_EQ(cache.decodes(), 2u);

    // Nobody holds it any more: the bitmap goes, and the next one decodes again.
    const HBITMAP gone = changed.get();
    changed.reset();
    EXPECT_EQ(GetObjectType(gone), 0u);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(cache.acquire(path));
    EXPECT_EQ(cache.decodes(), 3u);

    // What is not a decodable file decodes nothing that stays.
    EXPECT_FALSE(cache.acquire(""));
    EXPECT_FALSE(cache.acquire(narrow(folder() + L"missing.png")));
    // The count has not moved: an empty path and a missing file do not get as far as decoding.
    EXPECT_EQ(cache.decodes(), 3u);
    write(L"broken.png", "not a picture");
    // Failures are not remembered. Each of the two calls tries the broken file again, which takes
    // the count from 3 to 5.
    EXPECT_FALSE(cache.acquire(narrow(folder() + L"broken.png")));
    EXPECT_FALSE(cache.acquire(narrow(folder() + L"broken.png")));
    EXPECT_EQ(cache.decodes(), 5u) << "tried each time";
}

} // namespace
