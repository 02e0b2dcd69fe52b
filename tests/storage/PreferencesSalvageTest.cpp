/*
 * Checks that a preferences database with a damaged header or lost pages still gives back its rows
 * when the store opens it. Written builds a healthy file through PreferencesStore and returns its
 * bytes. The tests damage a copy of such a file, place it in a fresh directory as prefs.db, read
 * it back with Reopened and compare the maps with Difference. Damage is aimed at raw offsets of
 * the SQLite file format, so PageSizeOf, RowsOnPage and Put32 know just enough of that format to
 * hit a chosen field or page.
 */
#include "platform/storage/PreferencesSalvage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Console.h"
#include "platform/storage/PreferencesStore.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using test::TempDir;
using Value = std::variant<int, float, std::string>;
using Rows = std::map<std::string, Value>;

// Keys of one width, so a key's bytes on a page name exactly that key.
std::string KeyOf(int i) {
    // The number may have at most four digits: the padding length is unsigned and would wrap for
    // 10000. Without padding, "key_1" would also be found inside "key_10"; here 7 gives
    // "key_0007".
    std::string n = std::to_string(i);
    return "key_" + std::string(4 - n.size(), '0') + n;
}

// The record of a played game: every kind of value, a few keys of each.
Rows SmallRecord() {
    // The remainder by 3 fixes the type: key_0000 is the int -7, key_0001 the float 0.25, key_0002
    // the text "name 2". The log test relies on this when it overwrites keys with values of the
    // same type. Multiples of 0.25 are exact in binary, so they can be compared with ==.
    Rows rows;
    for (int i = 0; i < 22; ++i) {
        switch (i % 3) {
            case 0: rows[KeyOf(i)] = i * 1000 - 7; break;
            case 1: rows[KeyOf(i)] = 0.25f * static_cast<float>(i); break;
            default: rows[KeyOf(i)] = "name " + std::to_string(i); break;
        }
    }
    return rows;
}

// Enough rows for the table to need many pages under an interior root.
Rows LargeRecord() {
    // Odd keys carry over 90 bytes of text, which is what fills the pages; even keys hold small
    // ints. The keys include all 22 of SmallRecord, so writing this over a small file leaves no
    // small value behind.
    Rows rows;
    for (int i = 0; i < 400; ++i) {
        if (i % 2)
            rows[KeyOf(i)] = std::string(90, static_cast<char>('a' + i % 26)) + std::to_string(i);
        else
            rows[KeyOf(i)] = i * 1000;
    }
    return rows;
}

// The file name is fixed, so a second call with the same directory updates the existing database
// instead of starting a new one.
std::string Written(const TempDir& dir, const Rows& rows) {
    const std::string path = dir.File("made.db");
    Console console;
    PreferencesStore store;
    EXPECT_TRUE(store.Open(path, console));
    auto batch = store.BeginTransaction();
    for (const auto& [key, value] : rows) {
        if (const int* i = std::get_if<int>(&value))
            store.SetInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store.SetFloat(key, *f);
        else
            store.SetString(key, std::get<std::string>(value));
    }
    EXPECT_TRUE(batch.Commit());
    // Closing comes before reading because committed rows may still sit in the log; SQLite moves
    // them into the main file when the last connection closes.
    store.Close();
    return test::ReadBytes(path);
}

std::size_t PageSizeOf(const std::string& file) {
    // The size is two big-endian bytes, so 0x10 0x00 is 4096. The casts stop a byte above 0x7F
    // from being sign-extended.
    const std::size_t size = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    // 65536 does not fit in two bytes, so the format stores it as 1.
    return size == 1 ? 65536 : size;
}

// The keys whose rows live on a page: those on a leaf of a table (the key index holds them too).
std::set<std::string> RowsOnPage(const std::string& file, std::size_t page, const Rows& rows) {
    const std::size_t size = PageSizeOf(file);
    // Pages count from 1, so page 5 of 4096 bytes starts at 16384.
    const std::size_t start = (page - 1) * size;
    // 0x0D marks a table leaf. On page 1 that byte follows the 100-byte file header. Interior
    // pages, index pages and pages past the end yield no keys.
    if (start >= file.size() || file[start + (page == 1 ? 100 : 0)] != 0x0D) return {};
    const std::string bytes = file.substr(start, size);
    std::set<std::string> on;
    for (const auto& [key, value] : rows)
        if (bytes.find(key) != std::string::npos) on.insert(key);
    return on;
}

