// Painting: borders, corners, images, icons, clips, transforms, HiDPI.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "ombrix/ui/pixel_image.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace paint_test {

using namespace ombrix::ui;

namespace {

// A view whose tree is whatever the test's lambda returns. build runs again whenever the window is
// drawn anew, so a lambda that captures shared or referenced state picks up changes made between
// two draws. Locals captured by reference are declared before the TestWindow and so outlive it.
// build must be set, since calling an empty std::function throws.
struct Scripted {
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

// create_directories accepts a directory that already exists, so tests may call this in any order
// and again on later runs. Files stay behind and are overwritten, which means each test needs file
// names of its own. "missing.png" must not be written here by anyone, as Images.DecodeEveryFormat
// relies on its absence.
std::filesystem::path temp_dir() {
    auto d = std::filesystem::temp_directory_path() / "ombrix_ui_paint";
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

// to_u32 packs red, green, blue, alpha from the highest byte down, the order pixel_at also
// returns, so the expected values of the tests below read as 0xRRGGBBAA.
TEST(Colors, HexAndHsla) {
    // rgb takes no alpha and fills in ff, while rgba on the next line reads alpha from its lowest
    // byte.
    EXPECT_EQ(rgb(0x89b4fa).to_u32(), 0x89b4faffu);
    EXPECT_EQ(rgba(0x11111baa).to_u32(), 0x11111baau);
    // Hue is a fraction of a full turn: 0 is red and a third of the way round is green.
    EXPECT_EQ(hsla(0, 1, 0.5f, 1).to_u32(), 0xff0000ffu);
    // Alpha 0.5 is 127.5 of 255 and is expected to round up to 128, or 0x80.
    EXPECT_EQ(hsla(1.0f / 3, 1, 0.5f, 0.5f).to_u32(), 0x00ff0080u);
    // With lightness 1 the result is white whatever the hue.
    EXPECT_EQ(hsla(0, 0, 1, 1).to_u32(), 0xffffffffu);
}

// Three separate areas in one window: a bordered box from (10, 10) to (110, 110), a clipping box
// from x 150 to 200, and a canvas starting at x 250 that paints under a transform. They don't
// overlap where they are sampled, so a failing pixel points to one feature.
TEST(Painting, BordersCornersClipsAndTransforms) {
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(div()
                       .id("box")
                       .absolute()
                       .left(10)
                       .top(10)
                       .size(100)
                       .bg(rgb(0x0000ff))
                       .border_l(10)
                       .border_t_1()
                       .border_color(rgb(0xff0000))
                       .rounded_br(40))
            .child(div().id("clip").absolute().left(150).top(10).size(50).overflow_hidden().child(
                div().w(200).h(50).flex_shrink_0().bg(rgb(0x00ff00))))
            .child(canvas([](Bounds b, Window& w) {
                       // The transform scales first and then moves: a point p lands at 2p + (250,
                       // 10). The 10×10 quad at the origin therefore covers (250, 10) to (270,
                       // 30), which is why the canvas passes its own corner as the offset and
                       // draws from zero.
                       w.with_transform({2, {b.left(), b.top()}}, [&] {
                           w.paint_quad({{{0, 0}, {10, 10}}, {}, rgb(0xffff00), {}, {}});
                       });
                   })
                       .absolute()
                       .left(250)
                       .top(10)
                       .size(50));
    }});
    TestWindow w(app, v, {320, 130});
    // Borders lie inside the box. The left one is 10 wide and takes x 10 to 20; the top one is a
    // single unit, y 10 to 11, so it is sampled at 10.5.
    EXPECT_EQ(w.pixel_at({12, 50}), 0xff0000ffu);     // left border
    EXPECT_EQ(w.pixel_at({50, 10.5f}), 0xff0000ffu);  // top border
    EXPECT_EQ(w.pixel_at({50, 50}), 0x0000ffffu);     // inside
    // The radius of 40 puts the corner's centre at (70, 70). The sample is 38 away on both axes,
    // about 53.7 in a straight line, so it lies outside the arc though still inside the box's
    // rectangle.
    EXPECT_EQ(w.pixel_at({108, 108}), 0x000000ffu);   // cut off by the rounded corner
    EXPECT_EQ(w.pixel_at({190, 30}), 0x00ff00ffu);    // inside the clip
    // The green child is 200 wide and flex_shrink_0 keeps it so. Without that it could shrink to
    // the 50 of its parent, and this pixel would be black even if nothing clipped it.
    EXPECT_EQ(w.pixel_at({210, 30}), 0x000000ffu);    // clipped away
    EXPECT_EQ(w.pixel_at({268, 28}), 0xffff00ffu);    // scaled ×2
    EXPECT_EQ(w.pixel_at({272, 32}), 0x000000ffu);
    ASSERT_TRUE(w.save_png((temp_dir() / "borders.png").string()));
}

// The column stacks from the top: the png at its natural height takes y 0 to 20, the 100×100 box
// 20 to 120, the icon 120 to 140. The sampled points below depend on these heights, so changing
// one child moves those after it.
TEST(Painting, ImagesFitTheirBoxAndIconsTakeTheTextColour) {
    auto dir = temp_dir();
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((dir / "wide.png").string())));
    ASSERT_TRUE(red.save(QString::fromStdString((dir / "wide.jpg").string())));
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // window loads it. The shape is filled black, so a green pixel later can come from the
        // text colour alone.
        std::ofstream svg(dir / "icon.svg");
        svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="black"/></svg>)";
    }
    App app({.manual_clock = true});
    std::string png = (dir / "wide.png").string(), jpg = (dir / "wide.jpg").string(),
                svg = (dir / "icon.svg").string();
    // items_start keeps the children from being stretched across the column, so the png can keep
    // its own width of 40. The path that cannot be loaded comes last, where the box it takes does
    // not shift the sampled points.
    auto v = app.make_value(Scripted{[=](Window&) {
        return div()
            .size_full()
            .flex_col()
            .items_start()
            .bg(rgb(0xffffff))
            .child(img(png))
            .child(div().id("boxed").size(100).child(img(jpg).size_full()))
            .child(div().text_color(rgb(0x00ff00)).child(svg_icon(svg).size(20)))
            .child(img("/no/such/image.png").size(10));
    }});
    TestWindow w(app, v, {200, 200});
    // The image's element is looked up by its path, so the same path used twice in the tree would
    // give two records and fail the size check.
    auto recs = w.find_all(png);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].bounds.size, (Size{40, 20}));  // natural size
    // 40×20 into 100×100: 100×50, centred vertically.
    EXPECT_EQ(w.pixel_at({50, 20 + 10}), 0xffffffffu);
    // The scaled picture spans y 45 to 95 of the window, so this is near its middle. JPEG is lossy
    // and may shift the colour a little, hence a lower bound on the red byte in place of an exact
    // value.
    EXPECT_GT((w.pixel_at({50, 70}) >> 24) & 0xff, 0xf0u);  // red from the jpeg
    EXPECT_EQ(w.pixel_at({10, 130}), 0x00ff00ffu);          // tinted icon
    ASSERT_TRUE(w.save_png((dir / "images.png").string()));
}

