// The asset catalogue with the pictures the build rendered, and text that
// must fit the labels of every scene.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/host.h"
#include "assets/catalogue.h"
#include "runtime/painter.h"
#include "runtime/text.h"
#include "scenes/scenes.h"
#include "support/caption_fit.h"

namespace az {
namespace {

TEST(Catalogue, EveryAssetHasItsSizeAndIsDecodedOnce) {
    Catalogue cat(AZ_ASSET_DIR);
    for (const auto& r : assetRecords()) {
        SCOPED_TRACE("asset " + std::to_string(r.id));
        cairo_surface_t* s = r.kind == AssetKind::Vector ? cat.picture(r.id, 694, 547) : cat.picture(r.id);
        ASSERT_NE(s, nullptr);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        if (r.kind == AssetKind::Vector) {
            EXPECT_EQ(w, 694);
            EXPECT_EQ(h, 547);
            EXPECT_EQ(cairo_image_surface_get_width(cat.picture(r.id, 686, 613)), 686);
            continue;
        }
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
        // Opaque pictures cover every pixel; the others show what lies beneath.
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        int clear = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                clear += (reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x] >> 24) == 0;
        if (!r.transparent) {
            EXPECT_EQ(clear, 0);
        } else if (r.id != 34) {  // the map fills its picture
            EXPECT_GT(clear, 0);
        }
        if (r.kind == AssetKind::Icon) {
            cairo_surface_t* small = cat.picture(r.id, 16, 16);
            ASSERT_NE(small, nullptr);
            EXPECT_EQ(cairo_image_surface_get_width(small), 16);
        }
    }
    // Asked again, by every scene that uses them: no second decode.
    for (int i = 0; i < 6; ++i) cat.picture(1);
    EXPECT_EQ(cat.decodes(1), 1);
    EXPECT_EQ(cat.picture(1), cat.picture(1));
}

// The word pictures are drawn whole: no letter, accent, outline or depth runs
// off the edge of its picture, in any of the rendered sets.
TEST(Catalogue, LetteringStaysInsideItsPicture) {
    for (double scale : {1.0, 2.0, 3.0}) {
        Catalogue cat(AZ_ASSET_DIR, scale);
        for (int id : {18, 19, 20, 21, 22, 33, 39}) {
            SCOPED_TRACE("asset " + std::to_string(id) + " at scale " + std::to_string(scale));
            cairo_surface_t* s = cat.picture(id);
            ASSERT_NE(s, nullptr);
            cairo_surface_flush(s);
            const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            const unsigned char* d = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            auto alpha = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(d + y * stride)[x] >> 24; };
            int inked = 0;
            for (int x = 0; x < w; ++x) inked += (alpha(x, 0) != 0) + (alpha(x, h - 1) != 0);
            for (int y = 0; y < h; ++y) inked += (alpha(0, y) != 0) + (alpha(w - 1, y) != 0);
            EXPECT_EQ(inked, 0);
        }
    }
}

// Every čárka and háček of the yellow lettering stands apart from its
// letter: its yellow face is a patch of its own, dark all round, above the
// letters, at every display scale.
TEST(Catalogue, AccentsStandApartFromTheirLetters) {
    const struct {
        int id;
        int accents;
    } words[] = {{18, 1}, {19, 1}, {20, 2}, {21, 0}, {39, 2}};
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        Catalogue cat(AZ_ASSET_DIR, scale);
        for (const auto& word : words) {
            SCOPED_TRACE("asset " + std::to_string(word.id) + " at scale " + std::to_string(scale));
            cairo_surface_t* s = cat.picture(word.id);
            ASSERT_NE(s, nullptr);
            cairo_surface_flush(s);
            const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            const unsigned char* d = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            // The face: pale yellow to orange, opaque.
            auto face = [&](int x, int y) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
                return (p >> 24) > 200 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 120;
            };
            // The patches of face, each its bounding box and size.
            struct Patch {
                int x0, y0, x1, y1, n;
            };
            std::vector<Patch> patches;
            std::vector<char> seen(size_t(w) * size_t(h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (seen[size_t(y) * w + x] || !face(x, y)) continue;
                    Patch p{x, y, x, y, 0};
                    std::vector<std::pair<int, int>> todo{{x, y}};
                    seen[size_t(y) * w + x] = 1;
                    while (!todo.empty()) {
                        auto [cx, cy] = todo.back();
                        todo.pop_back();
                        p = {std::min(p.x0, cx), std::min(p.y0, cy), std::max(p.x1, cx), std::max(p.y1, cy), p.n + 1};
                        for (auto [nx, ny] : {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}})
                            if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[size_t(ny) * w + nx] && face(nx, ny)) {
                                seen[size_t(ny) * w + nx] = 1;
                                todo.push_back({nx, ny});
                            }
                    }
                    patches.push_back(p);
                }
            // The letters are the big patches; an accent is a small one whose
            // foot lies above the tops of the letters.
            int top = h, biggest = 0;
            for (const Patch& p : patches) biggest = std::max(biggest, p.n);
            for (const Patch& p : patches)
                if (p.n > biggest / 3) top = std::min(top, p.y0);
            int accents = 0;
            for (const Patch& p : patches) accents += p.n > 2 && p.n <= biggest / 3 && p.y1 < top;
            EXPECT_EQ(accents, word.accents);
        }
    }
}

