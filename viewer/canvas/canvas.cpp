#include "viewer/canvas/canvas.h"

#include <algorithm>
#include <array>

namespace {

// Grows the colour store to size records, each in its attribute's colours.
// Copying them from a block of blank records is a tight copy loop, where
// resize constructs them one at a time: 1.3 % of a pass over 24-bit art,
// whose rows scrolled in each grow the store by a row. (Making CellColours
// trivial, for a memset or a memcpy, measured no better.)
void GrowColours(std::vector<CellColours>& colours, size_t size) {
    static const std::array<CellColours, 256> blank{};
    while (colours.size() < size) {
        const size_t n = std::min(blank.size(), size - colours.size());
        colours.insert(colours.end(), blank.begin(), blank.begin() + static_cast<ptrdiff_t>(n));
    }
}

}  // namespace

void StartCanvas(Canvas& canvas, int columns) {
    canvas.Columns = std::clamp(columns, 1, CanvasMaxColumns);
    canvas.Rows = 0;
    canvas.Cells.clear();
    canvas.Colours.clear();
    canvas.Links.clear();
}

bool SafeLinkUri(std::string_view uri) {
    if (uri.size() > LinkUriLimit) return false;
    for (const char c : uri)
        if (c <= ' ' || c > '~') return false;
    auto scheme = [&](std::string_view name) {
        if (uri.size() <= name.size()) return false;
        for (size_t i = 0; i < name.size(); i++) {
            char c = uri[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != name[i]) return false;
        }
        return true;
    };
    return scheme("http:") || scheme("https:") || scheme("mailto:");
}

uint32_t CanvasLink(Canvas& canvas, std::string_view uri) {
    const auto same = std::find(canvas.Links.begin(), canvas.Links.end(), uri);
    if (same != canvas.Links.end()) return static_cast<uint32_t>(same - canvas.Links.begin() + 1);
    if (canvas.Links.size() >= CanvasLinkLimit) return 0;
    canvas.Links.emplace_back(uri);
    return static_cast<uint32_t>(canvas.Links.size());
}

void UseCanvasColours(Canvas& canvas) {
    if (canvas.Colours.empty()) GrowColours(canvas.Colours, canvas.Cells.size());
}

void GrowCanvas(Canvas& canvas, int rows) {
    if (rows <= canvas.Rows) return;
    canvas.Cells.resize(static_cast<size_t>(rows) * canvas.Columns, CanvasBlank);
    if (HasCanvasColours(canvas)) GrowColours(canvas.Colours, canvas.Cells.size());
    canvas.Rows = rows;
}

void PutCell(Canvas& canvas, int x, int y, uint8_t character, uint8_t attribute) {
    if (x < 0 || x >= canvas.Columns || y < 0) return;
    GrowCanvas(canvas, y + 1);
    canvas.Cells[static_cast<size_t>(y) * canvas.Columns + x] = CanvasCell(character, attribute);
    if (HasCanvasColours(canvas)) CanvasRowColours(canvas, y)[x] = CellColours{};
}

void FillCells(Canvas& canvas, int x, int y, int count, uint16_t cell) {
    if (y < 0) return;
    const int from = std::max(x, 0), to = std::min(x + count, canvas.Columns);
    if (from >= to) return;
    GrowCanvas(canvas, y + 1);
    uint16_t* row = CanvasRowCells(canvas, y);
    std::fill(row + from, row + to, cell);
    if (HasCanvasColours(canvas))
        std::fill(CanvasRowColours(canvas, y) + from, CanvasRowColours(canvas, y) + to,
                  CellColours{});
}

void DropCanvasRows(Canvas& canvas, int rows) {
    rows = std::clamp(rows, 0, canvas.Rows);
    canvas.Cells.erase(canvas.Cells.begin(),
                       canvas.Cells.begin() + static_cast<ptrdiff_t>(rows) * canvas.Columns);
    if (HasCanvasColours(canvas))
        canvas.Colours.erase(
            canvas.Colours.begin(),
            canvas.Colours.begin() + static_cast<ptrdiff_t>(rows) * canvas.Columns);
    canvas.Rows -= rows;
}

void CutCanvas(Canvas& canvas, int rows) {
    canvas.Rows = std::clamp(rows, 0, canvas.Rows);
    canvas.Cells.resize(static_cast<size_t>(canvas.Rows) * canvas.Columns);
    if (HasCanvasColours(canvas)) canvas.Colours.resize(canvas.Cells.size());
}