TEST(Painting, PicturesFromPixelsBlendOrCoverAsTheirAlphaSays) {
    // Two 2×1 pictures over a blue window: one opaque (copied as it is),
    // one with a clear and a half-covered pixel (blended).
    auto opaque = image_from_premultiplied_argb(2, 1, {0xff102030, 0xffa0b0c0});
    // Premultiplied means the colour bytes are already scaled by alpha: 0x80400000 is alpha 0x80
    // with red 0x40, so blending adds the red as it stands and must not multiply it again.
    auto translucent = image_from_premultiplied_argb(2, 1, {0x00000000, 0x80400000});
    ASSERT_TRUE(opaque && translucent);
    // A 2×2 picture needs four values and one is given. The result is empty, and the pixel list is
    // not padded or read past its end.
    EXPECT_FALSE(image_from_premultiplied_argb(2, 2, {0xff000000}));  // sizes do not match
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[&](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x0000ff))
            .child(canvas([&](Bounds, Window& w) {
                       // The two pictures lie on rows 0 and 1, one unit per picture pixel, so
                       // nothing is resampled and the colours can be compared exactly.
                       w.paint_image(*opaque, {{0, 0}, {2, 1}});
                       w.paint_image(*translucent, {{0, 1}, {2, 1}});
                   }).size_full());
    }});
    TestWindow w(app, v, {4, 4});
    // Pixels go in as 0xAARRGGBB and are read back as 0xRRGGBBAA, so 0xff102030 returns as
    // 0x102030ff.
    EXPECT_EQ(w.pixel_at({0, 0}), 0x102030ffu);
    EXPECT_EQ(w.pixel_at({1, 0}), 0xa0b0c0ffu);
    // A fully clear pixel leaves the blue beneath untouched; copying it instead of blending would
    // give black here.
    EXPECT_EQ(w.pixel_at({0, 1}), 0x0000ffffu);
    // The half-covered pixel adds its red 0x40 to what is left of the blue: 255 × (255 − 128) /
    // 255 = 127, or 0x7f.
    EXPECT_EQ(w.pixel_at({1, 1}), 0x40007fffu);
}

// paint_picture records into an image of its own while a frame is being painted. The test
// surrounds that call with a mask, a scale and a fade, then checks both that none of them reach
// the picture and that the frame's own state is intact afterwards. The window's scale of 2 also
// shows that the picture is kept at device resolution.
TEST(Painting, APictureHoldsWhatWasPaintedIntoItAndIsPaintedLikeAnImage) {
    App app({.manual_clock = true});
    std::shared_ptr<const RenderImage> picture;
    // picture is captured by reference, so the image made during painting can still be inspected
    // once the window is drawn.
    auto v = app.make_value(Scripted{[&](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x0000ff))
            .child(canvas([&](Bounds, Window& w) {
                       w.paint_quad({{{0, 0}, {4, 4}}, {}, rgb(0xffffff), {}, {}});
                       // Nothing set around the call reaches into the picture.
                       w.with_content_mask({{0, 0}, {2, 2}}, [&] {
                           // Had the scale, the offset, the 2×2 mask or the half opacity leaked
                           // in, the red square would be cut, moved or faded, and the exact
                           // colours read from the picture below would not come out.
                           w.with_transform({3, {7, 7}}, [&] {
                               // push_opacity has no scope of its own, unlike the mask and
                               // transform, which end with their lambdas. The matching pop below
                               // must run before the transform's lambda returns, or the fade would
                               // carry on into the rest of the frame.
                               w.push_opacity(0.5f);
                               picture = w.paint_picture({20, 10}, rgb(0x00ff00), [&] {
                                   w.paint_quad({{{0, 0}, {5, 5}}, {}, rgb(0xff0000), {}, {}});
                                   // Past the picture's size: not kept.
                                   w.paint_quad({{{25, 0}, {5, 5}}, {}, rgb(0xff0000), {}, {}});
                               });
                               w.pop_opacity();
                           });
                       });
                       // The frame goes on as before the picture.
                       w.paint_quad({{{5, 0}, {4, 4}}, {}, rgb(0xffffff), {}, {}});
                       // Shown at (30, 40) in its own size, the picture covers x 30 to 50 and y 40
                       // to 50, with the red square in x 30 to 35 and y 40 to 45. The quad at x 25
                       // inside the picture would fall on x 55 to 60 if it were kept.
                       w.paint_image(picture, {{30, 40}, {20, 10}});
                   }).size_full());
    }});
    TestWindow w(app, v, {64, 64}, 2.0f);
    ASSERT_TRUE(picture);
    // The size is reported in the units passed to paint_picture, not in device pixels, which would
    // be 40×20 at this scale.
    EXPECT_EQ(picture->size(), (Size{20, 10}));
    EXPECT_EQ(w.pixel_at({1, 1}), 0xffffffffu);
    // This quad lies outside the 2×2 mask and is pure white, so the mask, the transform and the
    // opacity have all been undone by the time it is painted.
    EXPECT_EQ(w.pixel_at({6, 1}), 0xffffffffu);
    EXPECT_EQ(w.pixel_at({30.25f, 40.25f}), 0xff0000ffu);  // its first device pixel
    // At scale 2 this is device pixel (69, 89), the last one of the red square; the next sample at
    // 35.25 is already in the green ground. A picture kept at scale 1 and stretched could blur
    // this edge.
    EXPECT_EQ(w.pixel_at({34.75f, 44.75f}), 0xff0000ffu);
    EXPECT_EQ(w.pixel_at({35.25f, 40.25f}), 0x00ff00ffu);
    EXPECT_EQ(w.pixel_at({49.75f, 49.75f}), 0x00ff00ffu);  // its last device pixel
    EXPECT_EQ(w.pixel_at({50.25f, 45}), 0x0000ffffu);
    // Where the quad past the picture's width would have landed.
    EXPECT_EQ(w.pixel_at({58, 42}), 0x0000ffffu);
    // The surrounding transform would put the picture over this point, since 3 × 1 + 7 = 10 on x.
    // It stays blue because making a picture paints nothing into the window by itself.
    EXPECT_EQ(w.pixel_at({10, 30}), 0x0000ffffu);
}

