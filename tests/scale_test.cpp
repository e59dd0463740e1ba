// HiDPI: the display scale, and every scene drawn at it while its geometry
// stays in logical pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/host.h"
#include "assets/catalogue.h"
#include "runtime/headless_window_system.h"
#include "runtime/painter.h"
#include "runtime/scale.h"
#include "runtime/text.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "support/host_options.h"

namespace az {
namespace {

const double kScales[] = {1.25, 1.5, 1.75, 2, 3};

TEST(Scale, TextToAQuarterFromOneToThree) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", 1.0},
        {"2", 2.0},
        {"3", 3.0},
        {"1.5", 1.5},
        {"1.25", 1.25},
        {"1.3", 1.25},
        {"1.74", 1.75},
        {"2.9", 3.0},
        {"0.5", std::nullopt},
        {"3.2", std::nullopt},
        {"", std::nullopt},
        {"two", std::nullopt},
        {"2x", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"-2", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parseScale(text), want) << '"' << text << '"';
}

TEST(Scale, OptionThenAzScaleThenGdkScaleThenDpi) {
    EXPECT_EQ(chooseScale({}), 1.0);
    EXPECT_EQ(chooseScale({"2", "3", "3", 288.0}), 2.0);
    EXPECT_EQ(chooseScale({std::nullopt, "1.5", "3", 288.0}), 1.5);
    EXPECT_EQ(chooseScale({std::nullopt, std::nullopt, "2", 288.0}), 2.0);
    EXPECT_EQ(chooseScale({std::nullopt, std::nullopt, std::nullopt, 144.0}), 1.5);
    // A value the game cannot use is passed over, not obeyed.
    EXPECT_EQ(chooseScale({std::nullopt, "huge", "0", 192.0}), 2.0);
    EXPECT_EQ(chooseScale({std::nullopt, "", std::nullopt, std::nullopt}), 1.0);

    const std::pair<double, double> dpis[] = {{96, 1},  {72, 1},  {120, 1.25}, {144, 1.5}, {168, 1.75},
                                              {192, 2}, {200, 2}, {288, 3},    {480, 3},   {0, 1}};
    for (auto [dpi, s] : dpis) EXPECT_EQ(scaleForDpi(dpi), s) << dpi;
}

TEST(Scale, XftDpiFromTheResources) {
    EXPECT_EQ(xftDpiFromResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_EQ(xftDpiFromResources("Xft.dpi: 144.5"), 144.5);
    EXPECT_EQ(xftDpiFromResources("Xcursor.size:\t24\n"), std::nullopt);
    EXPECT_EQ(xftDpiFromResources("Xft.dpi:\tlots\n"), std::nullopt);
    EXPECT_EQ(xftDpiFromResources(""), std::nullopt);
}

TEST(Scale, EveryDevicePixelLiesInOneLogicalPixel) {
    for (double s : kScales) {
        for (int p = 0; p < 1000; ++p) {
            ASSERT_EQ(toLogical(toDevice(p, s), s), p) << s << " " << p;
            for (int d = toDevice(p, s); d < toDevice(p + 1, s); ++d) ASSERT_EQ(toLogical(d, s), p) << s << " " << d;
        }
        // The last device pixel still lies in the last logical one.
        const Size d = deviceSize(661, 573, s);
        EXPECT_EQ(toLogical(d.w - 1, s), 660) << s;
        EXPECT_EQ(toLogical(d.h - 1, s), 572) << s;
    }
}

// Every scene as its load leaves it, with the pictures of a scale.
struct Loaded {
    explicit Loaded(double scale) : pictures(AZ_ASSET_DIR, scale), host(gameScenes(), testing::paintedWith(&pictures, scale)) {}
    const Scene& scene(const std::string& name) { return host.runtime().loadHidden(name); }
    Catalogue pictures;
    Host host;
};

TEST(Scale, AClickHitsTheSameControlAtEveryScale) {
    // The window system hands the runtime the logical pixel of the device
    // pixel clicked: a grid of device points at each scale against the
    // logical point they stand for.
    Loaded one(1);
    for (const auto& w : windowTable()) {
        const Scene& s = one.scene(w.name);
        for (double k : {1.5, 2.0}) {
            const Size d = deviceSize(w.widthPx(), w.heightPx(), k);
            for (int dy = 0; dy < d.h; dy += 5)
                for (int dx = 0; dx < d.w; dx += 5) {
                    const int x = toLogical(dx, k), y = toLogical(dy, k);
                    ASSERT_LT(x, w.widthPx());
                    ASSERT_LT(y, w.heightPx());
                    // Where the centre of the device pixel lies at scale 1.
                    const int cx = static_cast<int>((dx + 0.5) / k), cy = static_cast<int>((dy + 0.5) / k);
                    ASSERT_EQ(one.host.runtime().hitTest(s, x, y), one.host.runtime().hitTest(s, cx, cy))
                        << w.name << " at " << k << ": " << dx << "," << dy;
                }
        }
    }
}

// The line breaks of a text as laid out on a surface of a device scale.
std::vector<int> lineStarts(const Font& f, const std::string& text, int width, int alignment, double scale) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_surface_set_device_scale(s, scale, scale);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = makeLayout(cr, f, text, width, alignment);
    std::vector<int> starts;
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i)
        starts.push_back(pango_layout_get_line_readonly(layout, i)->start_index);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    starts.push_back(logical.width);
    starts.push_back(logical.height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return starts;
}

TEST(Scale, EveryLabelBreaksItsLinesAsAtScaleOne) {
    int checked = 0;
    for (const SceneDef& d : gameScenes())
        for (const ControlDesc& c : d.desc.controls) {
            if (c.caption.empty()) continue;
            const int width = c.kind == ControlKind::Label ? c.width / 15 : 0;
            const auto at1 = lineStarts(c.font, c.caption, width, c.alignment, 1);
            for (double k : {1.5, 2.0})
                EXPECT_EQ(lineStarts(c.font, c.caption, width, c.alignment, k), at1)
                    << d.desc.window.name << "." << c.name << " at " << k;
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

TEST(Scale, PicturesMeasureInLogicalPixelsAndHaveTheScalesPixels) {
    for (double k : {1.0, 1.5, 2.0, 3.0}) {
        Catalogue cat(AZ_ASSET_DIR, k);
        for (const AssetRecord& r : assetRecords()) {
            if (r.kind == AssetKind::Vector || r.kind == AssetKind::Animated) continue;
            cairo_surface_t* s = cat.picture(r.id);
            ASSERT_NE(s, nullptr) << r.id << " at " << k;
            const Size l = logicalSize(s);
            EXPECT_EQ(l.w, r.w) << r.id << " at " << k;
            EXPECT_EQ(l.h, r.h) << r.id << " at " << k;
            EXPECT_EQ(cairo_image_surface_get_width(s), std::lround(r.w * k)) << r.id << " at " << k;
        }
        const Size office = logicalSize(cat.picture(44, 694, 547));
        EXPECT_EQ(office.w, 694);
        EXPECT_EQ(office.h, 547);
        ASSERT_FALSE(cat.frames(45).empty());
        EXPECT_EQ(logicalSize(cat.frames(45).front()).w, 468);
    }
}

TEST(Scale, CursorsAreScaledWithTheirHotSpots) {
    for (double k : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        Catalogue cat(AZ_ASSET_DIR, k);
        for (const AssetRecord& r : assetRecords()) {
            if (r.kind != AssetKind::Cursor) continue;
            auto img = cat.cursorImage(r.id);
            ASSERT_TRUE(img) << r.id;
            EXPECT_EQ(img->w, std::lround(32 * k)) << r.id << " at " << k;
            EXPECT_EQ(img->hotX, std::lround(r.hotX * k)) << r.id << " at " << k;
            EXPECT_EQ(img->hotY, std::lround(r.hotY * k)) << r.id << " at " << k;
            // The hot spot is on the same spot of the drawing.
            EXPECT_LT(std::abs(img->hotX / k - r.hotX), 0.5);
        }
    }
}

// The mean colour of each BLOCK x BLOCK square of pixels, COLS x ROWS of
// them from the top-left corner, channel by channel.
std::vector<double> blockMeans(cairo_surface_t* s, int block, int cols, int rows) {
    cairo_surface_flush(s);
    const unsigned char* p = cairo_image_surface_get_data(s);
    const int st = cairo_image_surface_get_stride(s);
    std::vector<double> out;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < cols; ++bx)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int y = by * block; y < (by + 1) * block; ++y)
                    for (int x = bx * block; x < (bx + 1) * block; ++x) sum += p[y * st + 4 * x + c];
                out.push_back(sum / (block * block));
            }
    return out;
}

