/*
 * Converts PNG and JPEG files held in memory to packed RGB pictures and back, through libpng's
 * simplified API and libjpeg. Both decoders read the header first, check the size with one shared
 * helper, and only then allocate pixels and decode into them. Failures leave as tool errors: bad
 * input through failInput with the file's name, failed encoding as a ToolError. libjpeg's errors
 * arrive by longjmp, so each JPEG function sets its jump point before its first library call that
 * can fail.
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

namespace wrp_cli {

namespace {

// Empty when the picture's size is acceptable, else the line that says why not.
std::string sizeProblem(int64_t width, int64_t height, const std::string& name) {
    // The 64-bit parameters hold the unsigned header sizes without wrapping, so a huge width is
    // reported as too large and not as negative. A side of exactly kMaxSide passes.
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
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        failInput(name + ": not a readable PNG file (" + png.message + ")");
    const std::string problem = sizeProblem(png.width, png.height, name);
    if (!problem.empty()) {
        // A successful begin leaves libpng state allocated, and this is the one path that abandons
        // it. A failed begin and the finish call release it themselves.
        png_image_free(&png);
        failInput(problem);
    }
    png.format = PNG_FORMAT_RGB;  // gray, palette, 16-bit and alpha are converted by libpng
    RgbImage image(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
    // Row stride 0 means rows packed at width * 3 bytes. With a null background libpng blends
    // transparent pixels over what the buffer already holds, so the initial contents of the new
    // image show through.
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
    // A macro, hence png without an ampersand. It runs a full encoding just to count the bytes,
    // and the call below encodes again into a buffer of that size.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr))
        throw ToolError(kExitInputOutput, std::string("cannot encode PNG: ") + png.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw ToolError(kExitInputOutput, std::string("cannot encode PNG: ") + png.message);
    bytes.resize(size);
    return bytes;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the setjmp of the call that started the work. Only C
// frames lie between the two, and the objects with destructors belong to the
// function that called setjmp, so nothing is skipped.
struct JpegError {
    // Must stay the first member: libjpeg keeps a pointer to it, and jpegErrorExit casts that
    // pointer back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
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
    // Level -1 is a warning; levels from 0 up are trace messages, dropped here.
    if (level < 0) jpegErrorExit(info);
}

}  // namespace

RgbImage decodeJpeg(const std::vector<uint8_t>& bytes, const std::string& name) {
    jpeg_decompress_struct info;
    JpegError error;
    // Fills in every default handler, so the two replacements have to come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegWarningIsFatal;
    RgbImage image;
    std::string problem;
    // Returns 0 when first called, and 1 when jpegErrorExit jumps back with the message already
    // formatted.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        failInput(name + ": corrupt JPEG file (" + error.message + ")");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // libjpeg has no conversion from these two to RGB, so they are refused by name before decoding
    // starts.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        problem = name + ": CMYK JPEG files are not supported";
    else
        problem = sizeProblem(info.image_width, info.image_height, name);
    if (!problem.empty()) {
        jpeg_destroy_decompress(&info);
        failInput(problem);
    }
    // Has to follow jpeg_read_header, which sets a default output space, and precede the start of
    // decompression.
    info.out_color_space = JCS_RGB;  // also expands grayscale files
    jpeg_start_decompress(&info);
    image = RgbImage(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
    while (info.output_scanline < info.output_height) {
        // Each row is decoded straight into the image. jpeg_read_scanlines advances
        // output_scanline, so the pointer is worked out anew each turn.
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
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw ToolError(kExitInputOutput, std::string("cannot encode JPEG: ") + error.message);
    }
    jpeg_create_compress(&info);
    // Given a null buffer, libjpeg allocates one with malloc and replaces it as the data grows;
    // the caller frees it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(image.at(0, static_cast<int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the remaining data and stores the final buffer and size, so the copy below must wait
    // for it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace wrp_cli