// The credits show the 468-pixel banner centred in a 457-pixel box, 5
// columns cut at the left and 6 at the right: its yellow frame line lies in
// what shows, on both sides, at every scale.
TEST(Catalogue, TheBannersFrameLineShowsOnBothSidesOfItsBox) {
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Catalogue cat(AZ_ASSET_DIR, scale);
        const auto& frames = cat.frames(45);
        ASSERT_FALSE(frames.empty());
        cairo_surface_t* s = frames.front();
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        const double k = cairo_image_surface_get_width(s) / 468.0;
        const int row = static_cast<int>(30 * k);
        auto yellowIn = [&](int from, int to) {  // logical columns
            for (int x = static_cast<int>(from * k); x < static_cast<int>(to * k); ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(d + row * stride)[x];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 170 && (p & 0xFF) < 100) return true;
            }
            return false;
        };
        EXPECT_TRUE(yellowIn(5, 12)) << "left side";
        EXPECT_TRUE(yellowIn(455, 462)) << "right side";
    }
}

TEST(Catalogue, CursorsCarryTheirHotSpotsIconsTheirCentre) {
    Catalogue cat(AZ_ASSET_DIR);
    struct {
        int id, x, y;
    } spots[] = {{9, 15, 8}, {10, 4, 16}, {11, 12, 1}, {12, 15, 4}, {13, 24, 7}, {14, 12, 1}, {15, 15, 14}, {43, 16, 16}};
    for (auto s : spots) {
        auto img = cat.cursorImage(s.id);
        ASSERT_TRUE(img) << s.id;
        EXPECT_EQ(img->w, 32);
        EXPECT_EQ(img->hotX, s.x) << s.id;
        EXPECT_EQ(img->hotY, s.y) << s.id;
        // The hot spot lies on the drawing, not on a clear pixel beside it
        // (the smiley's centre is its face).
        EXPECT_GT(img->argb[size_t(s.y * 32 + s.x)] >> 24, 0u) << s.id;
    }
    EXPECT_FALSE(cat.cursorImage(24));
}

TEST(Catalogue, BannerFramesAreLeftInPlaceOutsideTheirBand) {
    Catalogue cat(AZ_ASSET_DIR);
    const auto& frames = cat.frames(45);
    ASSERT_EQ(frames.size(), 19u);
    auto px = [](cairo_surface_t* s, int x, int y) {
        cairo_surface_flush(s);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    };
    int outside = 0, changedInside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 468; ++x) {
            const bool band = y >= 10 && y < 50;
            if (!band) outside += px(frames[5], x, y) != px(frames[0], x, y);
            if (band) changedInside += px(frames[5], x, y) != px(frames[0], x, y);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(changedInside, 0);  // the wave moves
    EXPECT_EQ(cat.decodes(45), 1);
}