// The mean difference per colour channel (0 to 255) between two pictures
// brought to a grid of COLS x ROWS squares, A's of ka x ka pixels and B's of
// kb x kb.
double meanDifferenceOnGrid(cairo_surface_t* a, int ka, cairo_surface_t* b, int kb, int cols, int rows) {
    const auto ma = blockMeans(a, ka, cols, rows), mb = blockMeans(b, kb, cols, rows);
    double sum = 0;
    for (size_t i = 0; i < ma.size(); ++i) sum += std::abs(ma[i] - mb[i]);
    return sum / double(ma.size());
}

// The mean difference per channel (0 to 255) between a scale-1 picture and
// one at scale 2 brought down to it by averaging each 2 x 2 block.
double meanDifferenceHalved(cairo_surface_t* one, cairo_surface_t* two) {
    const int w = cairo_image_surface_get_width(one), h = cairo_image_surface_get_height(one);
    EXPECT_EQ(cairo_image_surface_get_width(two), 2 * w);
    EXPECT_EQ(cairo_image_surface_get_height(two), 2 * h);
    return meanDifferenceOnGrid(one, 1, two, 2, w, h);
}

TEST(Scale, EverySceneAtTwoHalvedLooksAsAtOne) {
    Loaded one(1), two(2);
    for (const auto& w : windowTable()) {
        cairo_surface_t* a = renderScene(one.host.runtime(), one.scene(w.name));
        cairo_surface_t* b = renderScene(two.host.runtime(), two.scene(w.name));
        EXPECT_LT(meanDifferenceHalved(a, b), 3.0) << w.name;
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }
}

