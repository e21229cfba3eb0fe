/*
 * Converts PNG and JPEG files held in memory to pixels and back. One set of functions works on
 * 8-bit RgbImage pictures, the other on YuvFrame pictures that keep a PNG's grey, alpha and 16-bit
 * samples; the second set's JPEG path goes through the first. Picture sizes are checked after the
 * header is read and before pixel memory is allocated. Except in libpng's simplified calls, a
 * library error jumps back to a setjmp in the function that started the work, which releases the
 * library's objects and then throws.
 */
#include "image_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "errors.h"
#include "frame.h"
#include "wrp_camera.h"

namespace wrp_cli {

namespace {

// Empty when the picture's size is acceptable, else the line that says why not.
std::string sizeProblem(int64_t width, int64_t height, const std::string& name) {
    // The 64-bit parameters take the libraries' unsigned 32-bit sizes without wrapping: a width of
    // 4294967295 is reported as too large and not read as -1.
    if (width <= 0 || height <= 0) return name + ": the picture has no pixels";
    if (width > kMaxSide || height > kMaxSide)
        return name + ": " + std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
               std::to_string(kMaxSide) + " pixels on a side";
    return {};
}

}  // namespace

bool picturesBuiltIn() { return true; }

RgbImage decodePng(const std::vector<uint8_t>& bytes, const std::string& name) {
    png_image png;
    // libpng's simplified interface requires a zeroed structure with the version set before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        failInput(name + ": not a readable PNG file (" + png.message + ")");
    const std::string problem = sizeProblem(png.width, png.height, name);
    if (!problem.empty()) {
        // After a successful begin the structure owns libpng's read state, so giving up here must
        // free it. When a libpng call itself fails, it has already freed that state.
        png_image_free(&png);
        failInput(problem);
    }
    png.format = PNG_FORMAT_RGB;  // gray, palette, 16-bit and alpha are converted by libpng
    RgbImage image(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
    // The 0 stride means rows packed without padding, as the buffer is. With no background colour
    // given, libpng blends transparent pixels over what the buffer already holds.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        failInput(name + ": corrupt PNG file (" + png.message + ")");
    return image;
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<uint32_t>(image.width);
    png.height = static_cast<uint32_t>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // This macro takes the structure itself, not its address. It runs the encoder once without
    // output to learn the size, so the picture is compressed twice.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr))
        throw ToolError(kExitInputOutput, std::string("cannot encode PNG: ") + png.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw ToolError(kExitInputOutput, std::string("cannot encode PNG: ") + png.message);
    // The call takes the buffer's capacity in size and leaves the number of bytes written there.
    bytes.resize(size);
    return bytes;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the setjmp of the call that started the work. Only C
// frames lie between the two, and the objects with destructors belong to the
// function that called setjmp, so nothing is skipped.
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and jpegErrorExit()
    // casts it to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // format_message writes up to JMSG_LENGTH_MAX characters, so the buffer cannot be shorter. The
    // text is kept here because the jump itself carries only a number.
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// A warning means damaged data (a truncated file decodes to gray rows), so it
// ends the work like an error.
void jpegWarningIsFatal(j_common_ptr info, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are ignored.
    if (level < 0) jpegErrorExit(info);
}

}  // namespace

RgbImage decodeJpeg(const std::vector<uint8_t>& bytes, const std::string& name) {
    jpeg_decompress_struct info;
    JpegError error;
    // Must precede jpeg_create_decompress(), which can already report errors. jpeg_std_error()
    // fills in all the default handlers, so the two replacements have to come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegWarningIsFatal;
    RgbImage image;
    std::string problem;
    // setjmp returns 0 when called directly and 1 when jpegErrorExit() jumps back, so this block
    // runs only after an error.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        failInput(name + ": corrupt JPEG file (" + error.message + ")");
    }
    jpeg_create_decompress(&info);
    // libjpeg reads straight from the caller's bytes without copying them, so they must stay
    // unchanged until decoding ends.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // libjpeg has no conversion from CMYK or YCCK to RGB, so such files are turned away with a
    // message of their own before decoding starts.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        problem = name + ": CMYK JPEG files are not supported";
    else
        problem = sizeProblem(info.image_width, info.image_height, name);
    if (!problem.empty()) {
        jpeg_destroy_decompress(&info);
        failInput(problem);
    }
    info.out_color_space = JCS_RGB;  // also expands grayscale files
    jpeg_start_decompress(&info);
    // The output size is known only after jpeg_start_decompress(). No scaling is asked for, so it
    // equals the size checked above.
    image = RgbImage(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
    // libjpeg advances output_scanline itself; each call decodes one row directly into its place
    // in the image.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.at(0, static_cast<int32_t>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    // Null and 0 tell jpeg_mem_dest() to allocate the buffer itself with malloc and to enlarge it
    // as needed, which is why it is released with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw ToolError(kExitInputOutput, std::string("cannot encode JPEG: ") + error.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality comes after
    // because the defaults reset the quantisation tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(image.at(0, static_cast<int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress(); the bytes are copied out
    // before the buffer is freed.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// ---- pictures in their own formats --------------------------------------------

bool isPictureFormat(int32_t format) {
    // These are the six formats decodePicture() can produce: a PNG may give any of them, a JPEG
    // gives RGB24.
    return format == WRPC_FORMAT_GRAY8 || format == WRPC_FORMAT_GRAY16 || format == WRPC_FORMAT_RGB24 ||
           format == WRPC_FORMAT_RGB48 || format == WRPC_FORMAT_RGBA || format == WRPC_FORMAT_RGBA64;
}

namespace {

struct PngReader {
    const std::vector<uint8_t>* bytes;
    // Offset of the next unread byte, never beyond the end of the bytes.
    size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    // Comparing with what is left, instead of adding count to the offset, cannot overflow.
    // png_error() does not return, so the copy runs only when enough bytes remain.
    if (count > reader->bytes->size() - reader->at) png_error(png, "the file ends inside the picture");
    std::memcpy(out, reader->bytes->data() + reader->at, count);
    reader->at += count;
}

void writePngBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing to flush in memory, yet the function is needed: given null, libpng would use its
// default, which takes the io pointer for a FILE.
void flushPng(png_structp) {}

// libpng's own handlers print; the tool says what failed in one line.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// PNG stores the high byte of a 16-bit sample first, so this decides whether bytes are swapped. A
// compiler without these macros counts as little-endian.
constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

// Any format not named counts as four samples, so callers should pass only the formats of
// isPictureFormat().
int32_t samplesOf(int32_t format) {
    switch (format) {
    case WRPC_FORMAT_GRAY8:
    case WRPC_FORMAT_GRAY16: return 1;
    case WRPC_FORMAT_RGB24:
    case WRPC_FORMAT_RGB48: return 3;
    default: return 4;
    }
}

bool wide(int32_t format) {
    return format == WRPC_FORMAT_GRAY16 || format == WRPC_FORMAT_RGB48 || format == WRPC_FORMAT_RGBA64;
}

// The samples of PNG rows as stored, in native byte order for 16 bits.
YuvFrame decodePngPicture(const std::vector<uint8_t>& bytes, const std::string& name) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both allocations, since info stays null when png is null.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw ToolError(kExitInputOutput, "cannot decode PNG: out of memory");
    }
    YuvFrame picture;
    std::vector<png_bytep> rows;
    // pngError() drops libpng's message, so a specific reason is stored here before calling
    // png_error(). If it is empty, the handler below reports a corrupt file.
    std::string problem;
    PngReader reader{&bytes};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        failInput(problem.empty() ? name + ": corrupt PNG file" : problem);
    }
    // The length is tested first because png_sig_cmp() reads 8 bytes. The reader is not advanced,
    // so libpng reads the signature again itself.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        problem = name + ": not a readable PNG file (no PNG signature)";
        png_error(png, "signature");
    }
    png_set_read_fn(png, &reader, readPngBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    problem = sizeProblem(width, height, name);
    if (!problem.empty()) png_error(png, "size");
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Scales small grey samples to the full range: a 1-bit 1 becomes 255.
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // None of the picture formats is grey with alpha, so such a file becomes RGBA.
    if (colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (depth == 16 && kLittleEndian) png_set_swap(png);
    // Has to follow the conversions requested above; from here on libpng reports channels, depth
    // and row size as they will be delivered.
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const bool sixteen = png_get_bit_depth(png, info) == 16;
    const int32_t format = channels == 1   ? (sixteen ? WRPC_FORMAT_GRAY16 : WRPC_FORMAT_GRAY8)
                           : channels == 3 ? (sixteen ? WRPC_FORMAT_RGB48 : WRPC_FORMAT_RGB24)
                                           : (sixteen ? WRPC_FORMAT_RGBA64 : WRPC_FORMAT_RGBA);
    picture = YuvFrame(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
    const size_t rowBytes = picture.planeBytes(0) / height;
    // Guards the buffer: libpng writes as many bytes a row as it reports here. An RGB48 row 100
    // pixels wide must be 100 * 3 * 2 = 600 bytes on both sides.
    if (png_get_rowbytes(png, info) != rowBytes) {
        problem = name + ": unexpected PNG row layout";
        png_error(png, "rows");
    }
    rows.resize(height);
    // The row pointers lead into the picture's own buffer, which must not be resized until reading
    // has finished.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.bytes.data() + y * rowBytes;
    problem = name + ": corrupt PNG file";
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last row is still reported as
    // corrupt.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

std::vector<uint8_t> encodePngPicture(const YuvFrame& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw ToolError(kExitInputOutput, "cannot encode PNG: out of memory");
    }
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw ToolError(kExitInputOutput, "cannot encode PNG");
    }
    png_set_write_fn(png, &out, writePngBytes, flushPng);
    const int32_t samples = samplesOf(picture.format);
    const int colour = samples == 1 ? PNG_COLOR_TYPE_GRAY : samples == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 wide(picture.format) ? 16 : 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Converts native samples on the way out: 0x1234 lies in little-endian memory as 34 12 and is
    // written as 12 34. The caller's picture is not changed.
    if (wide(picture.format) && kLittleEndian) png_set_swap(png);
    // Rows are packed without padding; the height must not be 0.
    const size_t rowBytes = picture.planeBytes(0) / static_cast<size_t>(picture.height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(picture.bytes.data() + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// The caller decides by the flag which decoder runs; the bytes are not examined to choose. A grey
// JPEG comes out as RGB24, while a grey PNG stays grey.
YuvFrame decodePicture(const std::vector<uint8_t>& bytes, bool png, const std::string& name) {
    if (png) return decodePngPicture(bytes, name);
    const RgbImage image = decodeJpeg(bytes, name);
    YuvFrame picture(image.width, image.height, int32_t{WRPC_FORMAT_RGB24});
    // Works as a plain copy because both sides hold packed rows of 3 bytes a pixel.
    picture.bytes = image.pixels;
    return picture;
}

// The quality matters to JPEG only; PNG is lossless and keeps depth and alpha.
std::vector<uint8_t> encodePicture(const YuvFrame& picture, bool png, int quality) {
    if (png) return encodePngPicture(picture);
    // JPEG: 8-bit RGB; grey as grey levels, the top byte of 16-bit samples, no alpha.
    RgbImage image(picture.width, picture.height);
    const int32_t samples = samplesOf(picture.format), bytes = wide(picture.format) ? 2 : 1;
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    for (size_t i = 0; i < pixels; ++i)
        for (int32_t c = 0; c < 3; ++c) {
            // For RGB48 on a little-endian machine, green (c = 1) of pixel 2 is read at (2 * 3 +
            // 1) * 2 + 1 = 15, the high byte. Grey uses the same sample for all three channels.
            // With four samples a pixel, c stops at 2, so alpha is skipped.
            const size_t at = (i * samples + (samples == 1 ? 0 : c)) * bytes + (bytes == 2 && kLittleEndian ? 1 : 0);
            image.pixels[3 * i + c] = picture.bytes[at];
        }
    return encodeJpeg(image, quality);
}

}  // namespace wrp_cli
