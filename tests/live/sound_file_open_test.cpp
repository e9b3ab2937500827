// SPDX-License-Identifier: MIT
// The live server's sound folder: which names open a file, and why the others do not, for a
// folder of files, folders, FIFOs and links of every kind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scratch_folder.h"
#include "sound_file_open.h"

namespace {

namespace fs = std::filesystem;
using kestrawing::live::largest_sound_file;
using kestrawing::live::most_sound_links;
using kestrawing::live::OpenedSoundFile;
using kestrawing::live::SoundFileRefusal;
using kestrawing::live::SoundFolder;

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before a
// caller resizes, links or opens it. An existing file is emptied first.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Asks for as many bytes as the open reported and keeps only those that came, so a size that is
// too large shows up as shorter text in the comparison.
std::string read_all(OpenedSoundFile& opened) {
    std::string bytes(opened.size, '\0');
    boost::beast::error_code error;
    const size_t got = opened.file.read(bytes.data(), bytes.size(), error);
    EXPECT_FALSE(error);
    bytes.resize(got);
    return bytes;
}

// place/sounds is the folder, given through the link place/linked; place/outside.wav and
// place/away/outside.wav lie outside it.
class SoundFileOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was killed leaves its tree behind, and creating a link or FIFO over an old
        // one would fail.
        fs::remove_all(place_);
        fs::create_directories(folder_ / "sub");
        fs::create_directories(place_ / "away");
        write(folder_ / "a.wav", "inside");
        write(folder_ / "sub" / "inner.wav", "inner");
        write(place_ / "outside.wav", "outside");
        write(place_ / "away" / "outside.wav", "outside");
        fs::create_directory_symlink(folder_, place_ / "linked");
        // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the
        // test instead of failing it.
        ASSERT_EQ(::mkfifo((folder_ / "fifo.wav").c_str(), 0600), 0);
        fs::create_hard_link(place_ / "outside.wav", folder_ / "hard.wav");
        // Growing an empty file gives the exact size without writing its contents; the pair sits
        // on either side of the limit.
        fs::resize_file(write_new(folder_ / "largest.wav"), largest_sound_file);
        fs::resize_file(write_new(folder_ / "larger.wav"), largest_sound_file + 1);
        // Link name, then target. A relative target is resolved from the folder holding the link,
        // so "../sounds/a.wav" climbs to place and comes back in. canonical needs a.wav to exist
        // already, and its result passes through no links.
        const std::pair<const char*, std::string> links[] = {
            {"to_a.wav", "a.wav"},
            {"to_inner.wav", "sub/inner.wav"},
            {"to_sub", "sub"},
            {"through_sub.wav", "to_sub/inner.wav"},
            {"up_and_back.wav", "../sounds/a.wav"},
            {"down_and_up.wav", "sub/../a.wav"},
            {"absolute_inside.wav", fs::canonical(folder_ / "a.wav").string()},
            {"up_out.wav", "../outside.wav"},
            {"absolute_out.wav", (place_ / "outside.wav").string()},
            {"up_through_link.wav", "../linked/a.wav"},
            {"to_away", (place_ / "away").string()},
            {"through_away.wav", "to_away/outside.wav"},
            {"dangling.wav", "nowhere.wav"},
            {"loop.wav", "loop.wav"},
            {"to_here.wav", "."},
            {"to_above.wav", ".."},
            {"to_root.wav", "/"},
        };
        // A target is stored as text and not looked up, so links may dangle, loop or precede what
        // they name.
        for (const auto& [name, target] : links) fs::create_symlink(target, folder_ / name);
        // 40 links from chain40.wav to a.wav, and 41 from chain41.wav.
        for (int count : {40, 41}) {
            std::string from = "chain" + std::to_string(count) + ".wav";
            // Makes count - 1 links, each to the next name. For 40: chain40.wav to c40_1, on to
            // c40_39, which is 39 links; the one after the loop, c40_39 to a.wav, is the 40th.
            for (int i = 1; i < count; ++i) {
                const std::string next = "c" + std::to_string(count) + "_" + std::to_string(i);
                fs::create_symlink(next, folder_ / from);
                from = next;
            }
            fs::create_symlink("a.wav", folder_ / from);
        }
    }
    // remove_all deletes links themselves and does not follow them, which matters with links to
    // "/" and ".." in the tree.
    void TearDown() override { fs::remove_all(place_); }

    static fs::path write_new(const fs::path& path) {
        write(path, "");
        return path;
    }

    const fs::path place_ = kestrawing::tests::scratch_path("kestrawing_sound_file_open");
    // Built from place_, so it must stay declared after it.
    const fs::path folder_ = place_ / "sounds";
};