// The mean difference per colour channel (0 to 255) of two same-sized
// surfaces.
double meanDifference(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    EXPECT_EQ(cairo_image_surface_get_width(b), w);
    EXPECT_EQ(cairo_image_surface_get_height(b), h);
    if (cairo_image_surface_get_width(b) != w || cairo_image_surface_get_height(b) != h) return 255;
    return meanDifferenceOnGrid(a, 1, b, 1, w, h);
}

// A surface shrunk to W x H pixels, each the average of the area of the
// larger one it covers (the 2 x 2 blocks above, for any factor).
cairo_surface_t* shrunkByArea(cairo_surface_t* from, int w, int h) {
    const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    const double kx = double(fw) / w, ky = double(fh) / h;
    cairo_surface_flush(from);
    const unsigned char* src = cairo_image_surface_get_data(from);
    const int ss = cairo_image_surface_get_stride(from);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int ds = cairo_image_surface_get_stride(out);
    // How much of source pixel i lies in [a, b).
    auto overlap = [](int i, double a, double b) { return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i))); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int j = int(y * ky); j < std::min(fh, int(std::ceil((y + 1) * ky))); ++j)
                for (int i = int(x * kx); i < std::min(fw, int(std::ceil((x + 1) * kx))); ++i) {
                    const double wgt = overlap(i, x * kx, (x + 1) * kx) * overlap(j, y * ky, (y + 1) * ky);
                    for (int c = 0; c < 4; ++c) sum[c] += wgt * src[j * ss + 4 * i + c];
                    area += wgt;
                }
            for (int c = 0; c < 4; ++c) dst[y * ds + 4 * x + c] = static_cast<unsigned char>(std::lround(sum[c] / area));
        }
    cairo_surface_mark_dirty(out);
    return out;
}

