// SPDX-License-Identifier: MIT
#include "bitmap_folder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

namespace kestrawing::bitmap_generator {

namespace fs = std::filesystem;

namespace {

// The first line of every record, compared whole by read_record. Rewording it would make folders
// written earlier be refused.
constexpr const char* record_heading = "kestrawing bitmaps; the bitmap generator replaces only these files:";

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as something there.
bool anything_at(const fs::path& place) {
    std::error_code error;
    return fs::exists(fs::symlink_status(place, error));
}

// The names the folder's record lists, or why the record is not ours.
std::string read_record(const fs::path& record, std::set<std::string>& listed) {
    // A folder without a record is no fault. The list stays empty, so any file already under a
    // bitmap's name is refused later.
    if (!anything_at(record)) return {};
    std::error_code error;
    std::ifstream in(record, std::ios::binary);
    std::string line;
    // A link is refused even when it leads to a proper record. The getline also consumes the
    // heading, leaving only names for the loop below.
    if (!fs::is_regular_file(fs::symlink_status(record, error)) || !std::getline(in, line) || line != record_heading)
        return record.string() + ": expected the record the bitmap generator writes, found another file";
    while (std::getline(in, line)) listed.insert(line);
    return {};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush sends buffered bytes out now, so a full disk is noticed here and not lost in the
    // destructor. A file that couldn't be opened fails this test too.
    if (!file.flush()) throw std::runtime_error(path.string() + ": cannot write it: " + std::strerror(errno));
}

}  // namespace

// Only looks and changes nothing, and stops at the first fault it finds.
std::string bitmap_folder_fault(const fs::path& folder, const std::vector<NamedBitmap>& bitmaps) {
    std::error_code error;
    if (!anything_at(folder)) return folder.string() + ": expected a folder for the bitmaps, found nothing";
    if (!fs::is_directory(folder, error)) return folder.string() + ": expected a folder for the bitmaps, found a file";
    std::set<std::string> listed;
    const fs::path record = folder / bitmap_record_file;
    if (std::string fault = read_record(record, listed); !fault.empty()) return fault + "; left as it is";
    for (const NamedBitmap& bitmap : bitmaps) {
        const fs::path place = folder / bitmap.name;
        if (!anything_at(place)) continue;
        // Being listed isn't enough: a listed name that is now a folder or a link is refused as
        // well.
        if (!listed.count(bitmap.name) || !fs::is_regular_file(fs::symlink_status(place, error)))
            return place.string() + ": expected no file there or one the bitmap generator wrote (" + record.string() +
                   " lists those), found another; left as it is";
    }
    return {};
}

// Overwrites without checking, so bitmap_folder_fault must have returned empty for the same folder
// and bitmaps first.
void write_bitmaps(const fs::path& folder, const std::vector<NamedBitmap>& bitmaps) {
    std::string record = std::string(record_heading) + '\n';
    for (const NamedBitmap& bitmap : bitmaps) record += bitmap.name + '\n';
    // The record goes first so that, if a later bitmap fails, those already written are listed and
    // the next run may replace them.
    write_file(folder / bitmap_record_file, record);
    for (const NamedBitmap& bitmap : bitmaps)
        write_file(folder / bitmap.name, std::string(bitmap.bytes.begin(), bitmap.bytes.end()));
}

}  // namespace kestrawing::bitmap_generator