TEST_F(SoundFileOpen, OnlyRegularFilesThatStayInsideTheFolderAreOpened) {
    const SoundFolder folder(place_ / "linked");
    struct Case {
        const char* name;
        // Empty when the file must open.
        std::optional<SoundFileRefusal> refusal;
        const char* bytes;  // what an opened file holds
    };
    // Where a link leads is not all that counts: up_through_link.wav ends at the same a.wav as
    // up_and_back.wav, but gets there through a second link outside the folder, and is refused.
    const Case cases[] = {
        {"a.wav", std::nullopt, "inside"},
        {"to_a.wav", std::nullopt, "inside"},
        {"to_inner.wav", std::nullopt, "inner"},
        {"through_sub.wav", std::nullopt, "inner"},
        {"up_and_back.wav", std::nullopt, "inside"},
        {"down_and_up.wav", std::nullopt, "inside"},
        {"absolute_inside.wav", std::nullopt, "inside"},
        {"hard.wav", std::nullopt, "outside"},  // a hard link is the file itself
        {"chain40.wav", std::nullopt, "inside"},
        {"chain41.wav", SoundFileRefusal::too_many_links, nullptr},
        {"loop.wav", SoundFileRefusal::too_many_links, nullptr},
        {"up_out.wav", SoundFileRefusal::outside_folder, nullptr},
        {"absolute_out.wav", SoundFileRefusal::outside_folder, nullptr},
        {"up_through_link.wav", SoundFileRefusal::outside_folder, nullptr},
        {"through_away.wav", SoundFileRefusal::outside_folder, nullptr},
        {"to_above.wav", SoundFileRefusal::outside_folder, nullptr},
        {"to_root.wav", SoundFileRefusal::outside_folder, nullptr},
        {"to_here.wav", SoundFileRefusal::not_regular, nullptr},
        {"sub", SoundFileRefusal::not_regular, nullptr},
        {"fifo.wav", SoundFileRefusal::not_regular, nullptr},
        {"larger.wav", SoundFileRefusal::too_large, nullptr},
        {"missing.wav", SoundFileRefusal::missing, nullptr},
        {"dangling.wav", SoundFileRefusal::missing, nullptr},
        {"sub/inner.wav", SoundFileRefusal::missing, nullptr},  // one name, never a path
        {"..", SoundFileRefusal::missing, nullptr},
        {"", SoundFileRefusal::missing, nullptr},
    };
    for (const Case& c : cases) {
        OpenedSoundFile opened = folder.open(c.name);
        EXPECT_EQ(opened.refusal, c.refusal) << c.name << ": " << opened.detail;
        // A refusal must come with no open file, and a success with one.
        EXPECT_EQ(opened.file.is_open(), !c.refusal) << c.name;
        // The checks above do not stop the loop, so a file that wrongly failed to open must not
        // reach read_all.
        if (c.bytes && opened.file.is_open()) {
            EXPECT_EQ(read_all(opened), c.bytes) << c.name;
        }
    }
    OpenedSoundFile largest = folder.open("largest.wav");
    EXPECT_FALSE(largest.refusal);
    EXPECT_EQ(largest.size, largest_sound_file);
    // Ties the chains of 40 and 41 to the limit: changing it stops the build here until they are
    // changed too.
    static_assert(most_sound_links == 40);
}

// The folder is held from the start: renamed, its files are still its own.
TEST_F(SoundFileOpen, TheFolderIsHeldOpenNotFoundAgainByItsName) {
    const SoundFolder folder(folder_);
    fs::rename(folder_, place_ / "moved");
    // A new folder takes the old name with its own a.wav, so looking the path up again would read
    // "impostor".
    fs::create_directories(folder_);
    write(folder_ / "a.wav", "impostor");
    OpenedSoundFile opened = folder.open("a.wav");
    ASSERT_FALSE(opened.refusal);
    EXPECT_EQ(read_all(opened), "inside");
}

TEST_F(SoundFileOpen, AFolderThatCannotBeOpenedIsNamed) {
    try {
        SoundFolder folder(place_ / "missing");
        // Returns from the test without throwing, so the handler below sees only what the
        // constructor threw.
        FAIL() << "opened a missing folder";
    } catch (const std::runtime_error& error) {
        const std::string expected = "--sounds " + (place_ / "missing").string() + ": cannot open the folder: ";
        // rfind from position 0 can match only at the start, which leaves the reason after the
        // prefix free to vary.
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
    }
}

}  // namespace