// A width of zero is enough to make the picture empty, even with a height of 10. paint_picture
// then returns null and never runs the callback. got starts as true and painted as false, so a
// canvas that was never painted would fail the first check.
TEST(Painting, AnEmptyPictureIsNoneAndPaintsNothing) {
    App app({.manual_clock = true});
    bool painted = false;
    bool got = true;
    auto v = app.make_value(Scripted{[&](Window&) {
        return div().size_full().child(
            canvas([&](Bounds, Window& w) {
                got = w.paint_picture({0, 10}, rgb(0), [&] { painted = true; }) != nullptr;
            }).size_full());
    }});
    TestWindow w(app, v, {8, 8});
    EXPECT_FALSE(got);
    EXPECT_FALSE(painted);
}

// Unlike image_from_premultiplied_argb above, image_over_pixels takes a shared pointer to the
// pixels, so the image and its owner look at the same vector.
TEST(Painting, PicturesOverSharedPixelsShowThemAsTheyAreWhenPainted) {
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(
        std::vector<std::uint32_t>{0xff102030, 0x80400000});
    // Three pixels are asked for and the vector holds two. A null vector is refused in the same
    // way, so the result has to be tested before it is dereferenced unless, as two lines on, the
    // sizes are known to fit.
    EXPECT_FALSE(image_over_pixels(3, 1, pixels));  // sizes do not match
    EXPECT_FALSE(image_over_pixels(2, 1, nullptr));
    std::shared_ptr<const RenderImage> image = *image_over_pixels(2, 1, pixels);
    App app({.manual_clock = true});
    // image is captured by reference: assigning a new one below is enough for the next frame to
    // paint it.
    auto v = app.make_value(Scripted{[&](Window&) {
        return div().size_full().bg(rgb(0x0000ff)).child(canvas([&](Bounds, Window& w) {
                                                             w.paint_image(image, {{0, 0}, {2, 1}});
                                                         }).size_full());
    }});
    TestWindow w(app, v, {4, 4});
    EXPECT_EQ(w.pixel_at({0, 0}), 0x102030ffu);
    EXPECT_EQ(w.pixel_at({1, 0}), 0x40007fffu);
    // The owner paints into its pixels and hands a new image over them to
    // the next frame; the image lives on after the owner let go.
    (*pixels)[0] = 0xffa0b0c0;
    image = *image_over_pixels(2, 1, pixels);
    pixels.reset();
    // refresh marks the window as needing a new frame and draw produces it. The canvas runs again,
    // reads the replaced image and shows the changed first pixel, while the second keeps its
    // blended value.
    w.window().refresh();
    w.draw();
    EXPECT_EQ(w.pixel_at({0, 0}), 0xa0b0c0ffu);
    EXPECT_EQ(w.pixel_at({1, 0}), 0x40007fffu);
}

// Pixels are stored row by row, so in a picture 3 wide the pixel (x, y) is at index 3y + x. The
// part at (1, 1) thus starts at index 4, 0xff102030, and ends with index 5. The four leading
// values are nearly black and would stand out if the offset were wrong.
TEST(Painting, APartOfSharedPixelsShowsThatPart) {
    // A 3×2 picture; its lower right 2×1 part painted at the window's
    // corner.
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{
        0xff000001, 0xff000002, 0xff000003, 0xff000004, 0xff102030, 0xffa0b0c0});
    // Starting at x 2 with a width of 2 reaches 4, one past the picture's width of 3. It is
    // refused and not trimmed; so is the area without width on the next line.
    EXPECT_FALSE(image_over_pixels(3, 2, pixels, PixelArea{2, 1, 2, 1}));  // past the edge
    EXPECT_FALSE(image_over_pixels(3, 2, pixels, PixelArea{0, 0, 0, 1}));
    auto part = image_over_pixels(3, 2, pixels, PixelArea{1, 1, 2, 1}, true);
    ASSERT_TRUE(part);
    EXPECT_EQ((*part)->size(), (Size{2, 1}));
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[&](Window&) {
        return div().size_full().bg(rgb(0x0000ff)).child(canvas([&](Bounds, Window& w) {
                                                             w.paint_image(*part, {{0, 0}, {2, 1}});
                                                         }).size_full());
    }});
    TestWindow w(app, v, {4, 4});
    EXPECT_EQ(w.pixel_at({0, 0}), 0x102030ffu);
    EXPECT_EQ(w.pixel_at({1, 0}), 0xa0b0c0ffu);
    // The part is 2 wide, so the window's blue starts at x 2; reading on into the row would change
    // this pixel.
    EXPECT_EQ(w.pixel_at({2, 0}), 0x0000ffffu);
}

