// SPDX-License-Identifier: MIT
#include "module_library.h"

#include <stdexcept>

#include "library_file.h"

namespace kestrawing::host {

// Binds a module file to its two exported records; the order matters, since a symbol can be looked
// up only through the handle from open_library_file, which throws rather than return null.
ModuleLibrary::ModuleLibrary(const std::filesystem::path& path) : path_(path.u8string()) {
    handle_ = open_library_file(path);
    linkage_ = static_cast<module::ModuleLinkage*>(library_symbol(handle_, "Linkage"));
    import_table_ = static_cast<module::ImportTableRecord*>(library_symbol(handle_, "ImportTable"));
    if (!linkage_ || !import_table_) {
        // A constructor that throws runs no destructor, so the handle is released here.
        close_library_file(handle_);
        throw std::runtime_error(path_ + " is not a gauge module: it lacks Linkage or ImportTable");
    }
}

ModuleLibrary::~ModuleLibrary() { close_library_file(handle_); }

}  // namespace kestrawing::host
