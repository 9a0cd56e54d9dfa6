#include "tests/support/machine_fixture.h"

void PowerOnForTest(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"test", "--display=headless"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    StartMachine(static_cast<int>(args.size()), argv.data(), "test");
}

std::string ScreenText(int row, int fromColumn, int toColumn) {
    std::string out;
    for (int x = fromColumn; x <= toColumn; x++)
        out += static_cast<char>(CellAt(x - 1, row - 1).Char);
    return out;
}

int ScreenAttr(int column, int row) {
    return CellAt(column - 1, row - 1).Attr;
}
