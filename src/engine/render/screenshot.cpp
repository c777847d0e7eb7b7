// PNG files of the rendered world: readback, row flip and stb_image_write.
#include <cstdio>
#include <filesystem>

#include "engine/render/renderer.h"
#include "platform/application.h"
#include "platform/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::render {

// Packs bottom-up RGBA pixels into a PNG in memory, then hands the complete bytes to
// Files::WriteAtomic. Screenshot picks the size, fills the pixels through Readback and passes both
// on; a failing step stops the chain with false and leaves its reason in why.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& why) {
    std::size_t row = static_cast<std::size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<std::size_t>(height)) {
        why = "no pixels to write";
        return false;
    }
    // PNG rows go top down; ours go bottom up. The screen is opaque.
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 reads source row 2 and output row 2 reads source row 0.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* dst = flipped.data() + static_cast<std::size_t>(y) * row;
        for (std::size_t i = 0; i < row; i += 4) {
            dst[i] = src[i];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i + 2];
            dst[i + 3] = 255;
        }
    }
    // Only into a folder that exists: a path never makes folders.
    std::error_code ec;
    // A bare file name has an empty parent and skips the folder check. The error_code overload
    // makes a failed lookup count as no folder instead of throwing.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        why = "no folder " + parent.string() + " for " + path;
        return false;
    }
    std::string png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through context.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row))) {
        why = "cannot encode " + path;
        return false;
    }
    return Files::WriteAtomic(path, png, why);
}

bool Screenshot(const std::string& path, int width, int height, std::string& why) {
    // One missing dimension replaces both: 0 x 600 takes the whole screen size, not a height of
    // 600.
    if (width <= 0 || height <= 0) {
        width = Screen::width();
        height = Screen::height();
    }
    std::vector<std::uint8_t> pixels;
    if (!Readback(width, height, pixels, why)) return false;
    return WritePng(path, width, height, pixels, why);
}

}  // namespace engine::render