const std::string kArt = (std::filesystem::path(AZ_ASSET_DIR).parent_path() / "art").string();

TEST(Scale, RunTimeDrawingsMatchTheBuildsSets) {
    // Drawn at run time at 2x, every picture matches what the build drew for
    // assets@2x/: the same drawing, its shared parts found, the same size.
    const std::string set2 = AZ_ASSET_DIR "@2x/";
    for (const AssetRecord& r : assetRecords()) {
        if (r.kind == AssetKind::Animated) continue;
        SCOPED_TRACE(r.id);
        const bool office = r.kind == AssetKind::Vector;
        const int w = office ? 686 : r.w, h = office ? 613 : r.h;
        std::string why;
        Surface built = decodePicture(set2 + assetFileName(r.id, w, h), &why);
        ASSERT_TRUE(built) << why;
        Surface drawn = renderDrawing(drawingFile(kArt, r.id), 2 * w, 2 * h, &why);
        ASSERT_TRUE(drawn) << why;
        EXPECT_LT(meanDifference(built.get(), drawn.get()), 1.0);
    }
}

// rsvg-convert's drawing of an SVG at W x H pixels, as the build makes its sets.
Surface convertedDrawing(const std::string& svg, int w, int h) {
    const auto png = std::filesystem::temp_directory_path() / ("az-scale-" + std::to_string(::getpid()) + ".png");
    const std::string cmd =
        "rsvg-convert -w " + std::to_string(w) + " -h " + std::to_string(h) + " '" + svg + "' -o '" + png.string() + "'";
    if (std::system(cmd.c_str()) != 0) return nullptr;
    Surface s = decodePicture(png.string(), nullptr);
    std::filesystem::remove(png);
    return s;
}

TEST(Scale, FractionalScalesDrawPicturesFromTheirSvgAtTheirExactSize) {
    for (double k : {1.25, 1.5, 1.75}) {
        Catalogue cat(AZ_ASSET_DIR, k), two(AZ_ASSET_DIR, 2);
        EXPECT_TRUE(cat.drawsAtRunTime());
        // Lettering, figures, a cursor, an icon, a background, the office at
        // a size of its own.
        const std::tuple<int, int, int> cases[] = {{19, 0, 0}, {22, 0, 0}, {24, 0, 0},    {11, 0, 0},
                                                   {42, 0, 0}, {2, 0, 0},  {44, 640, 480}};
        for (auto [id, w, h] : cases) {
            SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(k));
            cairo_surface_t* pic = cat.picture(id, w, h);
            ASSERT_NE(pic, nullptr);
            const int dw = cairo_image_surface_get_width(pic), dh = cairo_image_surface_get_height(pic);
            const Size l = logicalSize(pic);
            EXPECT_EQ(dw, std::lround(l.w * k));
            EXPECT_EQ(dh, std::lround(l.h * k));
            if (id == 44) {
                EXPECT_EQ(l.w, 640);
                EXPECT_EQ(l.h, 480);
            }
            // What rsvg-convert draws at exactly these pixels ...
            Surface converted = convertedDrawing(drawingFile(kArt, id), dw, dh);
            ASSERT_TRUE(converted);
            EXPECT_LT(meanDifference(pic, converted.get()), 0.5);
            // ... and not the 2x set brought down.
            if (id != 44) {
                cairo_surface_t* fromTwo = two.picture(id);
                const Size td = deviceSize(l.w, l.h, 2);
                ASSERT_EQ(cairo_image_surface_get_width(fromTwo), td.w);
                cairo_surface_t* shrunk = shrunkByArea(fromTwo, dw, dh);
                EXPECT_GT(meanDifference(pic, shrunk), 0.2);
                cairo_surface_destroy(shrunk);
            }
        }
        // Drawn once, when first needed.
        EXPECT_EQ(cat.decodes(19), 1);
        cat.picture(19);
        EXPECT_EQ(cat.decodes(19), 1);
        EXPECT_EQ(cat.decodes(20), 0);
    }
}

