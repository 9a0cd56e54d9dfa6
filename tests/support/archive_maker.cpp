#include "tests/support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A megabyte of zeros, or of whole repeats of the pattern, so that one write
// follows on from the one before.
std::string FillBlock(const std::string& pattern) {
    std::string fill(1 << 20, '\0');
    if (pattern.empty()) return fill;
    fill.resize(fill.size() - fill.size() % pattern.size());
    for (size_t i = 0; i < fill.size(); i++) fill[i] = pattern[i % pattern.size()];
    return fill;
}

}  // namespace

bool MakeArchive(const std::string& path, const std::vector<MadeEntry>& entries,
                 const ArchiveKind& kind, std::string* error) {
    archive* a = archive_write_new();
    auto fail = [&]() {
        if (error) *error = archive_error_string(a) ? archive_error_string(a) : "write failed";
        archive_write_free(a);
        return false;
    };
    if (archive_write_set_format_by_name(a, kind.Format.c_str()) != ARCHIVE_OK) return fail();
    if (!kind.Filter.empty() &&
        archive_write_add_filter_by_name(a, kind.Filter.c_str()) != ARCHIVE_OK)
        return fail();
    if (!kind.Passphrase.empty() &&
        archive_write_set_passphrase(a, kind.Passphrase.c_str()) != ARCHIVE_OK)
        return fail();
    if (!kind.Options.empty() && archive_write_set_options(a, kind.Options.c_str()) != ARCHIVE_OK)
        return fail();
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) return fail();
    for (const MadeEntry& m : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, m.Path.c_str());
        archive_entry_set_filetype(e, m.Folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, m.Folder ? 0755 : 0644);
        archive_entry_set_mtime(e, m.Time, 0);
        archive_entry_set_size(e, m.Folder ? 0 : static_cast<la_int64_t>(m.Bytes.size() + m.Zeros));
        if (m.Hole) archive_entry_sparse_add_entry(e, 0, static_cast<la_int64_t>(m.Bytes.size()));
        if (archive_write_header(a, e) < ARCHIVE_WARN) {
            archive_entry_free(e);
            return fail();
        }
        archive_entry_free(e);
        if (m.Folder) continue;
        if (!m.Bytes.empty() && archive_write_data(a, m.Bytes.data(), m.Bytes.size()) < 0)
            return fail();
        std::string fill;
        if (m.Zeros > 0 && !m.Hole) fill = FillBlock(m.Pattern);
        for (uint64_t left = m.Hole ? 0 : m.Zeros; left > 0;) {
            size_t n = left < fill.size() ? static_cast<size_t>(left) : fill.size();
            if (archive_write_data(a, fill.data(), n) < 0) return fail();
            left -= n;
        }
    }
    if (archive_write_close(a) != ARCHIVE_OK) return fail();
    archive_write_free(a);
    return true;
}

bool MakeLzhArchive(const std::string& path, const std::string& folder, std::string* error) {
    std::vector<std::string> args = {"lha", "-aq", std::filesystem::absolute(path).string()};
    for (const auto& e : std::filesystem::directory_iterator(folder))
        args.push_back(e.path().filename().string());
    std::sort(args.begin() + 3, args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        if (error) *error = "pipe failed";
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        if (chdir(folder.c_str()) == 0) execvp("lha", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            said.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        if (error) *error = "lha failed: " + said;
        return false;
    }
    return true;
}

bool ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
