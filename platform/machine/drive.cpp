// What every drive store shares: a listing made of its names and what each
// leads to. Built into the programs and into the archive module alike.
#include "platform/machine/drive.h"

#include <algorithm>

bool DriveStore::List(const DrivePath& folder, std::vector<DriveEntry>& entries,
                      std::string& error) {
    entries.clear();
    std::vector<std::string> names;
    if (!Names(folder, names, error)) return false;
    std::sort(names.begin(), names.end());
    DrivePath path = folder;
    path.emplace_back();
    for (std::string& name : names) {
        path.back() = std::move(name);
        DriveEntry e;
        if (Find(path, e)) entries.push_back(std::move(e));
    }
    return true;
}