// What the store holds after opening the file, as it reads back.
Rows Reopened(const std::string& path, const Rows& expected, Console& console) {
    // Only the keys of expected are asked for, each with the getter of its expected type. A caller
    // that foresees losses must still pass the full record, or a row that should be gone would not
    // be noticed.
    PreferencesStore store;
    EXPECT_TRUE(store.Open(path, console));
    Rows got;
    for (const auto& [key, value] : expected) {
        if (!store.HasKey(key)) continue;
        if (std::holds_alternative<int>(value))
            got[key] = store.GetInt(key);
        else if (std::holds_alternative<float>(value))
            got[key] = store.GetFloat(key);
        else
            got[key] = store.GetString(key);
    }
    return got;
}

// Empty when the two agree; else how they differ, in a line.
std::string Difference(const Rows& got, const Rows& expected) {
    std::string missing, wrong, extra;
    for (const auto& [key, value] : expected) {
        // Variants differ when their types differ, so an int 0 does not match a float 0.
        const auto it = got.find(key);
        if (it == got.end())
            missing += " " + key;
        else if (it->second != value)
            wrong += " " + key;
    }
    for (const auto& [key, value] : got)
        if (!expected.count(key)) extra += " " + key;
    std::string out;
    // Each list is clipped to 60 characters, about six keys at nine characters each, to keep the
    // failure message short.
    if (!missing.empty()) out += "missing" + missing.substr(0, 60) + "; ";
    if (!wrong.empty()) out += "wrong" + wrong.substr(0, 60) + "; ";
    if (!extra.empty()) out += "not expected" + extra.substr(0, 60);
    return out;
}

void Put32(std::string& file, std::size_t at, std::uint32_t v) {
    // Big-endian, as the header stores its numbers: the value 1 becomes 00 00 00 01.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Whatever a header field says, the rows under it are read.
TEST(PreferencesSalvageTest, EveryRowSurvivesADamagedHeaderField) {
    struct Case {
        const char* field;
        // Edits the bytes in place and must keep the file's length, or the pages behind the header
        // would shift and more than the named field would be damaged.
        std::function<void(std::string&)> damage;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"magic", [](std::string& f) { f.replace(0, 16, "garbage garbage!"); }},
        {"magic zeroed", [](std::string& f) { f.replace(0, 16, std::string(16, '\0')); }},
        {"page size invalid", [](std::string& f) { f[16] = 0x12; f[17] = 0x34; }},
        {"page size smaller", [](std::string& f) { f[16] = 0x04; f[17] = 0x00; }},
        {"page size larger", [](std::string& f) { f[16] = 0x00; f[17] = 0x01; }},
        {"write version", [](std::string& f) { f[18] = 0x7F; }},
        {"read version", [](std::string& f) { f[19] = 0x7F; }},
        {"reserved space", [](std::string& f) { f[20] = 0x40; }},
        {"payload fractions", [](std::string& f) { f[21] = 0; f[22] = 0; f[23] = 0; }},
        {"change counter", [](std::string& f) { Put32(f, 24, 0xDEADBEEF); }},
        {"page count too small", [](std::string& f) { Put32(f, 28, 1); }},
        {"page count too large", [](std::string& f) { Put32(f, 28, 0x7FFFFFFF); }},
        {"freelist trunk", [](std::string& f) { Put32(f, 32, 0x00FFFFFF); }},
        {"freelist count", [](std::string& f) { Put32(f, 36, 12345); }},
        {"schema cookie", [](std::string& f) { Put32(f, 40, 0xFFFFFFFF); }},
        {"schema format", [](std::string& f) { Put32(f, 44, 99); }},
        {"cache size", [](std::string& f) { Put32(f, 48, 0x80000000); }},
        {"vacuum root", [](std::string& f) { Put32(f, 52, 7); }},
        {"text encoding", [](std::string& f) { Put32(f, 56, 2); }},
        {"text encoding invalid", [](std::string& f) { Put32(f, 56, 9); }},
        {"user version", [](std::string& f) { Put32(f, 60, 0x01020304); }},
        {"incremental vacuum", [](std::string& f) { Put32(f, 64, 1); }},
        {"application id", [](std::string& f) { Put32(f, 68, 0x12345678); }},
        {"reserved for expansion", [](std::string& f) { f.replace(72, 20, std::string(20, '\xFF')); }},
        {"version valid for", [](std::string& f) { Put32(f, 92, 77); }},
        {"library version", [](std::string& f) { Put32(f, 96, 0xFFFFFFFF); }},
        {"the whole header", [](std::string& f) { f.replace(0, 100, std::string(100, '\xA5')); }},
    };
    // clang-format on
    TempDir made;
    for (const auto& [what, rows] : std::vector<std::pair<const char*, Rows>>{{"small", SmallRecord()}, {"large", LargeRecord()}}) {
        // The large record goes over the small one in the same file, which works because it
        // replaces every small key.
        const std::string pristine = Written(made, rows);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(what) + " record, " + c.field);
            TempDir dir;
            // A new copy for each case keeps the damage of one case out of the next.
            std::string damaged = pristine;
            c.damage(damaged);
            test::WriteBytes(dir.File("prefs.db"), damaged);
            Console console;
            EXPECT_EQ(Difference(Reopened(dir.File("prefs.db"), rows, console), rows), "");
            EXPECT_FALSE(console.HasErrors()) << console.Lines().back().text;
        }
    }
}

