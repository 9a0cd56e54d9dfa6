#include "viewer/gallery/gallery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/machine/installed.h"
#include "platform/record/cell_picture.h"
#include "platform/record/outputfile.h"
#include "viewer/formats/formats.h"
#include "viewer/formats/loaded.h"
#include "viewer/gallery/collection.h"
#include "viewer/gallery/manifest.h"
#include "viewer/gallery/site.h"
#include "viewer/picture.h"
#include "viewer/sauce.h"

namespace fs = std::filesystem;

namespace {

// What one job may take: the bytes of a piece read, and the rows of its
// canvas (160 bytes each at 80 columns) drawn into its picture.
constexpr uint64_t MaxPieceBytes = 16ull << 20;
constexpr int MaxPieceRows = 100000;
// The thumbnail: the piece's first screen, a third of its width.
constexpr int ThumbRows = 25;
constexpr int ThumbWidth = 240;

constexpr const char* ManifestName = "manifest.tsv";

// ---- Names --------------------------------------------------------------------

uint64_t Fnv(const std::string& bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

std::string Hex(uint64_t v, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return std::string(text + 16 - digits);
}

// A name safe in a file system and a URL: letters, digits, '.', '-', '_'.
std::string Safe(const std::string& name, size_t most) {
    std::string out;
    for (unsigned char c : name)
        out += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_'
                   ? static_cast<char>(c)
                   : '_';
    if (out.size() > most) out.resize(most);
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

// A pack's folder: its name made safe, and a hash of the whole name so that
// names alike once made safe stay apart. The same pack gets the same folder
// on every machine.
std::string PackId(const std::string& name) {
    return Safe(name, 60) + "-" + Hex(Fnv(name), 8);
}

// A pack's manifest in its folder; false when there is none or it is not one.
bool ReadManifest(const std::string& folder, GalleryPack& pack) {
    std::ifstream in(folder + "/" + ManifestName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!ParseManifest(text, pack)) return false;
    pack.Id = fs::path(folder).filename().string();
    return true;
}

// ---- Drawing a piece --------------------------------------------------------------

std::string Field(const auto& shortString) {
    return std::string(reinterpret_cast<const char*>(shortString.Bytes), shortString.Length);
}

// A standard piece's text (the pack's own without its two header lines)
// into a canvas of at most MaxPieceRows rows.
void LoadStandardPiece(std::span<const uint8_t> data, const SauceRecord& sauce,
                       LoadedPiece& piece) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!text.empty() && text[0] == '+')
        for (int line = 0; line < 2 && !text.empty(); line++) {
            const size_t cr = text.find('\r');
            text.remove_prefix(cr == std::string_view::npos ? text.size() : cr + 1);
            if (!text.empty() && text[0] == '\n') text.remove_prefix(1);
        }
    LoadStandardText(data.subspan(data.size() - text.size()), sauce, MaxPieceRows, piece);
}

struct FormatShown {
    ArtFormat Format;
    PieceLoader Load;  // nullptr: not drawn as rows of cells
    const char* Name;  // as the pages name it
};

// How each format is read in a gallery, and named on its pages.
constexpr FormatShown GalleryFormats[] = {
    {ArtFormat::Pack, LoadStandardPiece, "ANSI, the pack's own"},
    {ArtFormat::Standard, LoadStandardPiece, "ANSI"},
    {ArtFormat::RipScrip, nullptr, "RIPscrip"},
    {ArtFormat::BinaryText, LoadBinaryText, "BinaryText"},
    {ArtFormat::XBin, LoadXBin, "XBin"},
    {ArtFormat::ArtWorx, LoadArtWorx, "ArtWorx"},
    {ArtFormat::IceDraw, LoadIceDraw, "iCE Draw"},
    {ArtFormat::Tundra, LoadTundra, "TundraDraw"},
    {ArtFormat::PcBoard, LoadPcBoard, "PCBoard"},
    {ArtFormat::Avatar, LoadAvatar, "Avatar"},
    {ArtFormat::PipeCodes, LoadPipeCodes, "pipe codes"},
    {ArtFormat::PlainText, LoadPlainText, "plain text"},
};

// The clues of a piece's bytes, as the viewer started on a PATH reads them.
FormatClues CluesOf(std::span<const uint8_t> text, const SauceRecord& sauce,
                    const std::string& name) {
    FormatClues clues;
    clues.Marked = !text.empty() && text[0] == '+';
    clues.Sauce = &sauce;
    clues.HeadBytes = static_cast<int>(std::min<size_t>(text.size(), FormatHeadBytes));
    std::copy_n(text.begin(), clues.HeadBytes, clues.Head);
    const size_t dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    clues.Extension = ShortString<16>(extension.c_str());
    clues.PathGiven = true;
    const size_t reach = std::min<size_t>(text.size(), EscapeReach);
    clues.Escapes = std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(reach),
                              0x1B) != text.begin() + static_cast<std::ptrdiff_t>(reach);
    return clues;
}

