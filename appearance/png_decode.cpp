#include "appearance/png_decode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

constexpr double screen_gamma = 2.2;
constexpr double default_file_gamma = 0.45455;
constexpr png_uint_32 rows_per_read = 10;

// Chunks of no use to a background image, skipped unread: their texts and
// compressed profile could have libpng inflate megabytes for nothing, and the
// others are read whole into memory for values a background never uses.
constexpr png_byte skipped_chunks[] =
    "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0sCAL\0pCAL\0hIST\0pHYs\0oFFs\0sTER\0tIME\0cHRM\0sBIT";
constexpr int skipped_chunk_count = sizeof skipped_chunks / 5;

// All the libpng part holds. Raw pointers and numbers only: a libpng error
// jumps back to read_image over every frame in between, running no destructor.
struct decode_state {
    const png_byte_source* source = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytepp rows = nullptr;          // one pointer per image row, into pixels
    std::uint8_t* pixels = nullptr;     // the result, bottom-up
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits_per_pixel = 0;
    std::size_t stride = 0;
};

void release_decoder(decode_state& state)
{
    if (state.png) png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    state.png = nullptr;
    state.info = nullptr;
    std::free(state.rows);
    state.rows = nullptr;
}

void release_all(decode_state& state)
{
    release_decoder(state);
    std::free(state.pixels);
    state.pixels = nullptr;
}

// Nothing is reported: a failure is the absence of an image.
[[noreturn]] void raise_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep buffer, png_size_t count)
{
    const png_byte_source& source = *static_cast<decode_state*>(png_get_io_ptr(png))->source;
    if (source.read(source.context, buffer, count) != count) png_error(png, "the file ends early");
}

// Whether the image is within the limits, and whether the file is long enough
// to hold its rows: a header may declare any size.
bool plausible_size(png_uint_32 width, png_uint_32 height, int bit_depth, int channels, std::uint64_t file_size)
{
    if (width == 0 || height == 0 || width > png_max_side || height > png_max_side) return false;
    if (std::uint64_t{width} * height > png_max_pixels) return false;
    const std::uint64_t row_bits = std::uint64_t{width} * static_cast<unsigned>(bit_depth * channels);
    const std::uint64_t inflated = height * (1 + (row_bits + 7) / 8);  // a filter byte a row
    return (inflated + deflate_max_ratio - 1) / deflate_max_ratio <= file_size;
}

