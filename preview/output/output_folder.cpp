// SPDX-License-Identifier: MIT
#include "output_folder.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "input_error.h"
#include "scenario.h"

namespace kestrawing::output {

namespace fs = std::filesystem;

namespace {

// Builds an output in a staging folder and swaps it in with a rename. The constructor clears old
// staging and starts the stamp, file() adds each new name to the stamp before handing out its
// path, and commit() removes the earlier output and renames. Without a commit the destructor
// removes the staging folder. Every removal goes through remove_ours(), which relies on
// contents_of() to compare the folder with its stamp.
constexpr const char* stamp_heading = "kestrawing output folder; the bench replaces it when it holds only these files:";

// The files an output folder of ours holds, stamp included, or the reason it is not ours.
struct Contents {
    std::vector<fs::path> files;
    std::string fault;
};

// Expects something to exist at folder: callers ask anything_at() first, as a missing place would
// be reported as a file.
Contents contents_of(const fs::path& folder) {
    std::error_code error;
    // Looks at the link itself, so that a link is refused and its target is not searched or
    // emptied.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status)) return {{}, folder.string() + " is a link, which the bench did not make"};
    if (!fs::is_directory(status)) return {{}, folder.string() + " is a file the bench did not write"};
    const fs::path stamp = folder / output_stamp_file;
    std::ifstream in(stamp, std::ios::binary);
    std::string line;
    if (!fs::is_regular_file(fs::symlink_status(stamp, error)) || !std::getline(in, line) || line != stamp_heading)
        return {{}, folder.string() + " is a folder the bench did not write (it has no " + output_stamp_file + ")"};
    // The stamp does not list itself, so it is added here. A listed name with no file is accepted,
    // since a run may stop between the two.
    std::set<std::string> listed = {output_stamp_file};
    while (std::getline(in, line)) listed.insert(line);
    Contents contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // is_regular_file() follows links, so a link to a file needs its own test. A subfolder is
        // refused even if listed.
        if (!listed.count(name) || !entry.is_regular_file() || entry.is_symlink())
            return {{}, entry.path().string() + " was not written by the bench"};
        contents.files.push_back(entry.path());
    }
    if (error) return {{}, folder.string() + ": " + error.message()};
    return contents;
}

bool anything_at(const fs::path& place) {
    std::error_code error;
    return fs::exists(fs::symlink_status(place, error));
}

// Removes an output folder of ours, if there is one, and nothing if anything in it is not.
void remove_ours(const fs::path& folder) {
    if (!anything_at(folder)) return;
    const Contents contents = contents_of(folder);
    if (!contents.fault.empty()) throw scenario::InputError(contents.fault + "; it is left as it is");
    for (const fs::path& file : contents.files) fs::remove(file);
    fs::remove(folder);  // fails, rather than taking it, if something appeared meanwhile
}

// Opens and flushes the stamp for each line, so that the name is written out before the caller
// creates the file.
void add_stamp_line(const fs::path& folder, const std::string& line, std::ios::openmode mode) {
    std::ofstream stamp(folder / output_stamp_file, std::ios::binary | mode);
    stamp << line << '\n';
    if (!stamp.flush()) throw std::runtime_error("cannot write " + (folder / output_stamp_file).string());
}

}  // namespace

std::string output_place_fault(const fs::path& place) {
    return anything_at(place) ? contents_of(place).fault : std::string();
}

fs::path output_path(const fs::path& parent, const std::string& name) { return parent / name; }
// An output named night is staged in .night.partial under the same parent, so the final rename
// stays within one folder.
fs::path staging_path(const fs::path& parent, const std::string& name) { return parent / ("." + name + ".partial"); }

OutputFolder::OutputFolder(const fs::path& parent, const std::string& name)
    : final_(output_path(parent, name)), staging_(staging_path(parent, name)) {
    fs::create_directories(parent);
    remove_ours(staging_);
    fs::create_directory(staging_);
    add_stamp_line(staging_, stamp_heading, std::ios::trunc);
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    try {
        remove_ours(staging_);
    } catch (const std::exception&) {
        // A run that failed already says why; what it left is ours to clean at the next run.
    }
}

fs::path OutputFolder::file(const std::string& name) const {
    // insert() tells whether the name is new, so asking twice for a file lists it once.
    if (files_.insert(name).second) add_stamp_line(staging_, name, std::ios::app);
    return staging_ / name;
}

void OutputFolder::commit() {
    // A folder cannot be renamed onto one that holds files, so the old output goes first.
    // committed_ is set last, so that after a failed step the destructor still cleans up.
    remove_ours(final_);
    fs::rename(staging_, final_);
    committed_ = true;
}

}  // namespace kestrawing::output