struct Job {
    std::string Bytes;
    std::string Folder;  // the pack's folder in OUT
    GalleryPiece* Piece;
};

// Draws the piece's picture and thumbnail and fills in what its SAUCE says.
void DrawPiece(Job& job) {
    GalleryPiece& p = *job.Piece;
    const auto* data = reinterpret_cast<const uint8_t*>(job.Bytes.data());
    const int32_t size = static_cast<int32_t>(job.Bytes.size());
    const int tail = std::min<int32_t>(size, SauceMaxTail);
    const SauceRecord sauce = ParseSauce(data + size - tail, tail, size);
    if (sauce.Present) {
        p.Title = Field(sauce.Title);
        p.Author = Field(sauce.Author);
        p.Group = Field(sauce.Group);
        p.Date = Field(sauce.Date);
    }
    // A file of the pack's own names its artist and what it is in its two
    // header lines, the first marked with "+".
    if (!job.Bytes.empty() && job.Bytes[0] == '+') {
        const size_t first = job.Bytes.find('\r');
        const size_t second = first == std::string::npos ? first : job.Bytes.find('\r', first + 1);
        if (second != std::string::npos) {
            const size_t from = job.Bytes[first + 1] == '\n' ? first + 2 : first + 1;
            if (p.Author.empty()) p.Author = job.Bytes.substr(1, std::min<size_t>(first - 1, 20));
            if (p.Title.empty())
                p.Title = job.Bytes.substr(from, std::min<size_t>(second - from, 35));
        }
    }
    if (size == 0) {
        p.Failed = true;
        p.Why = "empty file";
        return;
    }
    const std::span<const uint8_t> text(
        data, std::min<size_t>({job.Bytes.size(), static_cast<size_t>(std::max(0, sauce.DataBytes)),
                                PieceMaxFileBytes}));
    const FormatRow& row = ChooseFormat(CluesOf(text, sauce, p.Path));
    const FormatShown* format = &GalleryFormats[1];
    for (const FormatShown& f : GalleryFormats)
        if (f.Format == row.Format) format = &f;
    p.Format = format->Name;
    if (!format->Load) {
        p.Failed = true;
        p.Why = std::string(format->Name) + " pieces are not drawn in galleries";
        return;
    }
    LoadedPiece piece;
    format->Load(text, sauce, piece);
    const CellPictureSetup setup = PictureSetupOf(piece);
    const std::vector<uint16_t> blank(static_cast<size_t>(setup.Columns), CanvasBlank);
    auto rows = [&](int r) {
        return r < piece.Cells.Rows ? CanvasRowCells(piece.Cells, r) : blank.data();
    };
    p.Columns = setup.Columns;
    p.Rows = setup.Rows;
    CellThumbnailSize(setup, ThumbRows, ThumbWidth, p.ThumbWidth, p.ThumbHeight);
    std::string error;
    if (!WriteCellPicture(job.Folder + "/pictures/" + p.File + ".png", setup, rows, error) ||
        !WriteCellThumbnail(job.Folder + "/thumbs/" + p.File + ".png", setup, rows, ThumbRows,
                            ThumbWidth, error) ||
        !WriteOutputFile(job.Folder + "/files/" + p.File, job.Bytes, error)) {
        p.Failed = true;
        p.Why = error;
    }
}

