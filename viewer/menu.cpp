#include "viewer/menu.h"

#include "platform/console.h"
#include "platform/services.h"
#include "viewer/ansi/ansi.h"
#include "viewer/catalogue.h"
#include "viewer/display.h"
#include "viewer/fade/fade.h"
#include "viewer/filelist.h"
#include "viewer/state.h"
#include "viewer/statusbar.h"
#include "viewer/titlescreen.h"

namespace {

constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscapeKey = 27;

// F6: a new first mask. An entry with a drive ("D:*.ANS") stands as typed,
// any other is taken below the start directory; fewer than two characters
// leave the mask as it was.
void EnterNewMask() {
    ViewerStateRecord& s = ViewerState;
    ShowCursor();
    SetWindow(1, 1, 80, 24);
    GotoXY(1, 24);
    ClearToEndOfLine();
    GotoXY(4, 24);
    WriteAnsi("\x1b[0;37mN\x1b[1;30mew \x1b[0;37mM\x1b[1;30mask: \x1b[1;37m");
    s.NewMaskInput = ReadLine();
    if (s.NewMaskInput.Length >= 2) {
        String255 mask;
        if (s.NewMaskInput.At(2) == ':') {
            mask = s.NewMaskInput;
        } else {
            mask = s.StartDir;
            mask.Append("\\");
            mask.Append(s.NewMaskInput);
        }
        s.LitMask = UpperCase(mask);
    }
    GotoXY(1, WhereY());
    WriteAnsi("\x1b[K");
    SetWindow(3, 13, 77, 21);
    HideCursor();
}

// Only an entry of the catalogue is shown: with no entry selected (an empty
// catalogue, or a selection beyond a smaller rescan) Enter shows nothing.
void ShowSelectedFile() {
    const ViewerStateRecord& s = ViewerState;
    if (s.Selected >= 1 && s.Selected <= s.FileCount) DisplayFile(EntryPath(s.Selected));
}

void CarryOutCommand() {
    ViewerStateRecord& s = ViewerState;
    if (s.LastChar == EnterKey) ShowSelectedFile();
    switch (s.LastCommand) {
        case KeyF1: ShowHelp(); break;
        case KeyF2:
            if (s.Use25Lines)
                SwitchTo50Lines();
            else
                SwitchTo25Lines();
            break;
        case KeyF3: NextSpeed(); break;
        case KeyF5: SetCheckSnow(!CheckSnow()); break;
        case KeyF6: EnterNewMask(); break;
        case KeyF8: s.DescriptionShown = ShowPackDescription(); break;
        case KeyF9:
            s.SelectForeground = s.SelectForeground == 15 ? 0 : s.SelectForeground + 1;
            DrawFileList(s.Selected);
            break;
        case KeyF10:
            s.SelectBackground = s.SelectBackground == 7 ? 0 : s.SelectBackground + 1;
            DrawFileList(s.Selected);
            break;
        case KeyUp:
            MoveSelectionUp();
            DrawFileList(s.Selected);
            break;
        case KeyDown:
            MoveSelectionDown();
            DrawFileList(s.Selected);
            break;
        case KeyHome:
        case KeyPageUp: JumpToFirst(); break;
        case KeyEnd:
        case KeyPageDown: JumpToLast(); break;
        default: break;
    }
}

bool EndsCommands() {
    const ViewerStateRecord& s = ViewerState;
    return s.LastChar == EscapeKey || s.LastChar == EnterKey || s.LastCommand == KeyF1 ||
           s.LastCommand == KeyF2 || s.LastCommand == KeyF6 ||
           (s.LastCommand == KeyF8 && s.DescriptionShown);
}

void RunCommands() {
    ViewerStateRecord& s = ViewerState;
    do {
        SetWindow(3, 13, 77, 21);
        ReadCommand(s.LastCommand, s.LastChar);
        CarryOutCommand();
        // F2 to F7 show their setting (F4 and F7 only redraw it).
        if (s.LastCommand >= KeyF2 && s.LastCommand <= KeyF7) DrawStatusBar();
    } while (!EndsCommands());
}

// The file the path argument names: selected when the catalogue lists it
// (and scrolled into the visible range), and shown at once.
void ShowStartFile() {
    ViewerStateRecord& s = ViewerState;
    String255 name = StartFileName();
    String255 path = name;
    for (int i = 1; i <= s.FileCount; i++) {
        if (!(s.FileNames[i] == name)) continue;
        s.Selected = static_cast<uint8_t>(i);
        if (i > s.LastVisible) {
            s.LastVisible = static_cast<uint8_t>(i);
            s.FirstVisible = static_cast<uint8_t>(i - 8);
        }
        DrawFileList(s.Selected);
        path = EntryPath(static_cast<uint8_t>(i));
        break;
    }
    DisplayFile(path);
}

}  // namespace

void ShowTitleScreen() {
    CopyToTextScreen(TitleScreen);
    FadeIn(3);
}

void RunMenu() {
    ViewerStateRecord& s = ViewerState;
    bool startFileShown = StartFileName().Empty();
    while (s.LastChar != EscapeKey) {
        SetWindow(1, 1, 80, 24);
        WriteAnsi("\x1b[2J");
        SetTextMode(ModeColor80);
        HideCursor();
        SetTextColor(15);
        SetTextBackground(0);
        ClearWindow();
        ShowTitleScreen();
        FadeIn(0);
        ScanCatalogue();
        DrawFileList(s.Selected);
        DrawStatusBar();
        if (!startFileShown) {
            startFileShown = true;
            ShowStartFile();
            continue;
        }
        RunCommands();
    }
}