TEST(Images, DecodeEveryFormat) {
    auto dir = temp_dir();
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255));
    // The files are written by Qt and read back through RenderImage. What is compared is the size
    // and not the colour, since a lossy format such as JPEG need not return the exact value. The
    // format's name is added to each message because the loop shares the same checks.
    for (const char* ext : {"png", "jpg", "webp", "bmp"}) {
        auto path = (dir / (std::string("f.") + ext)).string();
        ASSERT_TRUE(image.save(QString::fromStdString(path))) << ext;
        auto loaded = RenderImage::load(path);
        ASSERT_TRUE(loaded) << ext << ": " << loaded.error().full_message();
        EXPECT_EQ((*loaded)->size(), (Size{6, 4})) << ext;
    }
    // Qt reads GIF but does not write it: a 1×1 GIF by hand.
    static const unsigned char gif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The length is passed explicitly because the data contains zero bytes; a view made from the
    // pointer alone would stop at the first of them.
    auto g = RenderImage::decode(std::string_view(reinterpret_cast<const char*>(gif), sizeof gif),
                                 "gif");
    ASSERT_TRUE(g);
    EXPECT_EQ((*g)->size(), (Size{1, 1}));
    auto missing = RenderImage::load((dir / "missing.png").string());
    ASSERT_FALSE(missing);
    // A failed load must name the file, so that the message is of use where it is logged far from
    // the call.
    EXPECT_NE(missing.error().full_message().find("missing.png"), std::string::npos);
    // Broken markup has to come back as an error, not as an image with nothing on it.
    EXPECT_FALSE(RenderImage::decode("<svg broken", "svg"));
}

// The saved file is read with QImage because it gives access to device pixels: 40 units at scale 2
// are 80 pixels, and the box of 10 fills pixels 0 to 19. Samples at 19 and 21 lie on either side
// of its edge.
TEST(Painting, HiDpiDoublesThePixels) {
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[](Window&) {
        return div().size_full().bg(rgb(0x000000)).child(div().size(10).bg(rgb(0xffffff)));
    }});
    TestWindow w(app, v, {40, 40}, 2.0f);
    ASSERT_TRUE(w.save_png((temp_dir() / "hidpi.png").string()));
    QImage saved(QString::fromStdString((temp_dir() / "hidpi.png").string()));
    EXPECT_EQ(saved.width(), 80);
    EXPECT_EQ(saved.pixelColor(19, 19), QColor(255, 255, 255));
    EXPECT_EQ(saved.pixelColor(21, 21), QColor(0, 0, 0));
}

TEST(Painting, OnlyTheChangedAreaIsRepainted) {
    App app({.manual_clock = true});
    auto color = std::make_shared<std::uint32_t>(0x336699);
    // The lambda copies the shared pointer and not the number, so writing through color below
    // changes what the next build sees.
    auto v = app.make_value(Scripted{[color](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(div().id("a").size(20).bg(rgb(*color)))
            .child(div().size(30).bg(rgb(0x123456)));
    }});
    TestWindow w(app, v, {200, 100});
    // render returns the area it repainted. On the first frame that is the whole window, and the
    // second call, with no draw in between, has nothing left to do.
    EXPECT_EQ(w.render(), (Bounds{{0, 0}, {200, 100}}));
    EXPECT_TRUE(w.render().empty());  // nothing changed
    *color = 0xff0000;
    // The box covers 0 to 20 and grows by one on each side to −1 to 21, which the window cuts to 0
    // to 21. The last column belongs to the neighbouring box that starts at x 20, so that box has
    // to be repainted there as well and keep its colour.
    w.draw();
    // The box and a pixel round it, where anti-aliased edges can reach.
    EXPECT_EQ(w.render(), (Bounds{{0, 0}, {21, 21}}));
    EXPECT_EQ(w.pixel_at({5, 5}), 0xff0000ffu);
    EXPECT_EQ(w.pixel_at({25, 5}), 0x123456ffu);
}

TEST(Painting, SmallCirclesLookLikeTheirOutline) {
    // Each circle is painted twice: once as is (small circles are stamped
    // from a cached raster) and once under a translation (painted from its
    // outline); the two must match pixel for pixel, also where a content
    // mask cuts them, at both scales, and for a translucent fill.
    struct Look {
        // Two opaque looks with a border, one of them with a half-unit diameter, and a translucent
        // one without any. Drawing the translucent fill twice or over its own edge would show as a
        // difference.
        float diameter;
        Rgba fill;
        float border;
        Rgba border_color;
    };
    const Look looks[] = {
        {14.0f, rgb(0x89b4fa), 2.0f, rgb(0x11111b)},
        {21.5f, rgb(0xf38ba8), 2.0f, rgb(0xf5e0dc)},
        {9.0f, rgba(0xffffff80), 0.0f, rgba(0x00000000)},
    };
    // A whole number, so both copies lie at the same place within a device pixel at either scale;
    // a fractional shift would change the anti-aliased edges and the copies could not be compared.
    // The largest circle ends at y 32, clear of the lower copy.
    constexpr float kShift = 40.0f;
    for (float scale : {1.0f, 2.0f}) {
        for (const Look& look : looks) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", diameter " << look.diameter);
            App app({.manual_clock = true});
            auto v = app.make_value(Scripted{[look](Window&) {
                return div()
                    .size_full()
                    .bg(rgb(0x202020))
                    .child(
                        canvas([look](Bounds, Window& w) {
                            const PaintQuad circle{
                                {{10.25f, 10.5f}, {look.diameter, look.diameter}},
                                Corners<float>::all(look.diameter / 2),
                                look.fill,
                                Edges<float>::all(look.border),
                                look.border_color};
                            auto both = [&] {
                                w.paint_quad(circle);
                                w.with_transform({1, {0, kShift}}, [&] { w.paint_quad(circle); });
                            };
                            both();
                            // The right one cut by a mask ending at its centre.
                            PaintQuad cut = circle;
                            cut.bounds.origin.x += 30;
                            // The mask ends at 40.25 plus the radius, which is the centre of the
                            // cut circle: 47.25 for a diameter of 14. It is 100 high, so it
                            // reaches over the shifted copy too.
                            w.with_content_mask({{40, 0}, {0.25f + look.diameter / 2, 100}}, [&] {
                                w.paint_quad(cut);
                                w.with_transform({1, {0, kShift}}, [&] { w.paint_quad(cut); });
                            });
                        })
                            .absolute()
                            .inset_0());
            }});
            TestWindow w(app, v, {80, 80}, scale);
            int worst = 0;
            // Steps of half a unit meet each device pixel of the range once at scale 2 and twice
            // at scale 1. The range holds the upper circles; the lower ones are read at y +
            // kShift.
            for (float y = 8; y < 36; y += 0.5f) {
                for (float x = 8; x < 70; x += 0.5f) {
                    const std::uint32_t a = w.pixel_at({x, y});
                    const std::uint32_t b = w.pixel_at({x, y + kShift});
                    // Shifts 8, 16 and 24 pick blue, green and red. Alpha, in the lowest byte, is
                    // left out. worst keeps the largest difference found in any of them.
                    for (int shift = 8; shift < 32; shift += 8) {
                        const int ca = static_cast<int>((a >> shift) & 0xff);
                        const int cb = static_cast<int>((b >> shift) & 0xff);
                        worst = std::max(worst, std::abs(ca - cb));
                    }
                }
            }
            // Three steps of 255 leave room for rounding between the two ways of painting, but not
            // for a shifted edge.
            EXPECT_LE(worst, 3);
            // The middle shows the fill; the box's corner does not.
            const float middle = 10.25f + look.diameter / 2;
            // Two blank halves would also match, so this makes sure that something was painted.
            // The corner sample then rules out a plain square: for a diameter of 9 it lies about 6
            // from the centre, beyond the radius of 4.5.
            EXPECT_NE(w.pixel_at({middle, 10.5f + look.diameter / 2}), 0x202020ffu);
            EXPECT_EQ(w.pixel_at({10.5f, 10.75f}), 0x202020ffu);
            // The cut circle shows left of its centre, and nothing right of it.
            const float cut_middle = middle + 30;
            EXPECT_NE(w.pixel_at({cut_middle - 1.5f, 10.5f + look.diameter / 2}), 0x202020ffu);
            EXPECT_EQ(w.pixel_at({cut_middle + 1.5f, 10.5f + look.diameter / 2}), 0x202020ffu);
        }
    }
}