// ---- The pool ---------------------------------------------------------------------

// Jobs wait in a queue of at most a few a thread, so that the pieces read
// ahead of the drawing take bounded memory.
struct Pool {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Job> Waiting;
    size_t MostWaiting = 0;
    bool Closing = false;
    std::atomic<uint64_t> Done{0};
    std::vector<std::thread> Threads;
};

void Work(Pool& pool) {
    for (;;) {
        std::unique_lock<std::mutex> lock(pool.Lock);
        pool.Changed.wait(lock, [&] { return pool.Closing || !pool.Waiting.empty(); });
        if (pool.Waiting.empty()) return;
        Job job = std::move(pool.Waiting.front());
        pool.Waiting.pop_front();
        lock.unlock();
        pool.Changed.notify_all();
        DrawPiece(job);
        pool.Done++;
    }
}

void StartPool(Pool& pool, int threads) {
    pool.MostWaiting = static_cast<size_t>(threads) * 2;
    for (int i = 0; i < threads; i++) pool.Threads.emplace_back(Work, std::ref(pool));
}

void Submit(Pool& pool, Job job) {
    std::unique_lock<std::mutex> lock(pool.Lock);
    pool.Changed.wait(lock, [&] { return pool.Waiting.size() < pool.MostWaiting; });
    pool.Waiting.push_back(std::move(job));
    lock.unlock();
    pool.Changed.notify_all();
}

void StopPool(Pool& pool) {
    {
        std::lock_guard<std::mutex> lock(pool.Lock);
        pool.Closing = true;
    }
    pool.Changed.notify_all();
    for (std::thread& t : pool.Threads) t.join();
}

// ---- The run ----------------------------------------------------------------------

struct GalleryRun {
    std::string Program;
    std::string Out;
    bool Playable = false;
    Pool Workers;
    std::deque<GalleryPack> Packs;  // found in this run; their pieces stay in place for the jobs
    std::set<std::string> Roots;    // the names of the path arguments
    uint64_t Queued = 0, Kept = 0;
    std::vector<std::string> Failures;
    bool Progress = false;
    bool Walked = false;  // every path has been walked: the pieces to draw are known
    std::chrono::steady_clock::time_point Started, LastShown;
};

void Fail(GalleryRun& run, const std::string& what, const std::string& why) {
    run.Failures.push_back(what + ": " + why);
    if (run.Progress) std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "%s: gallery: %s: %s\n", run.Program.c_str(), what.c_str(), why.c_str());
}

void ShowProgress(GalleryRun& run, bool last) {
    if (!run.Progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - run.LastShown < std::chrono::milliseconds(100)) return;
    run.LastShown = now;
    const uint64_t done = run.Workers.Done;
    const double seconds = std::chrono::duration<double>(now - run.Started).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    // While the collection is still walked the total is not known yet: the
    // pieces found so far, and no time left.
    if (!run.Walked) {
        std::fprintf(stderr, "\r\x1b[K%llu pieces drawn of %llu found so far, %.1f/s",
                     static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(run.Queued), rate);
    } else {
        const int width = 30;
        const int filled = run.Queued ? static_cast<int>(width * done / run.Queued) : width;
        const long left = rate > 0 ? static_cast<long>((run.Queued - done) / rate) : 0;
        std::fprintf(stderr, "\r\x1b[K[%s%s] %llu/%llu pieces, %.1f/s, %ld:%02ld left",
                     std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(width - filled), ' ').c_str(),
                     static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(run.Queued), rate, left / 60, left % 60);
    }
    if (last) std::fputc('\n', stderr);
}

// Whether the piece drawn before still stands for the entry: the same size
// and time, or else the same bytes.
bool Unchanged(const GalleryPiece& old, const GalleryPiece& now, const std::string& folder) {
    return !old.Failed && old.File == now.File && old.Size == now.Size &&
           fs::exists(folder + "/pictures/" + old.File + ".png") &&
           fs::exists(folder + "/thumbs/" + old.File + ".png");
}

