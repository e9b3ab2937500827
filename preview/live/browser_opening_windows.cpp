// SPDX-License-Identifier: MIT
#include "browser_opening.h"

#include <windows.h>

#include <shellapi.h>

namespace kestrawing::live {

std::string open_in_browser(const std::string& address) {
    const std::wstring wide(address.begin(), address.end());  // an http:// address: ASCII
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Above 32 is success; below, the reasons ShellExecute names.
    if (result > 32) return {};
    if (result == SE_ERR_NOASSOC) return "Windows has no default browser for http:// addresses";
    return "Windows could not start the default browser (" + std::to_string(result) + ")";
}

}  // namespace kestrawing::live