TEST(Painting, StampedShapesLookLikeTheirOutline) {
    // Rounded quads, shadows and the round ends of segments are stamped
    // from cached rasters when untransformed; under a translation they are
    // painted from their outline. The two must match, also where a content
    // mask cuts them, at both scales.
    struct Case {
        const char* name;
        // The offset is added to the shape's coordinates and is not a transform, so the shape
        // still counts as untransformed. The translated copy is made by the caller around this
        // function.
        std::function<void(Window&, Point)> paint;  // at an offset
    };
    const Bounds box{{10.25f, 10.5f}, {56, 24}};
    auto at = [](Bounds b, Point o) { return b.offset(o); };
    // The lambdas refer to box and at, which are declared before the list and live as long. The
    // views below refer to an entry in turn, and each App ends within its pass of the loop.
    const Case cases[] = {
        {"a card: opaque box, even border",
         [&](Window& w, Point o) {
             w.paint_quad({at(box, o), Corners<float>::all(8), rgb(0x313244), Edges<float>::all(2),
                           rgb(0x89b4fa)});
         }},
        {"a pill: translucent box, thin border",
         [&](Window& w, Point o) {
             // A radius of 999 is far more than the 12 that fit into a box 24 high, so this case
             // also covers radii that have to be cut down to the box.
             w.paint_quad({at(box, o), Corners<float>::all(999), rgba(0xf38ba880),
                           Edges<float>::all(1), rgb(0xf5e0dc)});
         }},
        {"uneven border, one corner rounded",
         [&](Window& w, Point o) {
             w.paint_quad({at(box, o), {6, 0, 0, 0}, rgb(0x1e1e2e), {3, 0, 1, 0}, rgb(0xa6e3a1)});
         }},
        {"a shadow under a card",
         [&](Window& w, Point o) {
             const std::vector<BoxShadow> shadows = {{rgba(0x000000aa), {0, 4}, 6, -1},
                                                     {rgba(0x00000066), {0, 2}, 4, -2}};
             // Not opaque: a shadow under a translation keeps no cutout.
             w.paint_shadows(at(box, o), Corners<float>::all(8), shadows, false);
             w.paint_quad({at(box, o), Corners<float>::all(8), rgb(0x313244), {}, {}});
         }},
        {"round ends of separate segments",
         [&](Window& w, Point o) {
             // A path has no box to offset, so o is added to each point. The second move_to begins
             // where the first segment ended, so two round ends fall on the same spot.
             Path lines = Path::stroke(3);
             lines.move_to({12.25f + o.x, 14.5f + o.y}).line_to({40.5f + o.x, 30.25f + o.y});
             lines.move_to({40.5f + o.x, 30.25f + o.y}).line_to({64.75f + o.x, 12.5f + o.y});
             w.paint_path(lines, rgb(0xcba6f7));
         }},
    };
    constexpr float kShift = 50.0f;
    for (float scale : {1.0f, 2.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << c.name);
            App app({.manual_clock = true});
            auto v = app.make_value(Scripted{[&c](Window&) {
                return div()
                    .size_full()
                    .bg(rgb(0x202020))
                    .child(canvas([&c](Bounds, Window& w) {
                               c.paint(w, {0, 0});
                               w.with_transform({1, {0, kShift}}, [&] { c.paint(w, {0, 0}); });
                               // A copy to the right, cut by a mask through its middle.
                               w.with_content_mask({{80, 0}, {38.25f, 100}}, [&] {
                                   // The copy's box runs from x 80.25 to 136.25 and the mask ends
                                   // at 118.25, a quarter of the way into a unit. The cut edge is
                                   // therefore partly covered, and both ways of painting have to
                                   // agree on it.
                                   c.paint(w, {70, 0});
                                   w.with_transform({1, {0, kShift}}, [&] { c.paint(w, {70, 0}); });
                               });
                           })
                               .absolute()
                               .inset_0());
            }});
            TestWindow w(app, v, {150, 110}, scale);
            int worst = 0;
            int painted = 0;
            for (float y = 0; y < kShift; y += 0.5f) {
                for (float x = 0; x < 150; x += 0.5f) {
                    const std::uint32_t a = w.pixel_at({x, y});
                    const std::uint32_t b = w.pixel_at({x, y + kShift});
                    // Counts the samples of the upper half that differ from the ground. Without it
                    // a case that paints nothing would pass, since two empty halves are equal.
                    painted += a != 0x202020ffu;
                    for (int shift = 8; shift < 32; shift += 8) {
                        const int ca = static_cast<int>((a >> shift) & 0xff);
                        const int cb = static_cast<int>((b >> shift) & 0xff);
                        worst = std::max(worst, std::abs(ca - cb));
                    }
                }
            }
            EXPECT_GT(painted, 100);
            EXPECT_LE(worst, 3);
            // Nothing of the cut copy right of the mask.
            EXPECT_EQ(w.pixel_at({122, 22}), 0x202020ffu);
        }
    }
}

