/*
 * Renders one PDF page through poppler into a cairo PostScript surface that streams its output
 * into a string. Each step that can fail returns early with a message, and the smart pointers
 * release what was acquired up to then. The result carries either the EPS text or an error, never
 * both.
 */
#include "PdfToEps.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <poppler.h>

#include <memory>

namespace tsl {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Cairo calls this with successive pieces of output; closure is the string that collects them.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

EpsConversion failed(std::string why) { return {std::string(), std::move(why)}; }

} // namespace

EpsConversion pdfPageToEps(std::string_view pdf, int pageIndex)
{
    if (pdf.empty())
        return failed("There is no PDF data to convert.");
    // The document reads the bytes in place; they outlive it.
    const std::unique_ptr<GBytes, BytesUnref> bytes(g_bytes_new_static(pdf.data(), pdf.size()));
    GError* error = nullptr;
    const std::unique_ptr<PopplerDocument, GObjectUnref> document(
        poppler_document_new_from_bytes(bytes.get(), nullptr, &error));
    if (!document) {
        // The message is copied before the GError that owns it is freed.
        std::string why = error ? error->message : "The PDF data could not be read.";
        if (error)
            g_error_free(error);
        return failed(why);
    }
    if (pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(document.get()))
        return failed("The PDF data has no such page.");
    const std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document.get(), pageIndex));
    if (!page)
        return failed("The PDF page could not be read.");
    double width = 0.0;
    double height = 0.0;
    poppler_page_get_size(page.get(), &width, &height);

    std::string eps;
    {
        const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
            cairo_ps_surface_create_for_stream(appendTo, &eps, width, height));
        // Must be set before anything is drawn on the page.
        cairo_ps_surface_set_eps(surface.get(), 1);
        // Declared after the surface, so the context is destroyed before it.
        const std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        poppler_page_render_for_printing(page.get(), cr.get());
        cairo_show_page(cr.get());
        // Read before the surface is finished, so that a drawing error is not mistaken for one
        // from finishing.
        const cairo_status_t drawn = cairo_status(cr.get());
        // Finishing writes out what cairo still holds, so eps is complete only after this call.
        // The surrounding block then destroys the surface before eps is moved into the result.
        cairo_surface_finish(surface.get());
        const cairo_status_t finished = cairo_surface_status(surface.get());
        const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : finished;
        if (status != CAIRO_STATUS_SUCCESS)
            return failed(cairo_status_to_string(status));
    }
    return {std::move(eps), std::string()};
}

} // namespace tsl
