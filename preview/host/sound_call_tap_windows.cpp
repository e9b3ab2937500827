// SPDX-License-Identifier: MIT
#include "sound_call_tap.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "sound_entry_call.h"
#include "sound_library_name.h"
#include "sound_report.h"

// Stands between a loaded module and the real GaugeSound, so that its sound calls are both played
// and logged. tap_sound_calls redirects one slot of the module's import table; later lookups
// through that slot reach tapped_get_proc_address, which keeps the real entry and answers with a
// recorder. A recorder calls the kept entry first and then reports through the function declared
// here. The kept entries and the folder are shared by the whole process, so the latest lookup and
// the latest tap decide for all modules.
extern "C" void kestrawing_report_sound_call(int operation, const char* path, const char* alias, int loop_flag);

namespace kestrawing::host {

namespace {

// The library's entries as the module last resolved them; the module calls them on its one
// thread.
void* play_entry = nullptr;
void* stop_entry = nullptr;
void* terminate_entry = nullptr;
std::string play_folder;

// The module's own folder part of a wave path, which the sound folder stands in for.
constexpr char module_sound_folder[] = "sound\\Kestra\\";

// The module does not read the results; the recorders answer "taken".
int __cdecl recorded_play(const char* path, const char* alias, int loop_flag) {
    // The array's size counts its terminating zero, so the prefix is 14 - 1 = 13 characters.
    const size_t prefix = sizeof module_sound_folder - 1;
    std::string played = path ? path : "";
    // Only a bare file name after the prefix is redirected: with play_folder D:\wav\,
    // sound\Kestra\A.WAV becomes D:\wav\A.WAV, while sound\Kestra\x\A.WAV goes on unchanged. The
    // prefix is compared without regard to case.
    if (!play_folder.empty() && path && _strnicmp(path, module_sound_folder, prefix) == 0 &&
        std::strpbrk(path + prefix, "\\/:") == nullptr)
        played = play_folder + (path + prefix);
    // A null path stays null for the library instead of turning into the empty string held in
    // played.
    sound_bridge::call_play_sound(play_entry, path ? played.c_str() : nullptr, alias, loop_flag);
    kestrawing_report_sound_call(sound_report_play, path, alias, loop_flag);
    return 1;
}

int __cdecl recorded_stop(const char* alias) {
    sound_bridge::call_stop_sound(stop_entry, alias);
    kestrawing_report_sound_call(sound_report_stop, nullptr, alias, 0);
    return 1;
}

int __cdecl recorded_terminate() {
    sound_bridge::call_terminate_sounds(terminate_entry);
    kestrawing_report_sound_call(sound_report_terminate, nullptr, nullptr, 0);
    return 1;
}

// An entry of ours in the form GetProcAddress returns, through an object pointer, as the module
// turns it back.
template <class Function>
FARPROC as_export(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

struct TappedEntry {
    const char* name;
    void** real;
    FARPROC recorder;
};

// Takes the place of GetProcAddress for the tapped module only. The host's own import is
// untouched, so the call below reaches the real function and does not come back here. A failed
// lookup is passed on as null, so an entry the library lacks still looks absent to the module.
FARPROC WINAPI tapped_get_proc_address(HMODULE library, LPCSTR name) {
    const FARPROC found = GetProcAddress(library, name);
    // An export asked by ordinal has no name to compare.
    if (!found || IS_INTRESOURCE(name) || library != GetModuleHandleA(sound_bridge::sound_library_name)) return found;
    // Each row pairs an export with the variable its recorder calls through. That variable is
    // filled before the recorder is handed out, and filled again at every lookup, so a library
    // loaded anew at another address is followed.
    static const TappedEntry entries[] = {
        {"GaugePlaySound", &play_entry, as_export(recorded_play)},
        {"GaugeStopSound", &stop_entry, as_export(recorded_stop)},
        {"TerminateSounds", &terminate_entry, as_export(recorded_terminate)},
    };
    for (const TappedEntry& entry : entries)
        if (std::strcmp(name, entry.name) == 0) {
            *entry.real = reinterpret_cast<void*>(found);
            return entry.recorder;
        }
    return found;
}

// The folder in the ANSI code page's text, exactly, or nothing.
std::optional<std::string> ansi_text(const std::wstring& wide) {
    // Set by the conversion when a character has no equivalent and a default one is put in.
    // WC_NO_BEST_FIT_CHARS keeps look-alike letters from being substituted silently, which would
    // name another folder.
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text.data(), size, nullptr, &lossy);
    // The length of -1 makes the conversion include the terminating zero, which a std::string must
    // not hold as a character.
    text.pop_back();
    return lossy ? std::nullopt : std::optional<std::string>(text);
}

std::string library_folder_text(const std::filesystem::path& folder) {
    std::error_code failed;
    const std::wstring absolute =
        std::filesystem::absolute(folder, failed).lexically_normal().make_preferred().wstring();
    std::optional<std::string> text = ansi_text(absolute);
    // The short name is tried only when the full one does not convert. Windows returns 0 on
    // failure, as for a folder that does not exist, and the needed size when the buffer is too
    // small; both leave text empty and lead to the error below.
    if (!text) {
        std::wstring short_name(32768, L'\0');
        const DWORD length =
            GetShortPathNameW(absolute.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
        if (length > 0 && length < short_name.size()) {
            short_name.resize(length);
            text = ansi_text(short_name);
        }
    }
    if (!text)
        throw std::runtime_error("--sounds " + folder.u8string() +
                                 ": GaugeSound.dll cannot be given this folder: its name has characters outside "
                                 "Windows' ANSI code page and no short name; copy the sounds to a folder named "
                                 "in plain letters");
    if (text->empty() || text->back() != '\\') *text += '\\';
    return *text;
}

// Offsets in a loaded image count from its base address, not from positions in the file on disk.
template <class T>
T* at(unsigned char* base, DWORD offset) {
    return reinterpret_cast<T*>(base + offset);
}

}  // namespace

// Must run before the module looks up its sound entries: an address it already holds leads
// straight to the library and is not recorded.
void tap_sound_calls(ModuleLibrary& module, const std::optional<std::filesystem::path>& sound_folder) {
    // An empty play_folder turns redirection off, which also clears the folder of an earlier tap.
    play_folder = sound_folder ? library_folder_text(*sound_folder) : std::string();
    // On Windows a module's handle is the address its image is loaded at, so the headers can be
    // read from it.
    auto* base = static_cast<unsigned char*>(module.handle());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = at<const IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) throw std::runtime_error(module.path() + " imports nothing");
    for (auto* library = at<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); library->Name != 0; ++library) {
        if (_stricmp(at<const char>(base, library->Name), "KERNEL32.dll") != 0) continue;
        // The names are in the lookup table; the loader wrote the addresses into the address table.
        const DWORD names_at = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = at<IMAGE_THUNK_DATA>(base, names_at);
        auto* addresses = at<IMAGE_THUNK_DATA>(base, library->FirstThunk);
        // The two tables run in parallel, so both pointers must advance together, even past
        // entries that are skipped: the name at index 5 belongs to the address at index 5.
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            // An import by ordinal holds a number where the others hold the offset of a name
            // record, so it must be skipped before that offset is followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = at<const IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), "GetProcAddress") != 0) continue;
            DWORD protection = 0;
            // The loader may leave the address table read-only, and a direct write would then
            // fault.
            if (!VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection))
                throw std::runtime_error("cannot record the sound calls of " + module.path() +
                                         ": its import table cannot be written");
            addresses->u1.Function = reinterpret_cast<ULONG_PTR>(tapped_get_proc_address);
            // Puts the former protection back. The call requires somewhere to store the replaced
            // value, so the same variable serves again.
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
            return;
        }
    }
    throw std::runtime_error("cannot record the sound calls of " + module.path() +
                             ": it imports no GetProcAddress from KERNEL32");
}

}  // namespace kestrawing::host
