// Fonts: TrueType loading and metrics through stb_truetype, and the glyph atlas the renderer
// uploads. Glyphs are rasterised at a few fixed em sizes (the one at or above the size a text
// needs on screen) and packed on shelves into one RGBA texture: white, alpha = coverage. The
// atlas is 1024 wide and doubles its height up to 2048; when that is full it is cleared. Both
// bump the generation, so texts lay themselves out again. Outlined texts add, per glyph, size and
// radius, a dilated copy of the glyph to the same atlas.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/log.h"
#include "platform/ui.h"

namespace {
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kRasterSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
constexpr int kAtlasWidth = 1024, kAtlasStartHeight = 256, kAtlasMaxHeight = 2048, kPad = 1;
}  // namespace

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units -> em
};

Font::Font() {
    atlas_ = std::make_shared<Texture>(kAtlasWidth, kAtlasStartHeight);
    atlas_->name = "font atlas";
    atlas_->Fill(Color{1, 1, 1, 0});
}

Font::~Font() { delete impl_; }

bool Font::valid() const { return impl_ != nullptr; }

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (impl->data.empty()) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) return nullptr;
    impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    std::shared_ptr<Font> f(new Font());
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &asc, &desc, &gap);
    f->ascent_ = static_cast<float>(asc) * impl->emScale;
    f->descent_ = static_cast<float>(desc) * impl->emScale;
    f->lineGap_ = static_cast<float>(gap) * impl->emScale;
    std::size_t slash = path.find_last_of('/');
    f->name = slash == std::string::npos ? path : path.substr(slash + 1);
    f->impl_ = impl.release();
    return f;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        std::shared_ptr<Font> f = Load(kDefaultFontPath);
        if (!f) {
            Log::Error(std::string("Font: cannot read ") + kDefaultFontPath +
                       "; texts get fixed metrics and no glyphs");
            f.reset(new Font());
            f->name = "fallback";
        }
        return f;
    }();
    return font;
}

bool Font::HasGlyph(std::uint32_t cp) const {
    return impl_ && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

const Font::Impl* Font::ImplFor(std::uint32_t cp) const {
    if (!impl_ || !fallback_ || !fallback_->HasGlyph(cp)) return impl_;
    // Symbols (U+2000 up: arrows, shapes, signs) come from the fallback even where this font maps
    // them, since display faces often map them to an empty box.
    return HasGlyph(cp) && cp < 0x2000 ? impl_ : fallback_->impl_;
}

float Font::Advance(std::uint32_t cp) {
    if (cp == 0) return 0;
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    float a = 0.6f;
    if (const Impl* font = ImplFor(cp)) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font->info, static_cast<int>(cp), &adv, &lsb);
        a = static_cast<float>(adv) * font->emScale;
    }
    advances_.emplace(cp, a);
    return a;
}

float Font::Kerning(std::uint32_t left, std::uint32_t right) {
    if (!impl_ || left == 0 || right == 0) return 0;
    if (ImplFor(left) != impl_ || ImplFor(right) != impl_) return 0;  // no pairs across fonts
    std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    float k = static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                               static_cast<int>(right))) *
              impl_->emScale;
    kerning_.emplace(key, k);
    return k;
}

int Font::RasterSizeFor(float pixelSize) {
    for (int s : kRasterSizes)
        if (static_cast<float>(s) >= pixelSize) return s;
    return kRasterSizes[std::size(kRasterSizes) - 1];
}

