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
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::equal(chunk, chunk + 4, "data")) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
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

const Sprite* Resources::Load(const std::string& path) {
    if (auto it = single_.find(path); it != single_.end()) return it->second;
    const fs::path base = fs::path(root_) / path;
    auto s = std::make_unique<Sprite>();
    s->name = base.filename().string();
    std::error_code ec;
    for (const char* ext : {".png", ".bmp"}) {
        fs::path file = base;
        file += ext;
        if (!root_.empty() && fs::exists(file, ec)) {
            s->path = file.string();
            PngSize(file, s->width, s->height);
            break;
        }
    }
    if (s->path.empty() && !root_.empty()) console_.Warning("Missing image resource: " + path);
    const Sprite* ptr = s.get();
    sprites_.push_back(std::move(s));
    single_.emplace(path, ptr);
    return ptr;
}

const AudioClip* Resources::LoadClip(const std::string& path) {
    if (auto it = clipIndex_.find(path); it != clipIndex_.end()) return it->second;
    const fs::path base = fs::path(root_) / path;
    auto c = std::make_unique<AudioClip>();
    c->name = base.filename().string();
    std::error_code ec;
    for (const char* ext : {".wav", ".ogg"}) {
        fs::path file = base;
        file += ext;
        if (!root_.empty() && fs::exists(file, ec)) {
            c->path = file.string();
            if (file.extension() == ".wav") c->length = WavLength(file);
            break;
        }
    }
    if (c->path.empty()) {
        if (!root_.empty()) console_.Warning("Missing sound resource: " + path);
        c->length = 0.5f;  // a nameless stand-in still "plays" for a moment in headless runs
    }
    const AudioClip* ptr = c.get();
    clips_.push_back(std::move(c));
    clipIndex_.emplace(path, ptr);
    return ptr;
}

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
