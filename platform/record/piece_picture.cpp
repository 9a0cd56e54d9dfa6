// A whole piece as one picture: rows of text cells drawn by the renderer the
// window uses, in the VGA's 25-row mode (9x16 letters), 25 rows at a time and
// stacked. Blinking characters are drawn in their visible phase; with 8-dot
// letters the ninth dot column of every cell is left out.
#include <memory>

#include "platform/host/render.h"
#include "platform/machine/machine.h"
#include "platform/record/screenshot.h"

namespace {

constexpr int BandRows = 25;

}  // namespace

bool WritePiecePicture(const uint8_t* cells, int rows, int letterWidth, bool iceColours,
                       std::string& error) {
    const std::string& path = TheMachine.Opts.Render;
    auto band = std::make_unique<VideoUnit>(TheMachine.Video);
    band->Kind = Adapter::Vga;
    band->Mode = 3;
    band->Rows = BandRows;
    band->BlinkEnabled = !iceColours;
    band->CursorStart = 0x20;  // no cursor
    for (int r = 0; r < MaxTextRows; r++) band->RowOf[r] = static_cast<uint8_t>(r);
    band->BlankIn.fill(NotKnownBlank);

    const int dots = letterWidth == 8 ? 8 : 9;
    ScreenImage picture;
    picture.Width = TextColumns * dots;
    picture.Height = 0;
    for (int first = 0; first < rows; first += BandRows) {
        const int count = std::min(BandRows, rows - first);
        for (int r = 0; r < BandRows; r++)
            for (int x = 0; x < TextColumns; x++) {
                const uint8_t* cell =
                    cells + (static_cast<size_t>(first + r) * TextColumns + x) * 2;
                band->Text[r * TextColumns + x] =
                    r < count ? TextCell{cell[0], cell[1]} : TextCell{' ', 0x07};
            }
        ScreenImage image;
        std::string why;
        // Machine time 0 is the visible phase of blinking.
        if (!RenderScreen(*band, 0, image, why)) {
            error = "cannot write " + path + ": " + why;
            return false;
        }
        const int lines = image.Height / BandRows * count;
        const int cellDots = image.Width / TextColumns;
        picture.Height += lines;
        for (int y = 0; y < lines; y++)
            for (int x = 0; x < picture.Width; x++) {
                const int from = (x / dots) * cellDots + x % dots;
                const uint8_t* p = &image.Rgb[(static_cast<size_t>(y) * image.Width + from) * 3];
                picture.Rgb.insert(picture.Rgb.end(), p, p + 3);
            }
    }
    return WritePng(path, picture, error);
}