// After a kill the newest values are only in the log beside the file; a bad header must not hide them.
TEST(PreferencesSalvageTest, ValuesStillInTheLogSurviveADamagedHeader) {
    TempDir made;
    Rows rows = SmallRecord();
    Written(made, rows);
    Console console;
    PreferencesStore store;
    // This store stays open to the end of the test, since closing it would move the new values out
    // of the log.
    ASSERT_TRUE(store.Open(made.File("made.db"), console));
    for (const char* key : {"key_0000", "key_0003"}) {
        // The map is changed alongside the store. The main file still has -7 for key_0000 and no
        // key_0100, so ignoring the log shows up as wrong or missing keys.
        rows[key] = 424242;
        store.SetInt(key, 424242);
    }
    rows["key_0002"] = "renamed";
    store.SetString("key_0002", "renamed");
    rows["key_0100"] = 5;
    store.SetInt("key_0100", 5);
    // Copied while the store is open, as a kill would leave them.
    ASSERT_GT(std::filesystem::file_size(made.File("made.db-wal")), 0u);
    for (const char* field : {"magic", "page size"}) {
        SCOPED_TRACE(field);
        TempDir dir;
        std::string damaged = test::ReadBytes(made.File("made.db"));
        if (std::string(field) == "magic")
            damaged.replace(0, 16, "garbage garbage!");
        else
            damaged[16] = 0x12;
        test::WriteBytes(dir.File("prefs.db"), damaged);
        // SQLite looks for the log under the database's name plus "-wal", so the copy is renamed
        // to match prefs.db.
        test::WriteBytes(dir.File("prefs.db-wal"), test::ReadBytes(made.File("made.db-wal")));
        Console log;
        EXPECT_EQ(Difference(Reopened(dir.File("prefs.db"), rows, log), rows), "");
    }
}

// A page that is zeroed or cut off loses the rows that lived on it, and only those: the rest
// is found even when the pages that led to it are gone.
TEST(PreferencesSalvageTest, ALostPageLosesOnlyTheRowsOnIt) {
    struct Case {
        const char* what;
        bool large;
        std::vector<std::size_t> zeroed;  // pages
        std::size_t keepPages;            // 0: the whole file
    };
    const std::vector<Case> cases = {
        {"page 2 of a small record", false, {2}, 0},
        {"the key index of a small record", false, {3}, 0},
        {"a small record cut to its first page", false, {}, 1},
        {"the root of a large table", true, {2}, 0},
        {"one leaf", true, {5}, 0},
        {"the root and two leaves", true, {2, 6, 9}, 0},
        {"a large record cut in half", true, {}, 8},
        {"a large record cut to its first page", true, {}, 1},
    };
    TempDir made;
    const std::string small = Written(made, SmallRecord());
    const std::string large = Written(made, LargeRecord());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rows& rows = c.large ? LargeRecord() : SmallRecord();
        const std::string& pristine = c.large ? large : small;
        const std::size_t size = PageSizeOf(pristine);
        // Guards the page numbers in the cases: a smaller file would not have page 9 to zero, or
        // nothing to lose when cut to 8 pages.
        ASSERT_GE(pristine.size() / size, c.large ? 12u : 5u);
        std::string damaged = pristine;
        Rows expected = rows;
        for (std::size_t page : c.zeroed) {
            // Looks in the pristine bytes, because a zeroed page no longer shows which rows it
            // held. For an interior or index page nothing is erased, so the whole record must come
            // back.
            for (const auto& key : RowsOnPage(pristine, page, rows)) expected.erase(key);
            damaged.replace((page - 1) * size, size, std::string(size, '\0'));
        }
        if (c.keepPages > 0) {
            // Rows on the pages about to be cut are expected to go: with keepPages 8, those from
            // page 9 on.
            for (std::size_t page = c.keepPages + 1; page <= pristine.size() / size; ++page)
                for (const auto& key : RowsOnPage(pristine, page, rows)) expected.erase(key);
            damaged.resize(c.keepPages * size);
        }
        TempDir dir;
        test::WriteBytes(dir.File("prefs.db"), damaged);
        Console console;
        // Reads with the full rows but compares with the reduced set, so both a row lost
        // needlessly and one that returns from a lost page fail the case.
        EXPECT_EQ(Difference(Reopened(dir.File("prefs.db"), rows, console), expected), "");
    }
}

}  // namespace
}  // namespace vaults
