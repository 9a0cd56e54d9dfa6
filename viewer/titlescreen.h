// The menu's background picture: 25 rows of 80 cells, each a code page 437
// character and its attribute. Rows 1-10 logo and banner, row 11 the column
// headings, row 12 a divider, rows 13-21 the sides of the list box at columns
// 2 and 78, rows 22-25 blank. Built from viewer/title.ans.
#pragma once

#include <cstdint>

extern const uint8_t TitleScreen[4000];
