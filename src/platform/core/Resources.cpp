/*
 * Finds images and sounds under the root folder, reads their size or length from the file headers,
 * and keeps the resulting objects as long as the instance lives. LoadAll works on a folder, while
 * Load and LoadClip share LoadOne for single files. Lookups that found nothing are cached too, so
 * the root has to be set before a path is first asked for. The objects are held by unique_ptr, so
 * pointers to them stay valid as the stores grow.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/core/Console.h"

namespace vaults {
namespace fs = std::filesystem;

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t LittleEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Width and height from a PNG's header, without decoding it.
bool PngSize(const fs::path& file, int& w, int& h) {
    // The 24 bytes are the 8-byte signature, the first chunk's length and type, then width and
    // height. On failure w and h keep their values, as happens for a BMP.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (head[0] != 0x89 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
    w = static_cast<int>(BigEndian32(head + 16));
    h = static_cast<int>(BigEndian32(head + 20));
    return true;
}

// Length in seconds of a PCM WAV file, from its chunks.
float WavLength(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12)) return 0;
    std::uint32_t byteRate = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const std::uint32_t size = LittleEndian32(chunk + 4);
        if (std::equal(chunk, chunk + 4, "fmt ")) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            byteRate = LittleEndian32(fmt + 8);
            // Chunks are padded to an even size: a 17-byte fmt chunk has 1 byte left plus 1 of
            // padding to skip.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::equal(chunk, chunk + 4, "data")) {
            // Relies on fmt coming before data: 352800 bytes at 176400 a second give 2 seconds,
            // and a rate still at zero gives 0.
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

// Length in seconds of an Ogg Vorbis file: the last page's sample position over the stream's rate.
float OggLength(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[64] = {};
    // The first page carries the identification header: "\x01vorbis", version, channels, rate.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || !std::equal(head, head + 4, "OggS")) return 0;
    // The page header is 27 bytes plus a table whose length is in the last of them. With one table
    // entry the packet starts at 28 and the rate lies at 40 to 43; the bound below keeps that read
    // inside head.
    const std::size_t packet = 27u + head[26];
    if (packet + 16 > sizeof head || head[packet] != 1 || !std::equal(head + packet + 1, head + packet + 7, "vorbis")) return 0;
    const std::uint32_t rate = LittleEndian32(head + packet + 12);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || rate == 0) return 0;
    // The last page begins within its largest size of the end.
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uintmax_t>(size, 65307));
    std::vector<unsigned char> end(tail);
    in.clear();
    in.seekg(static_cast<std::streamoff>(size - tail));
    if (!in.read(reinterpret_cast<char*>(end.data()), static_cast<std::streamsize>(tail))) return 0;
    // Searches backwards, so the first match is the last page. The start leaves room for the 14
    // bytes read at a match, and a shorter tail skips the loop.
    for (std::size_t i = tail >= 14 ? tail - 14 : 0; i-- > 0;) {
        if (!std::equal(end.begin() + static_cast<long>(i), end.begin() + static_cast<long>(i) + 4, "OggS")) continue;
        std::uint64_t granule = 0;
        // Little-endian, so the highest byte goes in first. A position of 96000 at a rate of 48000
        // gives 2 seconds.
        for (int k = 7; k >= 0; --k) granule = (granule << 8) | end[i + 6 + static_cast<std::size_t>(k)];
        return static_cast<float>(static_cast<double>(granule) / rate);
    }
    return 0;
}

bool IsImage(const fs::path& p) { return p.extension() == ".png" || p.extension() == ".bmp"; }

}  // namespace

bool Resources::NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Digit runs compare as numbers without conversion, so a long run can't overflow: with
            // leading zeros gone, the longer run is larger, which puts 2 before 10. 07 and 7 tie,
            // and the comparison goes on behind them.
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

const std::vector<const Sprite*>& Resources::LoadAll(const std::string& folder) {
    if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    const fs::path dir = fs::path(root_) / folder;
    if (!root_.empty() && fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && IsImage(entry.path())) files.emplace_back(entry.path().stem().string(), entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return NaturalLess(x.first, y.first); });
    std::vector<const Sprite*> list;
    for (const auto& [name, path] : files) {
        auto s = std::make_unique<Sprite>(Sprite{name, path.string()});
        PngSize(path, s->width, s->height);
        list.push_back(s.get());
        sprites_.push_back(std::move(s));
    }
    return folders_.emplace(folder, std::move(list)).first->second;
}

// The order of extensions is the priority, since the search stops at the first file that exists.
// Without a root the disk isn't searched and no warning is given, but missing still sets the item
// up. The item is indexed either way, so a missing path warns once.
template <class Item, class Found, class Missing>
const Item* Resources::LoadOne(const std::string& path, std::initializer_list<const char*> extensions, const char* kind,
                               std::vector<std::unique_ptr<Item>>& store, std::map<std::string, const Item*, std::less<>>& index,
                               Found found, Missing missing) {
    if (auto it = index.find(path); it != index.end()) return it->second;
    const fs::path base = fs::path(root_) / path;
    auto item = std::make_unique<Item>();
    item->name = base.filename().string();
    std::error_code ec;
    for (const char* ext : extensions) {
        fs::path file = base;
        // Appends instead of replacing, so a name with its own dot, such as step.1, becomes
        // step.1.ogg.
        file += ext;
        if (!root_.empty() && fs::exists(file, ec)) {
            item->path = file.string();
            found(*item, file);
            break;
        }
    }
    if (item->path.empty()) {
        if (!root_.empty()) console_.Warning(std::string("Missing ") + kind + " resource: " + path);
        missing(*item);
    }
    const Item* ptr = item.get();
    store.push_back(std::move(item));
    index.emplace(path, ptr);
    return ptr;
}

// Shares no index with LoadAll, so an image reached both ways has two Sprite objects, and their
// pointers differ.
const Sprite* Resources::Load(const std::string& path) {
    return LoadOne(
        path, {".png", ".bmp"}, "image", sprites_, single_, [](Sprite& s, const fs::path& file) { PngSize(file, s.width, s.height); },
        [](Sprite&) {});
}

const AudioClip* Resources::LoadClip(const std::string& path) {
    return LoadOne(
        path, {".ogg", ".wav"}, "sound", clips_, clipIndex_,
        [](AudioClip& c, const fs::path& file) { c.length = file.extension() == ".ogg" ? OggLength(file) : WavLength(file); },
        // a nameless stand-in still "plays" for a moment in headless runs
        [](AudioClip& c) { c.length = 0.5f; });
}

// Fills the cache LoadAll reads first, so the folder is served without the disk, in the order
// given instead of natural order. Defining it again swaps the list, while the earlier sprites stay
// in the store and remain valid.
void Resources::DefineSprites(const std::string& folder, const std::vector<std::string>& names, int width, int height) {
    std::vector<const Sprite*> list;
    for (const auto& n : names) {
        auto s = std::make_unique<Sprite>(Sprite{n, "", width, height});
        list.push_back(s.get());
        sprites_.push_back(std::move(s));
    }
    folders_[folder] = std::move(list);
}

}  // namespace vaults