TEST(Painting, SeparateSegmentsAreStrokedAtEveryScale) {
    // Paths of separate segments take the fast line path when wider than a
    // device pixel: opaque ones keep their round ends, translucent thin ones
    // are blended once per line.
    struct Case {
        float scale;
        float width;
        Rgba color;
    };
    // Width times scale gives 2.4, 2, 4.8 and 1.2 device pixels, all above the one pixel where the
    // fast path starts. A case added here has to stay above it to test the same code.
    const Case cases[] = {
        {1.0f, 2.4f, rgb(0xcba6f7)},
        {2.0f, 1.0f, rgba(0xffffff88)},
        {2.0f, 2.4f, rgb(0xcba6f7)},
        {1.0f, 1.2f, rgba(0xffffff88)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", width " << c.width);
        App app({.manual_clock = true});
        auto v = app.make_value(Scripted{[c](Window&) {
            return div()
                .size_full()
                .bg(rgb(0x000000))
                .child(canvas([c](Bounds, Window& w) {
                           Path lines = Path::stroke(c.width);
                           // A horizontal line at y 20 and a vertical one at x 40 cross at (40,
                           // 20). Each move_to starts a segment of its own, so the path is two
                           // separate lines and not a polyline.
                           lines.move_to({10, 20}).line_to({70, 20});
                           lines.move_to({40, 5}).line_to({40, 35});
                           w.paint_path(lines, c.color);
                       })
                           .absolute()
                           .inset_0());
        }});
        TestWindow w(app, v, {80, 40}, c.scale);
        // Well away from the crossing and from the ends, so one line alone covers it. It serves as
        // the reference for the crossing below.
        const std::uint32_t on_line = w.pixel_at({25, 20});
        EXPECT_NE(on_line, 0x000000ffu);
        if (c.color.a >= 1.0f) {
            EXPECT_EQ(on_line, c.color.to_u32());
            // The round end reaches past the end point by half the width.
            EXPECT_NE(w.pixel_at({70.0f + c.width * 0.25f, 20}), 0x000000ffu);
        }
        // The widest line reaches 1.2 to each side, to y 21.2, and past its end to x 71.2, so both
        // this and the next sample must be untouched.
        EXPECT_EQ(w.pixel_at({25, 24}), 0x000000ffu);  // beside the line
        EXPECT_EQ(w.pixel_at({73, 20}), 0x000000ffu);  // past its end
        // Where the two lines cross, a translucent colour is blended twice.
        if (c.color.a < 1.0f) {
            // At full coverage, white with alpha 0x88 over black gives a red of 136 for one line
            // and about 200 for two. Filling the whole path in one go would make the two values
            // equal.
            EXPECT_GT(w.pixel_at({40, 20}) >> 24, on_line >> 24);  // red channel
        }
    }
}

TEST(Painting, SegmentsChainedEndToStartJoinRoundly) {
    // A polyline given piece by piece: the pieces share the disc where one
    // ends and the next starts, so the outer corner of the bend is filled.
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(canvas([](Bounds, Window& w) {
                       Path bend = Path::stroke(6);
                       bend.move_to({10, 30}).line_to({40, 10});
                       // Starts at exactly the point where the first piece ended. The coordinates
                       // have to be equal for the pieces to count as chained.
                       bend.move_to({40, 10}).line_to({70, 30});
                       w.paint_path(bend, rgb(0xcba6f7));
                   })
                       .absolute()
                       .inset_0());
    }});
    TestWindow w(app, v, {80, 40});
    // Two units above the joint, this point lies past the end of both segments when they are cut
    // off flat. It is covered by the disc of radius 3 around (40, 10) alone.
    EXPECT_EQ(w.pixel_at({40, 8}), rgb(0xcba6f7).to_u32());   // above the bend, round
    EXPECT_EQ(w.pixel_at({10, 28}), rgb(0xcba6f7).to_u32());  // the first end
    EXPECT_EQ(w.pixel_at({70, 28}), rgb(0xcba6f7).to_u32());  // the last end
    EXPECT_EQ(w.pixel_at({40, 20}), 0x000000ffu);             // under the bend
}