void VisitPack(GalleryRun& run, const FoundPack& found, DriveStore& store) {
    GalleryPack& pack = run.Packs.emplace_back();
    pack.Name = found.Name;
    pack.Id = PackId(found.Name);
    pack.Diz = found.Diz;
    const std::string folder = run.Out + "/packs/" + pack.Id;
    GalleryPack before;
    ReadManifest(folder, before);
    std::map<std::string, const GalleryPiece*> old;
    for (const GalleryPiece& p : before.Pieces) old[p.Path] = &p;
    std::error_code ignored;
    for (const char* sub : {"pictures", "thumbs", "files"})
        fs::create_directories(folder + "/" + sub, ignored);

    // Each piece's file name in the pack's folder: its own name made safe,
    // numbered where two would be the same.
    std::set<std::string> taken;
    pack.Pieces.reserve(found.Pieces.size());
    for (const FoundPiece& f : found.Pieces) {
        GalleryPiece& p = pack.Pieces.emplace_back();
        p.Path = f.InPack;
        std::string file = Safe(f.Path.back(), 80);
        for (int n = 2; taken.count(file); n++) {
            const size_t dot = Safe(f.Path.back(), 80).find_last_of('.');
            const std::string base = Safe(f.Path.back(), 80);
            file = base.substr(0, dot) + "_" + std::to_string(n) +
                   (dot == std::string::npos ? "" : base.substr(dot));
        }
        taken.insert(file);
        p.File = file;
        p.Size = f.Entry.Size;
        p.Time = static_cast<int64_t>(f.Entry.Modified);
    }
    for (size_t i = 0; i < found.Pieces.size(); i++) {
        GalleryPiece& p = pack.Pieces[i];
        auto was = old.find(p.Path);
        const bool known = was != old.end() && Unchanged(*was->second, p, folder);
        if (known && was->second->Time == p.Time) {
            p = *was->second;
            run.Kept++;
            continue;
        }
        std::string bytes, why;
        if (!ReadStoreFile(store, found.Pieces[i].Path, MaxPieceBytes, bytes, why)) {
            p.Failed = true;
            p.Why = why;
            Fail(run, pack.Name + "/" + p.Path, why);
            continue;
        }
        p.Hash = Fnv(bytes);
        if (known && was->second->Hash == p.Hash) {
            const int64_t time = p.Time;
            p = *was->second;
            p.Time = time;
            run.Kept++;
            continue;
        }
        run.Queued++;
        Submit(run.Workers, Job{std::move(bytes), folder, &p});
        ShowProgress(run, false);
    }
    // What the pack no longer holds goes.
    for (const GalleryPiece& p : before.Pieces)
        if (!taken.count(p.File))
            for (const std::string& f :
                 {"/pictures/" + p.File + ".png", "/thumbs/" + p.File + ".png", "/files/" + p.File})
                fs::remove(folder + f, ignored);
}

// The browser build, found beside the program or in the build tree, goes
// into OUT/play once (again only when it changed).
bool ShipBrowserBuild(const std::string& out) {
    const std::vector<std::string> wanted = {"index.html", "page.js",   "page.css",
                                             "offline.js", "viewer.js", "viewer.wasm"};
    std::string from;
    for (const std::string& candidate :
         {BesideProgram("../share/morvik/web"), std::string(MORVIK_WEB_BUILT)}) {
        bool all = !candidate.empty();
        for (const std::string& f : wanted) all = all && fs::exists(candidate + "/" + f);
        if (all) {
            from = candidate;
            break;
        }
    }
    if (from.empty()) return false;
    std::error_code error;
    fs::create_directories(out + "/play", error);
    for (const std::string& f : wanted) {
        const fs::path source = from + "/" + f, target = out + "/play/" + f;
        if (fs::exists(target) && fs::file_size(target, error) == fs::file_size(source, error) &&
            fs::last_write_time(target, error) >= fs::last_write_time(source, error))
            continue;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        if (error) return false;
    }
    return true;
}