// Pictures asked for ahead are decoded in idle time, one a turn, each once:
// asking does not decode, and the painter then finds the same surface.
TEST(Catalogue, PicturesAskedForAheadAreDecodedOnceOneATurn) {
    Catalogue cat(AZ_ASSET_DIR);
    EXPECT_FALSE(cat.warmUp());
    cat.prepareLater(1);
    cat.prepareLater(44, 686, 613);  // the drawing, at a size a scene draws it
    cat.prepareLater(1);
    EXPECT_EQ(cat.decodes(1), 0);
    EXPECT_TRUE(cat.warmUp());
    EXPECT_EQ(cat.decodes(1), 1);
    EXPECT_EQ(cat.decodes(44), 0);
    EXPECT_TRUE(cat.warmUp());
    EXPECT_FALSE(cat.warmUp());
    EXPECT_EQ(cat.decodes(44), 1);
    cairo_surface_t* wall = cat.picture(1);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(cat.picture(44, 686, 613), cat.picture(44, 686, 613));
    // Asked for again once decoded, or first decoded for a frame and then
    // asked for: never a second decode.
    cat.prepareLater(1);
    EXPECT_FALSE(cat.warmUp());
    cat.picture(19);
    cat.prepareLater(19);
    EXPECT_TRUE(cat.warmUp());
    EXPECT_EQ(cat.decodes(19), 1);
    EXPECT_EQ(cat.decodes(1), 1);
    EXPECT_EQ(cat.decodes(44), 1);
    EXPECT_EQ(cat.picture(1), wall);
}