bool Font::Pack(int w, int h, int& x, int& y) {
    const int W = atlas_->width();
    if (w > W || h > kAtlasMaxHeight) return false;
    if (shelfX_ + w > W) {  // next shelf
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    while (shelfY_ + h > atlas_->height()) {
        int H = atlas_->height();
        if (H >= kAtlasMaxHeight) {
            // Full: start over; every text lays itself out again.
            Log::Warning("Font: glyph atlas full, clearing it");
            glyphs_.clear();
            outlines_.clear();
            atlas_->Fill(Color{1, 1, 1, 0});
            shelfX_ = shelfY_ = shelfH_ = 0;
            ++generation_;
            break;
        }
        // Grow upwards; rows count from the bottom, so packed glyphs keep their pixels.
        std::vector<std::uint8_t> old = std::move(atlas_->pixels());
        atlas_->Resize(W, std::min(H * 2, kAtlasMaxHeight));
        auto& px = atlas_->pixels();
        std::copy(old.begin(), old.end(), px.begin());
        for (std::size_t i = old.size(); i < px.size(); i += 4) px[i + 3] = 0;
        atlas_->Apply();
        ++generation_;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

namespace {

// A glyph's coverage at one raster size, top row first, and its box in pixels (y down).
struct Bitmap {
    std::vector<unsigned char> px;
    int x0 = 0, y0 = 0, w = 0, h = 0;
};

bool Rasterise(const stbtt_fontinfo& info, std::uint32_t cp, int size, Bitmap& out) {
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    out.x0 = x0;
    out.y0 = y0;
    out.w = x1 - x0;
    out.h = y1 - y0;
    if (out.w <= 0 || out.h <= 0) return false;
    out.px.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0);
    stbtt_MakeCodepointBitmap(&info, out.px.data(), out.w, out.h, out.w, scale, scale, static_cast<int>(cp));
    return true;
}

// The bitmap's coverage spread over a disc of `radius` pixels. A pixel of coverage c has its ink's
// edge about c - 0.5 pixels past its centre, so the grown edge lies radius further: a pixel at
// distance d from it is covered c + radius - d (0..1). Each pixel takes the most any covered
// neighbour gives it. Grows the bitmap by `grow` pixels on every side.
Bitmap Dilate(const Bitmap& in, float radius, int grow) {
    Bitmap out;
    out.x0 = in.x0 - grow;
    out.y0 = in.y0 - grow;
    out.w = in.w + 2 * grow;
    out.h = in.h + 2 * grow;
    out.px.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0);
    const int k = 2 * grow + 1;
    std::vector<float> reach(static_cast<std::size_t>(k * k));  // radius - d, in 255ths
    for (int dy = -grow; dy <= grow; ++dy)
        for (int dx = -grow; dx <= grow; ++dx)
            reach[static_cast<std::size_t>((dy + grow) * k + dx + grow)] =
                (radius - std::sqrt(static_cast<float>(dx * dx + dy * dy))) * 255.0f;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            const float c = in.px[static_cast<std::size_t>(y * in.w + x)];
            if (c <= 0) continue;
            for (int dy = 0; dy < k; ++dy) {
                unsigned char* row = &out.px[static_cast<std::size_t>((y + dy) * out.w + x)];
                const float* r = &reach[static_cast<std::size_t>(dy * k)];
                for (int dx = 0; dx < k; ++dx) {
                    const auto v =
                        static_cast<unsigned char>(std::lround(std::clamp(c + r[dx], 0.0f, 255.0f)));
                    row[dx] = std::max(row[dx], v);
                }
            }
        }
    return out;
}

}  // namespace

bool Font::Store(const std::uint8_t* coverage, int x0, int y0, int bw, int bh, int size, Glyph& g) {
    int w = bw + 2 * kPad, h = bh + 2 * kPad;
    int ax = 0, ay = 0;
    if (!Pack(w, h, ax, ay)) return false;
    auto& px = atlas_->pixels();
    const int W = atlas_->width();
    for (int r = 0; r < bh; ++r) {
        int row = ay + kPad + (bh - 1 - r);  // bitmap rows run top-down, the atlas bottom-up
        for (int c = 0; c < bw; ++c) {
            std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(W) +
                             static_cast<std::size_t>(ax + kPad + c)) *
                            4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = coverage[static_cast<std::size_t>(r) * static_cast<std::size_t>(bw) +
                                 static_cast<std::size_t>(c)];
        }
    }
    atlas_->Apply();
    const float inv = 1.0f / static_cast<float>(size);
    g.box = {static_cast<float>(x0 - kPad) * inv, static_cast<float>(-(y0 + bh) - kPad) * inv,
             static_cast<float>(w) * inv, static_cast<float>(h) * inv};
    g.atlasPx = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(w),
                 static_cast<float>(h)};
    g.empty = false;
    return true;
}

const Font::Glyph& Font::GetGlyph(std::uint32_t cp, float pixelSize) {
    static const Glyph kEmpty{};
    if (!impl_ || cp == 0 || cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r') return kEmpty;
    int size = RasterSizeFor(pixelSize);
    std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    Bitmap b;
    if (Rasterise(ImplFor(cp)->info, cp, size, b)) Store(b.px.data(), b.x0, b.y0, b.w, b.h, size, g);
    return glyphs_.emplace(key, g).first->second;
}

float Font::OutlineRadius(float radius) {
    return std::clamp(std::round(radius * 4.0f), 0.0f, 4.0f * kMaxOutlineRadius) * 0.25f;
}

const Font::Glyph& Font::GetOutlineGlyph(std::uint32_t cp, float pixelSize, float radius) {
    static const Glyph kEmpty{};
    radius = OutlineRadius(radius);
    if (!impl_ || radius <= 0 || cp == 0 || cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r')
        return kEmpty;
    int size = RasterSizeFor(pixelSize);
    const auto quarters = static_cast<std::uint64_t>(radius * 4.0f);
    std::uint64_t key = (quarters << 40) | (static_cast<std::uint64_t>(size) << 32) | cp;
    auto it = outlines_.find(key);
    if (it != outlines_.end()) return it->second;

    Glyph g;
    Bitmap b;
    if (Rasterise(ImplFor(cp)->info, cp, size, b)) {
        const Bitmap d = Dilate(b, radius, static_cast<int>(std::ceil(radius)) + 1);
        Store(d.px.data(), d.x0, d.y0, d.w, d.h, size, g);
    }
    return outlines_.emplace(key, g).first->second;
}