bool WriteText(GalleryRun& run, const std::string& path, const std::string& text) {
    std::string error;
    if (WriteOutputFile(path, text, error)) return true;
    Fail(run, path, error);
    return false;
}

}  // namespace

int RunGallery(const GalleryRequest& request) {
    GalleryRun run;
    run.Program = request.Program;
    run.Out = request.Out;
    std::error_code error;
    fs::create_directories(run.Out + "/packs", error);
    if (error || access((run.Out + "/packs").c_str(), W_OK) != 0) {
        std::fprintf(stderr, "%s: cannot write the gallery in %s: %s\n", run.Program.c_str(),
                     run.Out.c_str(),
                     (error ? error.message() : std::string("not writable")).c_str());
        return 2;
    }
    run.Playable = ShipBrowserBuild(run.Out);
    if (!run.Playable)
        std::fprintf(stderr, "%s: gallery: no browser build found: the pieces get no play link\n",
                     run.Program.c_str());
    run.Progress = isatty(STDERR_FILENO);
    run.Started = run.LastShown = std::chrono::steady_clock::now();
    const int jobs = request.Jobs > 0
                         ? request.Jobs
                         : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    StartPool(run.Workers, jobs);
    for (const std::string& path : request.Paths) {
        char* real = realpath(path.c_str(), nullptr);
        run.Roots.insert(fs::path(real ? real : path).filename().string());
        std::free(real);
        WalkCollection(
            path, [&](const FoundPack& pack, DriveStore& store) { VisitPack(run, pack, store); },
            [&](const std::string& what, const std::string& why) { Fail(run, what, why); });
    }
    run.Walked = true;
    while (run.Workers.Done < run.Queued) {
        ShowProgress(run, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    StopPool(run.Workers);
    ShowProgress(run, true);

    // The pages of the packs found, then the index of every pack in OUT:
    // those of other runs (other paths, other machines) stay, those of these
    // paths that were not found go.
    std::set<std::string> found;
    for (GalleryPack& pack : run.Packs) {
        for (const GalleryPiece& p : pack.Pieces)
            if (p.Failed && p.Hash) Fail(run, pack.Name + "/" + p.Path, p.Why);
        const std::string folder = run.Out + "/packs/" + pack.Id;
        WriteText(run, folder + "/index.html", PackPage(pack, run.Playable));
        WriteText(run, folder + "/" + ManifestName, ManifestText(pack));
        WriteText(run, folder + "/files/index.html", [&] {
            std::string listing = "<!DOCTYPE html>\n<html><body>\n";
            for (const GalleryPiece& p : pack.Pieces)
                if (!p.Failed) listing += "<a href=\"" + p.File + "\">" + p.File + "</a>\n";
            return listing + "</body></html>\n";
        }());
        found.insert(pack.Id);
    }
    std::vector<GalleryPack> index;
    for (const auto& entry : fs::directory_iterator(run.Out + "/packs", error)) {
        GalleryPack pack;
        if (!entry.is_directory() || !ReadManifest(entry.path().string(), pack)) continue;
        const std::string root = pack.Name.substr(0, pack.Name.find('/'));
        if (!found.count(pack.Id) && run.Roots.count(root)) {
            fs::remove_all(entry.path(), error);
            continue;
        }
        index.push_back(std::move(pack));
    }
    std::sort(index.begin(), index.end(),
              [](const GalleryPack& a, const GalleryPack& b) { return a.Name < b.Name; });
    WriteText(run, run.Out + "/index.html", IndexPage(index));
    WriteText(run, run.Out + "/style.css", StyleSheet());

    size_t pieces = 0;
    for (const GalleryPack& p : run.Packs) pieces += p.Pieces.size();
    std::fprintf(
        stderr,
        "%s: gallery: %zu pieces in %zu packs: %llu drawn, %llu as before, %zu failed; %s\n",
        run.Program.c_str(), pieces, run.Packs.size(), static_cast<unsigned long long>(run.Queued),
        static_cast<unsigned long long>(run.Kept), run.Failures.size(),
        (run.Out + "/index.html").c_str());
    return run.Failures.empty() ? 0 : GalleryFailedStatus;
}
