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
    // into equal pages.
    double scale = std::min(1.0, kMaxPdfPageSide / width);
    double page_width = width * scale;
    double total_height = height * scale;
    auto pages = static_cast<int>(std::ceil(total_height / kMaxPdfPageSide));
    double page_height = total_height / pages;

    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, page_width, page_height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return pdf_failure(cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    cairo_surface_set_fallback_resolution(surface.get(), 108.0, 108.0);
    std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));

    RsvgRectangle viewport{0.0, 0.0, width, height};
    for (int page = 0; page < pages; ++page) {
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), 0.0, 0.0, page_width, page_height);
        cairo_clip(cr.get());
        cairo_translate(cr.get(), 0.0, -page_height * page);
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
