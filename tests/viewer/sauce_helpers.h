// SAUCE records as art editors write them, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SauceFields {
    std::string Title, Author, Group, Date = "20261223";
    uint8_t DataType = 1, FileType = 1;
    uint16_t Width = 80, Lines = 25;
    uint8_t Flags = 0;
    std::string Font = "IBM VGA";
    std::vector<std::string> Comments;
    int CommentCount = -1;  // the count written; -1 for the comments' number
};

inline SauceFields Named(std::string title, std::string author, std::string group = "") {
    SauceFields f;
    f.Title = std::move(title);
    f.Author = std::move(author);
    f.Group = std::move(group);
    return f;
}

// The comment block (when there are comments) and the 128-byte record.
inline std::string SauceBytes(const SauceFields& f) {
    auto field = [](std::string s, size_t n, char pad = ' ') {
        s.resize(n, pad);
        return s;
    };
    std::string out;
    if (!f.Comments.empty()) {
        out += "COMNT";
        for (const std::string& c : f.Comments) out += field(c, 64);
    }
    int count = f.CommentCount >= 0 ? f.CommentCount : static_cast<int>(f.Comments.size());
    std::string r = "SAUCE00" + field(f.Title, 35) + field(f.Author, 20) + field(f.Group, 20) +
                    field(f.Date, 8);
    r += std::string(4, '\0');  // file size
    r += static_cast<char>(f.DataType);
    r += static_cast<char>(f.FileType);
    r += static_cast<char>(f.Width & 0xFF);
    r += static_cast<char>(f.Width >> 8);
    r += static_cast<char>(f.Lines & 0xFF);
    r += static_cast<char>(f.Lines >> 8);
    r += std::string(4, '\0');
    r += static_cast<char>(count);
    r += static_cast<char>(f.Flags);
    r += field(f.Font, 22, '\0');
    return out + r;
}
