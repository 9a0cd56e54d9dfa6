// The catalogue: the art files that the two masks find, each with its bare
// name and a 68-column list line of name, artist and description.
#pragma once

#include <cstdint>

#include "platform/shortstring.h"

// Rebuilds FileNames, DisplayLines and FileCount from LitMask and AnsMask.
void ScanCatalogue();
// The list line of the file name found in folder (the folder part of the mask
// that found it): the name in 23 columns, the artist in 20, the description
// right-aligned in 25. A file without the "+" marker takes them from its
// SAUCE (the author, or else the group, and the title); one with neither, or
// one that cannot be opened, shows "Unknown" for both.
String255 DescribeFile(const ShortString<12>& name, const String255& folder);
// The path under which catalogue entry index is opened.
String255 EntryPath(uint8_t index);
// Every a-z replaced by A-Z; all other bytes unchanged.
String255 UpperCase(const String255& s);