// A drawing uses the drawings of art/common/; each is read as the drawing
// itself is, so that whatever stands in place of one is refused at once and
// named, and the drawing looks as before when they are sound.
TEST(Catalogue, TheDrawingsADrawingUsesAreReadAsItIs) {
    namespace fs = std::filesystem;
    const fs::path art = fs::path(AZ_ASSET_DIR).parent_path() / "art";
    const fs::path dir = fs::path(::testing::TempDir()) / "az-drawing-parts";
    const std::string agent = fs::path(drawingFile(art.string(), 24)).filename().string();
    auto scratch = [&] {
        fs::remove_all(dir);
        fs::create_directories(dir / "common");
        fs::copy_file(art / agent, dir / agent);
        for (const auto& e : fs::directory_iterator(art / "common"))
            fs::create_symlink(e.path(), dir / "common" / e.path().filename());
        fs::remove(dir / "common/agent.svg");
        return dir / "common/agent.svg";
    };
    std::string why;
    Surface whole = renderDrawing((art / agent).string(), 155, 343, &why);
    ASSERT_TRUE(whole) << why;
    const fs::path part = scratch();
    fs::copy_file(art / "common/agent.svg", part);
    Surface copied = renderDrawing((dir / agent).string(), 155, 343, &why);
    ASSERT_TRUE(copied) << why;
    cairo_surface_flush(whole.get());
    cairo_surface_flush(copied.get());
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(whole.get()), cairo_image_surface_get_data(copied.get()),
                          size_t(cairo_image_surface_get_stride(whole.get())) * 343),
              0);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {"missing", [](const fs::path&) {}, "uses common/agent.svg: missing"},
        {"a named pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "uses common/agent.svg: is a named pipe"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "uses common/agent.svg: is a device"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "uses common/agent.svg: is a folder"},
        {"a drawing using itself",
         [](const fs::path& p) {
             std::ofstream(p) << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                 "<use xlink:href='agent.svg#agent'/></svg>";
         },
         "nested too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(scratch());
        why.clear();
        EXPECT_FALSE(renderDrawing((dir / agent).string(), 155, 343, &why));
        EXPECT_NE(why.find((dir / agent).string() + ": "), std::string::npos) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    fs::remove_all(dir);
}

// A picture of one colour, w x h, as a PNG file.
void writeBlock(const std::filesystem::path& file, int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
}

// A picture that an image stretches is drawn from its drawing at the size it
// is shown, never the rendered bitmap resampled; its outlines stay as wide
// as at its own size. Here the rendered agent is red and his drawing blue,
// with a black outline 10 pixels wide down its middle.
TEST(Catalogue, AStretchedPictureIsDrawnFromItsDrawingAtItsShownSize) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "az-stretched";
    fs::remove_all(dir);
    for (const char* set : {"assets", "assets@2x", "art"}) fs::create_directories(dir / set);
    writeBlock(dir / "assets/24.png", 155, 343, 1, 0, 0);
    writeBlock(dir / "assets@2x/24.png", 310, 686, 1, 0, 0);
    std::ofstream(dir / "art/24-agent.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='155' height='343'>"
                                               "<rect width='155' height='343' fill='#0000ff'/>"
                                               "<path d='M77.5,0 V343' stroke='#000000' stroke-width='10'/></svg>";
    constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;
    const struct {
        double scale;
        int w, h;  // as shown; 0 for its own size
        uint32_t colour;
    } cases[] = {
        {1, 0, 0, kRed},      {1, 310, 686, kBlue},   {1, 100, 220, kBlue}, {2, 0, 0, kRed}, {2, 310, 686, kBlue},
        {2, 100, 220, kBlue}, {1.5, 310, 686, kBlue}, {1, 155, 343, kRed},  // asked for at its own size: the rendered picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.w << " x " << c.h);
        std::vector<std::string> said;
        Catalogue cat((dir / "assets").string(), c.scale);
        cat.setLogSink([&](const std::string& line) { said.push_back(line); });
        cairo_surface_t* s = cat.picture(24, c.w, c.h);
        ASSERT_NE(s, nullptr);
        const int w = c.w ? c.w : 155, h = c.h ? c.h : 343;
        const Size logical = logicalSize(s);
        EXPECT_EQ(logical.w, w);
        EXPECT_EQ(logical.h, h);
        // Device pixels one for one: the painter does not resample it.
        const Size device{int(std::lround(w * c.scale)), int(std::lround(h * c.scale))};
        ASSERT_EQ(cairo_image_surface_get_width(s), device.w);
        ASSERT_EQ(cairo_image_surface_get_height(s), device.h);
        EXPECT_EQ(pixelAt(s, device.w / 8, device.h / 2), c.colour);
        EXPECT_TRUE(said.empty());
        if (c.colour != kBlue) continue;
        // The outline is 10 pixels wide at the scale, whatever the stretch.
        const int mid = device.w / 2, half = int(5 * c.scale);
        EXPECT_EQ(pixelAt(s, mid - half + 2, device.h / 2), kBlack);
        EXPECT_EQ(pixelAt(s, mid + half - 2, device.h / 2), kBlack);
        EXPECT_EQ(pixelAt(s, mid - half - 3, device.h / 2), kBlue);
        EXPECT_EQ(pixelAt(s, mid + half + 3, device.h / 2), kBlue);
    }
    // Without its drawing, the rendered picture, which the painter
    // stretches, and one line that says why.
    fs::remove(dir / "art/24-agent.svg");
    std::vector<std::string> said;
    Catalogue cat((dir / "assets").string(), 1);
    cat.setLogSink([&](const std::string& line) { said.push_back(line); });
    cairo_surface_t* s = cat.picture(24, 100, 220);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(logicalSize(s).w, 155);
    EXPECT_EQ(pixelAt(s, 10, 10), kRed);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("24-*.svg"), std::string::npos) << said[0];
    EXPECT_EQ(cat.picture(24, 100, 220), s);
    EXPECT_EQ(said.size(), 1u) << "said once";
    fs::remove_all(dir);
}

