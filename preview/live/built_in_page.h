// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string>

namespace kestrawing::live {

// The page's files as the build put them into the program (embed_page.cmake writes the source),
// by name: "index.html", "page.css", ...; nothing for a name it does not hold.
std::optional<std::string> built_in_page_file(const std::string& name);

}  // namespace kestrawing::live