// The upper half is one paint_circles call, the lower half a quad per circle in the same order.
// The circles overlap, so a batch that grouped them by look to save work would give a different
// picture.
TEST(Painting, CircleBatchPaintsWhatItsQuadsPaint) {
    // A batch of overlapping circles of several looks (small ones stamped,
    // a large one painted from its outline between them, a translucent one
    // over them, a content mask cutting the right end) against the same
    // circles painted one quad each under a translation (from their
    // outlines), at both scales.
    struct Circle {
        Point centre;
        CircleLook look;
    };
    // A look lists its border colour before the border width, while PaintQuad below takes the
    // width first. The radius reaches to the outside of the border, so these circles have a fill
    // of radius 4.
    const CircleLook blue{6.0f, rgb(0x89b4fa), rgb(0x11111b), 2.0f};
    const CircleLook red{6.0f, rgb(0xf38ba8), rgb(0xf5e0dc), 2.0f};
    const CircleLook large{40.0f, rgb(0xa6e3a1), rgb(0x11111b), 2.0f};
    const CircleLook veil{4.5f, rgba(0xffffff80), rgba(0x00000000), 0.0f};
    // Centres on quarter pixels: stamps are placed to a quarter pixel.
    const std::vector<Circle> circles = {
        {{12.25f, 14.5f}, blue}, {{19.0f, 15.25f}, red},  {{25.75f, 13.75f}, blue},
        {{55.0f, 45.0f}, large}, {{31.5f, 18.25f}, blue}, {{37.5f, 14.0f}, red},
        {{34.0f, 16.0f}, veil},  {{96.25f, 15.5f}, blue}, {{101.0f, 18.0f}, red},
    };
    // The large circle ends at y 85, so the upper half stays clear of the lower one, and a whole
    // number keeps both at the same place within a pixel.
    constexpr float kShift = 100.0f;
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        App app({.manual_clock = true});
        auto v = app.make_value(Scripted{[circles](Window&) {
            return div()
                .size_full()
                .bg(rgb(0x202020))
                .child(canvas([circles](Bounds, Window& w) {
                           w.with_content_mask({{0, 0}, {100, 200}}, [&] {
                               CircleBatch batch;
                               for (const Circle& c : circles) batch.add(c.centre, c.look);
                               w.paint_circles(batch);
                               w.with_transform({1, {0, kShift}}, [&] {
                                   for (const Circle& c : circles) {
                                       const float r = c.look.radius;
                                       // The same circle as a quad: a square of twice the radius
                                       // around the centre with corners of the full radius. For
                                       // the first one that is origin (6.25, 8.5) and size 12.
                                       w.paint_quad(
                                           {{{c.centre.x - r, c.centre.y - r}, {2 * r, 2 * r}},
                                            Corners<float>::all(r),
                                            c.look.fill,
                                            Edges<float>::all(c.look.border_width),
                                            c.look.border});
                                   }
                               });
                           });
                       })
                           .absolute()
                           .inset_0());
        }});
        TestWindow w(app, v, {120, 200}, scale);
        int worst = 0;
        for (float y = 0; y < kShift; y += 0.5f) {
            for (float x = 0; x < 120; x += 0.5f) {
                const std::uint32_t a = w.pixel_at({x, y});
                const std::uint32_t b = w.pixel_at({x, y + kShift});
                for (int shift = 8; shift < 32; shift += 8) {
                    const int ca = static_cast<int>((a >> shift) & 0xff);
                    const int cb = static_cast<int>((b >> shift) & 0xff);
                    worst = std::max(worst, std::abs(ca - cb));
                }
            }
        }
        EXPECT_LE(worst, 3);
        // The order shows: the red circle over the blue one before it, the
        // blue one after the large circle over it, the mask cuts the end.
        EXPECT_EQ(w.pixel_at({16.5f, 15.0f}), rgb(0xf38ba8).to_u32());
        // 3 from the centre of the blue circle at (31.5, 18.25) and about 35 from that of the
        // large one, which would cover it if the stamped circles were all painted first.
        EXPECT_EQ(w.pixel_at({29.5f, 20.5f}), rgb(0x89b4fa).to_u32());
        EXPECT_EQ(w.pixel_at({55.0f, 45.0f}), rgb(0xa6e3a1).to_u32());
        // The centre of the last circle, one unit past the mask's edge at 100.
        EXPECT_EQ(w.pixel_at({101.0f, 18.0f}), 0x202020ffu);
    }
}

TEST(Painting, CircleBatchSharesLooksAndRepaintsWhereItChanged) {
    const CircleLook a{5.0f, rgb(0x89b4fa), rgb(0x11111b), 2.0f};
    const CircleLook b{5.0f, rgb(0xf38ba8), rgb(0x11111b), 2.0f};
    CircleBatch batch;
    batch.add({10, 10}, a);
    batch.add({30, 10}, b);
    batch.add({50, 20}, a);
    // Looks are stored once and circles refer to them by index: adding a, b, a leaves two looks,
    // and the third circle points back at index 0.
    ASSERT_EQ(batch.looks().size(), 2u);
    EXPECT_EQ(batch.circles()[2].look, 0u);
    // The centres reach from (10, 10) to (50, 20); with the radius of 5 added all round that is
    // (5, 5) to (55, 25).
    EXPECT_EQ(batch.bounds(), (Bounds{{5, 5}, {50, 20}}));

    App app({.manual_clock = true});
    auto moved = std::make_shared<float>(50.0f);
    auto v = app.make_value(Scripted{[a, b, moved](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(canvas([a, b, moved](Bounds, Window& w) {
                       CircleBatch circles;
                       circles.add({10, 10}, a);
                       circles.add({30, 10}, b);
                       circles.add({*moved, 20}, a);
                       w.paint_circles(circles);
                   })
                       .absolute()
                       .inset_0());
    }});
    TestWindow w(app, v, {200, 100});
    EXPECT_EQ(w.pixel_at({50, 20}), rgb(0x89b4fa).to_u32());
    // Reading a pixel has already painted the first frame, so render finds nothing left to do.
    EXPECT_TRUE(w.render().empty());  // the same batch again
    *moved = 150.0f;
    w.draw();
    // Taken before any pixel is read, as that would use up the pending repaint. It has to cover
    // the place the circle left as well as the new one, or the old circle would stay on screen.
    const Bounds damage = w.render();
    EXPECT_TRUE(damage.contains({50, 20}));
    EXPECT_TRUE(damage.contains({150, 20}));
    EXPECT_EQ(w.pixel_at({50, 20}), 0x000000ffu);
    EXPECT_EQ(w.pixel_at({150, 20}), rgb(0x89b4fa).to_u32());
}

TEST(Painting, CircleBatchOfMoreLooksThanTheStampCacheHolds) {
    // A thousand colours: the cache of stamps is emptied while the batch
    // is painted, and every circle still shows its own colour, also the
    // last one, in the first circle's look again.
    constexpr int kColumns = 30;
    constexpr int kRows = 34;
    constexpr float kHeight = 350.0f;
    // Each index gives its own colour, as the step is added anew each time: 0x100000, 0x100a03 and
    // so on. The largest index, 1019, stays well below 0xffffff, so nothing spills out of the 24
    // bits.
    auto fill_of = [](int i) { return rgb(0x100000u + static_cast<std::uint32_t>(i) * 0x0a03u); };
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[fill_of](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(canvas([fill_of](Bounds, Window& w) {
                       CircleBatch batch;
                       for (int i = 0; i < kColumns * kRows; ++i) {
                           // Centres are 10 apart with a radius of 4, which leaves a gap of 2
                           // between circles. Index 31 is column 1 of row 1, at (15, 15). The
                           // check at the end computes the centres with the same formula.
                           const Point centre{5.0f + 10.0f * static_cast<float>(i % kColumns),
                                              5.0f + 10.0f * static_cast<float>(i / kColumns)};
                           batch.add(centre, {4.0f, fill_of(i), rgb(0xffffff), 1.0f});
                       }
                       // The grid's last row is at y 335, so this circle has a row to itself. Its
                       // look was first used 1020 circles earlier and has to be found or made
                       // again.
                       batch.add({5.0f, 345.0f}, {4.0f, fill_of(0), rgb(0xffffff), 1.0f});
                       w.paint_circles(batch);
                   })
                       .absolute()
                       .inset_0());
    }});
    TestWindow w(app, v, {300, kHeight});
    EXPECT_EQ(w.pixel_at({5.0f, 345.0f}), fill_of(0).to_u32());
    for (int i = 0; i < kColumns * kRows; ++i) {
        const Point centre{5.0f + 10.0f * static_cast<float>(i % kColumns),
                           5.0f + 10.0f * static_cast<float>(i / kColumns)};
        // An assertion and not an expectation, so a broken cache is reported once and not a
        // thousand times.
        ASSERT_EQ(w.pixel_at(centre), fill_of(i).to_u32()) << "circle " << i;
    }
}

