// svg_to_pdf_bytes: librsvg renders the picture onto cairo PDF pages.
#include "ombrix/canvas/svg_to_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace ombrix::canvas {

namespace {

// Aliases for the font names the exports write, which are Apple and
// Windows fonts, to the Debian fonts installed with the program. Added to
// the process's fontconfig setup once, before the first conversion.
constexpr const char* kFontAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Menlo</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>Monaco</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>Consolas</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>Georgia</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>PingFang SC</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Hiragino Sans GB</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Songti SC</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
)";

void register_font_aliases() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!FcInit()) return;
        FcConfig* config = FcConfigGetCurrent();
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontAliases),
                                       FcFalse);
    });
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string take_message(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

std::unexpected<core::Error> pdf_failure(std::string_view kind) {
    return core::fail(fmt::format("PDF 生成失败: {}", kind));
}

// True when every pixel of the row has one colour.
bool blank_row(const unsigned char* row, int width) {
    auto first = reinterpret_cast<const uint32_t*>(row);
    for (int x = 1; x < width; ++x) {
        if (first[x] != first[0]) return false;
    }
    return true;
}

// Where the pages of a picture `total` points tall begin and end (first 0,
// last `total`), in points. Each page is at most kMaxPdfPageSide tall. A cut
// goes into the lowest blank band of a coarse rendering within the last
// quarter of the page, so text lines stay whole; without one it falls at the
// full page height.
std::vector<double> page_cuts(RsvgHandle* handle, double width, double height, double scale) {
    double total = height * scale;
    std::vector<double> cuts{0.0};
    if (total <= kMaxPdfPageSide) {
        cuts.push_back(total);
        return cuts;
    }
    // A coarse rendering, at most 400 pixels wide and 16,000 high.
    double r = std::min({1.0, 400.0 / (width * scale), 16000.0 / total});
    int raster_w = std::max(1, static_cast<int>(std::ceil(width * scale * r)));
    int raster_h = std::max(1, static_cast<int>(std::ceil(total * r)));
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> raster(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster_w, raster_h));
    bool rendered = false;
    if (cairo_surface_status(raster.get()) == CAIRO_STATUS_SUCCESS) {
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(raster.get()));
        cairo_scale(cr.get(), scale * r, scale * r);
        RsvgRectangle viewport{0.0, 0.0, width, height};
        rendered = rsvg_handle_render_document(handle, cr.get(), &viewport, nullptr);
        cairo_surface_flush(raster.get());
    }
    const unsigned char* pixels = rendered ? cairo_image_surface_get_data(raster.get()) : nullptr;
    int stride = cairo_image_surface_get_stride(raster.get());

    while (total - cuts.back() > kMaxPdfPageSide) {
        double ideal = cuts.back() + kMaxPdfPageSide;
        double cut = ideal;
        if (pixels) {
            // Rows strictly inside the page, scanning up from its bottom edge.
            int lowest = std::min(raster_h - 1, static_cast<int>(std::floor(ideal * r)) - 1);
            int highest = static_cast<int>(std::ceil((ideal - kMaxPdfPageSide / 4) * r));
            for (int row = lowest; row >= highest; --row) {
                if (blank_row(pixels + static_cast<ptrdiff_t>(row) * stride, raster_w)) {
                    cut = (row + 0.5) / r;
                    break;
                }
            }
        }
        cuts.push_back(cut);
    }
    cuts.push_back(total);
    return cuts;
}

}  // namespace

core::Result<std::string> svg_to_pdf_bytes(std::string_view svg) {
    register_font_aliases();

    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) return core::fail(fmt::format("SVG 解析失败: {}", take_message(error)));
    rsvg_handle_set_dpi(handle.get(), 72.0);

    // The size from the root's width and height, else from its view box.
    gdouble width = 0.0, height = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
        gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
        RsvgLength length_w{}, length_h{};
        RsvgRectangle viewbox{};
        rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &length_w, &has_height,
                                             &length_h, &has_viewbox, &viewbox);
        if (has_viewbox) {
            width = viewbox.width;
            height = viewbox.height;
        }
    }
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        return pdf_failure("the picture has no size");
    }

    // Wide pictures are scaled to the largest page width; tall ones are cut
    // into pages, each cut moved up into a blank band so no line of text is
    // split between two pages.
    double scale = std::min(1.0, kMaxPdfPageSide / width);
    // A picture so much wider than tall that its scaled height is below one
    // point would become an empty page.
    if (height * scale / kMaxPdfPageSide > kMaxPdfPages) {
        return pdf_failure(fmt::format("the picture is too tall ({} × {} pt, at most {} pages)",
                                       width, height, kMaxPdfPages));
    }
    if (height * scale < 1.0) {
        return pdf_failure(fmt::format("the picture has no size ({} × {} pt at most {} pt wide)",
                                       width, height, kMaxPdfPageSide));
    }
    double page_width = width * scale;
    std::vector<double> cuts = page_cuts(handle.get(), width, height, scale);
    auto pages = static_cast<int>(cuts.size()) - 1;
    double first_page_height = cuts[1] - cuts[0];

    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, page_width, first_page_height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return pdf_failure(cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    cairo_surface_set_fallback_resolution(surface.get(), 108.0, 108.0);
    std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));

    RsvgRectangle viewport{0.0, 0.0, width, height};
    for (int page = 0; page < pages; ++page) {
        double top = cuts[static_cast<size_t>(page)];
        double page_height = cuts[static_cast<size_t>(page) + 1] - top;
        cairo_pdf_surface_set_size(surface.get(), page_width, page_height);
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), 0.0, 0.0, page_width, page_height);
        cairo_clip(cr.get());
        cairo_translate(cr.get(), 0.0, -top);
        cairo_scale(cr.get(), scale, scale);
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
            return pdf_failure(take_message(error));
        }
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            return pdf_failure(cairo_status_to_string(cairo_status(cr.get())));
        }
    }
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return pdf_failure(cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    return bytes;
}

}  // namespace ombrix::canvas
