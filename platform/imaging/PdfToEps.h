#pragma once
// One page of a PDF document as Encapsulated PostScript: poppler reads the
// page and draws it on a cairo EPS surface of the page's size, so the EPS
// holds the same vector drawing as the PDF and needs no second drawing
// path. The bounding box is that of what the page paints (a page painted
// edge to edge gives "0 0 width height"). Any thread; no shared state.

#include <string>
#include <string_view>

namespace tsl {

struct EpsConversion {
    std::string eps; // empty when the conversion failed
    std::string error; // why, when it failed
};

// Page `pageIndex` (from 0) of the PDF data.
EpsConversion pdfPageToEps(std::string_view pdf, int pageIndex = 0);

} // namespace tsl