TEST(Scale, TheBannerIsDrawnFrameByFrameAtFractionalScales) {
    Catalogue one(AZ_ASSET_DIR, 1), cat(AZ_ASSET_DIR, 1.5);
    const Animation& gif = one.animation(45);
    const Animation& drawn = cat.animation(45);
    EXPECT_EQ(drawn.problem, "");
    ASSERT_EQ(drawn.frames.size(), gif.frames.size());
    EXPECT_EQ(drawn.delaysMs, gif.delaysMs);
    for (size_t i = 0; i < drawn.frames.size(); ++i) {
        cairo_surface_t* f = drawn.frames[i];
        EXPECT_EQ(cairo_image_surface_get_width(f), 702);
        EXPECT_EQ(cairo_image_surface_get_height(f), 90);
        EXPECT_EQ(logicalSize(f).w, 468);
        // Shrunk to scale 1 it is the GIF's frame but for the GIF's palette.
        cairo_surface_t* down = shrunkByArea(f, 468, 60);
        EXPECT_LT(meanDifference(down, gif.frames[i]), 6.0) << i;
        cairo_surface_destroy(down);
    }
}

TEST(Scale, EverySceneAtFractionalScalesShrunkLooksAsAtOne) {
    // Both brought down to the grid they share: at 1.5 every 3 x 3 device
    // pixels are 2 x 2 logical ones, at 1.25 and 1.75 every 5 x 5 and 7 x 7
    // are 4 x 4, as 2 x 2 are 1 at scale 2.
    Loaded one(1);
    for (auto [k, n] : {std::pair{1.25, 4}, {1.5, 2}, {1.75, 4}}) {
        Loaded at(k);
        const int m = static_cast<int>(std::lround(n * k));
        for (const auto& w : windowTable()) {
            cairo_surface_t* a = renderScene(one.host.runtime(), one.scene(w.name));
            cairo_surface_t* b = renderScene(at.host.runtime(), at.scene(w.name));
            EXPECT_LT(meanDifferenceOnGrid(a, n, b, m, w.widthPx() / n, w.heightPx() / n), 3.0) << w.name << " at " << k;
            cairo_surface_destroy(a);
            cairo_surface_destroy(b);
        }
    }
}

TEST(Scale, BevelsLieOnWholeDevicePixels) {
    // A list box and a check box: each one-pixel ring of their sunken
    // borders covers whole device pixels in one colour at every scale.
    SceneDef d;
    d.desc.window = WindowDesc{"Bevels", "Bevels", 3000, 1800, Border::FixedSingle, 0, 0x00663300, 0, true};
    d.desc.controls = {listBox("List1").at(15 * 11, 15 * 7, 15 * 97, 15 * 63),
                       checkBox("Check1").at(15 * 123, 15 * 41, 15 * 60, 15 * 17)};
    for (double k : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(k);
        Host host({d}, testing::paintedWith(nullptr, k));
        cairo_surface_t* s = renderScene(host.runtime(), host.runtime().loadHidden("Bevels"));
        cairo_surface_flush(s);
        auto at = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] |
                   0xFF000000u;
        };
        // Left and top edges of each box: outer ring then inner ring.
        const struct { int x, y, w, h; } boxes[] = {{11, 7, 97, 63}, {123, 41 + (17 - 13) / 2, 13, 13}};
        for (const auto& b : boxes) {
            const int midY = toDevice(b.y + b.h / 2, k), midX = toDevice(b.x + b.w / 2, k);
            for (int ring = 0; ring < 2; ++ring) {
                const uint32_t want = argbOf(sysColor(ring == 0 ? 16 : 21));
                for (int d = toDevice(b.x + ring, k); d < toDevice(b.x + ring + 1, k); ++d)
                    EXPECT_EQ(at(d, midY), want) << "column " << d;
                for (int d = toDevice(b.y + ring, k); d < toDevice(b.y + ring + 1, k); ++d)
                    EXPECT_EQ(at(midX, d), want) << "row " << d;
            }
        }
        cairo_surface_destroy(s);
    }
}

}  // namespace
}  // namespace az