// Every stretched picture of every scene (the agent in six, the lieutenant
// in two, the inventory's items) comes to the painter drawn at the size it
// is shown, at the display scales of the rendered sets and between them.
TEST(Catalogue, EveryStretchedPictureOfEverySceneComesAtItsShownSize) {
    // What the painter asks for and what it is given.
    struct Recorder : PictureSource {
        explicit Recorder(Catalogue& c) : cat(c) {}
        cairo_surface_t* picture(int asset, int w, int h) override {
            cairo_surface_t* s = cat.picture(asset, w, h);
            given[{asset, w, h}] = s;
            return s;
        }
        Catalogue& cat;
        std::map<std::tuple<int, int, int>, cairo_surface_t*> given;
    };
    std::vector<SceneDef> scenes = gameScenes();
    // Every control shown, so that each stretched picture is painted.
    for (SceneDef& d : scenes)
        for (ControlDesc& c : d.desc.controls) c.visible = true;
    for (double scale : {1.0, 2.0, 1.5}) {
        Catalogue cat(AZ_ASSET_DIR, scale);
        std::vector<std::string> said;
        cat.setLogSink([&](const std::string& line) { said.push_back(line); });
        int stretched = 0;
        for (const SceneDef& d : scenes) {
            SCOPED_TRACE(testing::Message() << d.desc.window.name << " at " << scale);
            Recorder rec(cat);
            HostOptions options;
            options.pictures = &rec;
            options.scale = scale;
            Host host(scenes, options);
            cairo_surface_destroy(renderScene(host.runtime(), host.runtime().loadHidden(d.desc.window.name)));
            for (const ControlDesc& c : d.desc.controls) {
                if (c.kind != ControlKind::Image || !c.stretch || !c.picture) continue;
                if (assetRecord(c.picture).kind != AssetKind::Picture) continue;
                SCOPED_TRACE(c.name);
                const int w = twipsToPx(c.width), h = twipsToPx(c.height);
                auto it = rec.given.find({c.picture, w, h});
                if (it == rec.given.end()) {
                    ADD_FAILURE() << "not asked for at " << w << " x " << h;
                    continue;
                }
                ++stretched;
                ASSERT_NE(it->second, nullptr);
                // Its device pixels, as every picture drawn at run time.
                EXPECT_EQ(cairo_image_surface_get_width(it->second), std::lround(w * scale));
                EXPECT_EQ(cairo_image_surface_get_height(it->second), std::lround(h * scale));
                EXPECT_EQ(logicalSize(it->second).w, w);
                EXPECT_EQ(logicalSize(it->second).h, h);
            }
        }
        EXPECT_GE(stretched, 9) << "the agent in six scenes, the lieutenant in two, the aiming agent";
        EXPECT_TRUE(said.empty()) << said.front();
    }
}

// Every label caption of every scene, and every caption a handler writes,
// lays out in its label without a line cut off.
TEST(Text, EveryCaptionFitsItsLabel) {
    std::map<std::string, std::map<std::string, const ControlDesc*>> labels;
    auto scenes = gameScenes();
    std::vector<std::string> problems;
    auto check = [&](const std::string& where, const ControlDesc& c, const std::string& text) {
        if (const std::string why = labelMisfit(c, text); !why.empty()) problems.push_back(where + " \"" + text + "\": " + why);
    };
    for (const auto& s : scenes)
        for (const auto& c : s.desc.controls) {
            if (c.kind != ControlKind::Label) continue;
            labels[s.desc.window.name][c.name] = &c;
            if (!c.caption.empty()) check(s.desc.window.name + "." + c.name, c, c.caption);
        }
    // Captions written by handlers, as their steps write them.
    int written = 0;
    std::function<void(const std::string&, const Steps&)> walk = [&](const std::string& own, const Steps& steps) {
        for (const Step& st : steps) {
            if (st.op == Step::Say) {
                const std::string sn = st.target->scene.empty() ? own : st.target->scene;
                auto lit = labels[sn].find(st.target->name);
                if (lit == labels[sn].end()) {
                    problems.push_back(st.target->display(own) + " (written): no such label");
                    continue;
                }
                check(st.target->display(own) + " (written)", *lit->second, st.text);
                ++written;
            }
            walk(own, st.then);
            walk(own, st.otherwise);
            for (const auto& c : st.cases) walk(own, c);
        }
    };
    for (const auto& s : scenes)
        for (const auto& h : s.handlers) walk(s.desc.window.name, h.steps);
    EXPECT_GT(written, 0);  // the dialogue chains that rewrite a label are found
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(Text, CzechRendersWithTheMappedFonts) {
    EXPECT_STREQ(familyFor("MS Sans Serif"), "Liberation Sans");
    EXPECT_STREQ(familyFor("Verdana"), "DejaVu Sans");
    // Every letter of the alphabet's accented set is in the fonts: no
    // missing-glyph boxes (pango reports unknown glyphs).
    const std::string all = "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýž";
    for (const char* face : {"MS Sans Serif", "Verdana"}) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        PangoLayout* layout = makeLayout(cr, Font{face, true}, all, 0, 0);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << face;
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    // One measured fit: the hippie's greeting in its 105 px label.
    EXPECT_LE(measureText(Font{"MS Sans Serif", true}, "Nazdar hypízáku !", 0).widestPx, 105);
}

}  // namespace
}  // namespace az