// The transformations that turn every kind of PNG into grey + filler or
// blue, green, red, filler, with 8 bits a sample and transparency painted over
// the background.
void request_transformations(png_structp png, png_infop info, int colour_type, int bit_depth)
{
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_packing(png);
    png_set_packswap(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);

    png_color_16p file_background = nullptr;
    if (png_get_bKGD(png, info, &file_background)) {
        png_set_background(png, file_background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_color_16 white{0, 255, 255, 255, 255};
        png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }

    int intent = 0;
    double file_gamma = default_file_gamma;
    if (png_get_sRGB(png, info, &intent))
        png_set_gamma(png, screen_gamma, default_file_gamma);
    else if (png_get_gAMA(png, info, &file_gamma))
        png_set_gamma(png, screen_gamma, file_gamma);
    else
        png_set_gamma(png, screen_gamma, default_file_gamma);

    png_colorp palette = nullptr;
    int palette_size = 0;
    if ((colour_type & PNG_COLOR_MASK_COLOR) && png_get_PLTE(png, info, &palette, &palette_size)) {
        png_uint_16p histogram = nullptr;
        png_get_hIST(png, info, &histogram);
        png_set_quantize(png, palette, palette_size, 256, histogram, 0);
    }

    // An sBIT chunk is not applied: the samples are already scaled to the full
    // range, and shifting them down to the significant bits darkens the picture.

    if (colour_type & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
    png_set_swap_alpha(png);
    png_set_swap(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// The libpng part. On success state.pixels holds the image and everything else
// is released; on failure everything is.
bool read_image(decode_state& state)
{
    png_byte signature[4];
    if (state.source->read(state.source->context, signature, sizeof signature) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return false;

    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, raise_error, ignore_warning);
    if (!state.png) return false;
    state.info = png_create_info_struct(state.png);
    if (!state.info) {
        release_all(state);
        return false;
    }
    if (setjmp(png_jmpbuf(state.png))) {
        release_all(state);
        return false;
    }

    png_set_read_fn(state.png, &state, read_bytes);
    png_set_sig_bytes(state.png, sizeof signature);
    png_set_user_limits(state.png, png_max_side, png_max_side);
    png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, skipped_chunks, skipped_chunk_count);
    // A chunk libpng keeps is read whole into one allocation of the length it
    // declares; no chunk can be longer than the file that holds it.
    png_set_chunk_malloc_max(state.png, state.source->size);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    if (!plausible_size(width, height, bit_depth, png_get_channels(state.png, state.info), state.source->size)) {
        release_all(state);
        return false;
    }

    request_transformations(state.png, state.info, colour_type, bit_depth);
    const int passes = png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    // Grey comes as grey + filler, widened to three bytes below; all else as
    // four bytes. Anything else is not drawn.
    const int channels = png_get_channels(state.png, state.info);
    const bool grey = channels == 2;
    if (png_get_bit_depth(state.png, state.info) != 8 || (channels != 2 && channels != 4) ||
        png_get_rowbytes(state.png, state.info) != std::size_t{width} * channels) {
        release_all(state);
        return false;
    }
    state.width = width;
    state.height = height;
    state.bits_per_pixel = grey ? 24 : 32;
    state.stride = (std::size_t{width} * (state.bits_per_pixel / 8) + 3) & ~std::size_t{3};

    // The rows are decoded straight into their places in the result; a grey
    // row fits in the front of its wider place.
    state.pixels = static_cast<std::uint8_t*>(std::calloc(height, state.stride));
    state.rows = static_cast<png_bytepp>(std::calloc(height, sizeof(png_bytep)));
    if (!state.pixels || !state.rows) {
        release_all(state);
        return false;
    }
    for (png_uint_32 row = 0; row < height; ++row) state.rows[row] = state.pixels + (height - 1 - row) * state.stride;

    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 row = 0; row < height; row += rows_per_read)
            png_read_rows(state.png, nullptr, state.rows + row, std::min(rows_per_read, height - row));
    }
    png_read_end(state.png, nullptr);
    release_decoder(state);
    return true;
}

// Grey + filler to blue = green = red, in place from the right, where the
// wider pixel never reaches a narrow one not yet read.
void widen_grey_rows(const decode_state& state)
{
    for (std::uint32_t row = 0; row < state.height; ++row) {
        std::uint8_t* pixel = state.pixels + row * state.stride;
        for (std::size_t x = state.width; x-- > 0;) {
            const std::uint8_t grey = pixel[2 * x];
            pixel[3 * x] = grey;
            pixel[3 * x + 1] = grey;
            pixel[3 * x + 2] = grey;
        }
    }
}

struct memory_reader {
    const std::uint8_t* next;
    const std::uint8_t* end;
};

std::size_t read_memory(void* context, std::uint8_t* buffer, std::size_t count)
{
    auto& reader = *static_cast<memory_reader*>(context);
    const std::size_t taken = std::min(count, static_cast<std::size_t>(reader.end - reader.next));
    if (taken != 0) std::memcpy(buffer, reader.next, taken);
    reader.next += taken;
    return taken;
}

} // namespace

std::optional<dib_pixels> decode_png(const png_byte_source& source)
{
    decode_state state;
    state.source = &source;
    if (!read_image(state)) return std::nullopt;
    if (state.bits_per_pixel == 24) widen_grey_rows(state);

    dib_pixels image;
    image.width = state.width;
    image.height = state.height;
    image.bits_per_pixel = state.bits_per_pixel;
    image.stride = state.stride;
    image.bits.reset(state.pixels);
    return image;
}

std::optional<dib_pixels> decode_png(std::span<const std::uint8_t> file)
{
    memory_reader reader{file.data(), file.data() + file.size()};
    return decode_png(png_byte_source{read_memory, &reader, file.size()});
}
