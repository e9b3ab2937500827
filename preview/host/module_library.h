// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string>

#include "linkage.h"

namespace kestrawing::host {

// A gauge module loaded by path, with its two exported records. Unloads on destruction.
class ModuleLibrary {
public:
    explicit ModuleLibrary(const std::filesystem::path& path);  // throws std::runtime_error
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    module::ModuleLinkage& linkage() const { return *linkage_; }
    module::ImportTableRecord& import_table() const { return *import_table_; }
    const std::string& path() const { return path_; }
    void* handle() const { return handle_; }  // the platform's handle on the loaded file

private:
    std::string path_;
    void* handle_ = nullptr;
    module::ModuleLinkage* linkage_ = nullptr;
    module::ImportTableRecord* import_table_ = nullptr;
};

}  // namespace kestrawing::host
