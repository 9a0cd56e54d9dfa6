// Writing a converter's output: the whole text into OUTPUT.part, then renamed
// over OUTPUT, so that a build stopped half way never leaves a half-written
// source file behind for the next build to compile.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

inline bool WriteGeneratedFile(const std::string& output, const std::string& text,
                               std::string& error) {
    const std::string temporary = output + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), output.c_str()) != 0) {
        error = "cannot write " + output + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A converter's whole run, `name FOLDER OUTPUT.cpp`: convert reads FOLDER
// and writes OUTPUT.cpp; 2 for a wrong call, 1 with its error told.
inline int RunConverter(int argc, char** argv, const char* name, const char* folder,
                        bool (*convert)(const std::string& folder, const std::string& output,
                                        std::string& error)) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s OUTPUT.cpp\n", name, folder);
        return 2;
    }
    std::string error;
    if (!convert(argv[1], argv[2], error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    return 0;
}
