// The parameter table as an HTML document, in the white scheme or the dark
// one (white text on the window's own background).

#include "ZEVORoomAnalyzer.h"

#include "ZEVORoomBandPlan.h"

#include <cmath>

using namespace tsl::room;

namespace {

// One piece of markup and the number of tabs that go in front of it.
struct Piece {
    int tabs;
    const char* text;
};

// Joins the pieces without line breaks: {6, "<head>"} becomes six tabs and the tag, and the next
// piece follows directly on the same line.
std::string render(std::initializer_list<Piece> pieces)
{
    std::string out;
    for (const Piece& p : pieces)
        out += std::string(std::size_t(p.tabs), '\t') + p.text;
    return out;
}

// Both schemes share one sheet and differ in the margin comment, border, text colour, two shadings
// and one indent. The page background is transparent in either, so the window shows through.
std::string styleSheet(bool white)
{
    const char* margin = white ? "/*margin: 20px;*/" : "/*margin: 10px;*/";
    const char* border =
        white ? "border:1px solid rgba(28, 63, 148,0.95);" : "border:1px solid rgba(255,255,255,0.95);";
    const char* colour = white ? "color: rgb(28, 63, 148);" : "color: white;";
    const char* head =
        white ? "background-color: rgba(28, 63, 148,0.35);" : "background-color: rgba(255,255,255,0.35);";
    const char* shaded =
        white ? "background-color: rgba(28, 63, 148,0.15);" : "background-color: rgba(255,255,255,0.15);";
    // The markup stops after the style element with head still open; the caller's first piece
    // closes it.
    return render({{0, "<html>"},
                   {6, "<head>"},
                   {7, "<title></title>"},
                   {7, "<style>"},
                   {8, "body"},
                   {8, "{"},
                   {9, "background-color: transparent;"},
                   {8, "}"},
                   {8, "table"},
                   {8, "{"},
                   {9, "width: 100%;"},
                   {9, margin},
                   {9, "border-collapse:collapse;"},
                   {8, "}"},
                   {8, "table,th,td"},
                   {8, "{"},
                   {9, border},
                   {9, colour},
                   {8, "}"},
                   {8, "td"},
                   {8, "{"},
                   {white ? 9 : 8, "text-align: right;"},
                   {8, "}"},
                   {8, "thead"},
                   {8, "{"},
                   {9, head},
                   {8, "}"},
                   {8, "tr.shaded"},
                   {8, "{"},
                   {9, shaded},
                   {8, "}"},
                   {8, "th.labelCol"},
                   {8, "{"},
                   {9, "width: 140px;"},
                   {9, "/*background-color: rgba(28, 63, 148,0.15);*/"},
                   {8, "}"},
                   {7, "</style>"}});
}

// Values are placed in the cells as they stand, without escaping, so they have to be valid HTML
// text already.
std::string cells(const std::vector<std::string>& values)
{
    std::string out;
    for (const std::string& v : values)
        out += "<td>" + v + "</td>";
    return out;
}

} // namespace

std::string ZEVORoomAnalyzer::getHTMLParameterDataStringForColorScheme(const std::string& scheme) const
{
    std::string out = styleSheet(scheme == "White");
    out += render({{0, "</head>"},
                   {6, "<body>"},
                   {7, "<table>"},
                   {8, "<caption></caption>"},
                   {8, "<thead>"},
                   {9, "<tr>"},
                   {9, " <th class='labelCol'>Frequency Band</th>"}});
    // The cutoff in whole milliseconds. Rounding matters: 0.03f is slightly below 0.03, so the
    // product is about 29.9999993 and truncation would give 29 instead of 30.
    const std::string te = std::to_string(int(std::lround(double(teCutoff_) * 1000.0)));
    for (const auto& info : kParameters) {
        std::string text(info.key);
        if (!info.unit.empty())
            text += "<br>(" + std::string(info.unit) + ")";
        // Replaces "te" right after a heading's first character with the milliseconds: at a cutoff
        // of 0.03 s, X followed by te becomes X30. Whatever follows, such as the unit, is kept by
        // substr(3). The test needs at least one character, since compare() throws when its start
        // lies beyond the end.
        if (text.compare(1, 2, "te") == 0)
            text = text.substr(0, 1) + te + text.substr(3);
        out += "<th>" + text + "</th>";
    }
    out += render({{1, "</tr>"}, {1, " </thead>"}, {1, " <tfoot>"}, {1, " </tfoot>"}, {1, " <tbody>"}});
    // These four rows alternate plain and shaded, ending with a shaded one, so the band rows below
    // must begin plain.
    out += "<tr><td>" + std::string(kFullBandwidth) + "</td>" + cells(bandRow(kFullBandwidth)) + "</tr>";
    out += "<tr class='shaded'><td>Low</td>" + cells(rangeRow(Range::Low)) + "</tr>";
    out += "<tr><td>Mid</td>" + cells(rangeRow(Range::Mid)) + "</tr>";
    out += "<tr class='shaded'><td>High</td>" + cells(rangeRow(Range::High)) + "</tr>";
    const auto& keys = currentBandKeys();
    // Entry 0 is the full bandwidth, already shown on top. Odd positions are plain and even ones
    // shaded, which carries on the alternation: band 1 plain, band 2 shaded.
    for (std::size_t i = 1; i < keys.size(); ++i)
        out += std::string(i % 2 == 1 ? "<tr>" : "<tr class='shaded'>") + "<td>" + keys[i] + "</td>"
            + cells(bandRow(keys[i])) + "</tr>";
    out += render({{0, "</tbody>"}, {7, "</table>"}, {6, "</body>"}, {5, "</html>"}});
    return out;
}
