// SPDX-License-Identifier: MIT
#include "bench/output_folder.h"

namespace fs = std::filesystem;

OutputFolder::OutputFolder(const fs::path& parent, const std::string& name)
    : final_(parent / name), staging_(parent / ("." + name + ".partial")) {
    fs::create_directories(parent);
    // Removes what a run that ended without its destructor left behind.
    fs::remove_all(staging_);
    fs::create_directory(staging_);
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(staging_, ignored);
}

void OutputFolder::commit() {
    // Goes first, because rename does not replace a folder that has files in it.
    fs::remove_all(final_);
    fs::rename(staging_, final_);
    committed_ = true;
}