TEST(Painting, CircleBatchFollowsOpacityAndTransform) {
    // The same circles as a batch (top) and as quads (bottom), under a
    // faded opacity or a scaling transform: they match.
    struct Case {
        float opacity;
        float scale;
    };
    // One case fades without scaling and the other scales without fading, so a mismatch points to
    // one of the two. The window itself stays at scale 1.
    const Case cases[] = {{0.5f, 1.0f}, {1.0f, 2.0f}};
    const CircleLook look{6.0f, rgb(0x89b4fa), rgb(0xf5e0dc), 2.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << ", scale " << c.scale);
        App app({.manual_clock = true});
        auto v = app.make_value(Scripted{[c, look](Window&) {
            return div()
                .size_full()
                .bg(rgb(0x000000))
                .child(
                    canvas([c, look](Bounds, Window& w) {
                        w.push_opacity(c.opacity);
                        w.with_transform({c.scale, {0, 0}}, [&] {
                            CircleBatch batch;
                            batch.add({10.0f, 10.0f}, look);
                            batch.add({16.0f, 12.0f}, look);
                            w.paint_circles(batch);
                            // The quads lie 30 below the batch, measured before the transform.
                            // Under the scale of 2 this becomes 60, which is why the comparison
                            // below uses 30 × c.scale for both its range and its shift.
                            for (const Point centre : {Point{10.0f, 40.0f}, Point{16.0f, 42.0f}}) {
                                w.paint_quad({{{centre.x - 6.0f, centre.y - 6.0f}, {12.0f, 12.0f}},
                                              Corners<float>::all(6.0f),
                                              look.fill,
                                              Edges<float>::all(2.0f),
                                              look.border});
                            }
                        });
                        w.pop_opacity();
                    })
                        .absolute()
                        .inset_0());
        }});
        TestWindow w(app, v, {60, 120});
        int worst = 0;
        for (float y = 0; y < 30.0f * c.scale; y += 0.5f) {
            for (float x = 0; x < 60; x += 0.5f) {
                const std::uint32_t a = w.pixel_at({x, y});
                const std::uint32_t b = w.pixel_at({x, y + 30.0f * c.scale});
                for (int shift = 8; shift < 32; shift += 8) {
                    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                                     static_cast<int>((b >> shift) & 0xff)));
                }
            }
        }
        EXPECT_LE(worst, 3);
        // The middle shows the fill, faded by the opacity.
        const std::uint32_t middle = w.pixel_at({16.0f * c.scale, 12.0f * c.scale});
        // Compares the batch with the quads at the centre of the second circle, then against the
        // full colour: faded it must differ, unfaded it must be exact.
        EXPECT_EQ(middle, w.pixel_at({16.0f * c.scale, 42.0f * c.scale}));
        if (c.opacity < 1.0f)
            EXPECT_NE(middle, rgb(0x89b4fa).to_u32());
        else
            EXPECT_EQ(middle, rgb(0x89b4fa).to_u32());
        EXPECT_NE(middle, 0x000000ffu);
    }
}

// Comparisons with NaN are false, so a test for "outside the window" alone does not catch it, and
// turning such a float or one as large as 1e20 into an integer is undefined in C++. Both have to
// be sorted out before any pixel position is computed.
TEST(Painting, CircleBatchSkipsCirclesWithoutAPlaceOnScreen) {
    // A centre that is not a number, or absurdly far away, paints nothing
    // and leaves the circles around it as they are.
    const CircleLook look{5.0f, rgb(0x89b4fa), rgb(0x11111b), 2.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float far = 1e20f;
    App app({.manual_clock = true});
    auto v = app.make_value(Scripted{[look, nan, far](Window&) {
        return div()
            .size_full()
            .bg(rgb(0x000000))
            .child(
                canvas([look, nan, far](Bounds, Window& w) {
                    CircleBatch batch;
                    // One good circle comes before the bad ones and one after, so neither stopping
                    // at a bad centre nor dropping the whole batch would pass.
                    batch.add({10, 10}, look);
                    batch.add({nan, 10}, look);
                    batch.add({10, nan}, look);
                    batch.add({-far, far}, look);
                    batch.add({far, 10}, look);
                    batch.add({30, 10}, look);
                    w.paint_circles(batch);
                    // The same positions as rounded quads, which go through paint_quad and not the
                    // batch.
                    w.paint_quad(
                        {{{far, far}, {10, 10}}, Corners<float>::all(5), look.fill, {}, {}});
                    w.paint_quad({{{nan, 0}, {10, 10}}, Corners<float>::all(5), look.fill, {}, {}});
                })
                    .absolute()
                    .inset_0());
    }});
    TestWindow w(app, v, {60, 30});
    EXPECT_EQ(w.pixel_at({10, 10}), rgb(0x89b4fa).to_u32());
    EXPECT_EQ(w.pixel_at({30, 10}), rgb(0x89b4fa).to_u32());
    // Far from both good circles, the nearer of which ends at x 35. A circle moved back into the
    // window from outside could show up here.
    EXPECT_EQ(w.pixel_at({50, 25}), 0x000000ffu);
}
}  // namespace paint_test
