// SPDX-License-Identifier: MIT
// The calls on 32-bit x86, where an export may be cdecl or stdcall: through a thunk that puts the
// stack pointer back itself.
#include "sound_entry_call.h"

namespace kestrawing::sound_bridge {

// The build defines KW_ASM_BLOCKS where the compiler takes Microsoft-style asm blocks (Visual
// Studio; clang with -fasm-blocks), and the thunk is one there; elsewhere it is GCC's extended
// asm. Each form lives in a namespace of its own, so the debug information shows which was built.
#if defined(_MSC_VER) || defined(KW_ASM_BLOCKS)
#define KW_THUNK_ASM_BLOCK 1
#else
#define KW_THUNK_ASM_BLOCK 0
#endif

namespace {

// Read by the thunk through one register, so nothing it needs is addressed relative to ESP
// while ESP is being moved.
struct EntryCall {
    void* entry;
    uintptr_t arguments[3];
};

#if !KW_THUNK_ASM_BLOCK

namespace gnu_asm {

// The entry may change every SSE register; the module's 32-bit code uses none, and a build that
// does (SSE math) names them.
#if defined(__SSE__)
#define KW_THUNK_SSE_CLOBBERS , "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#else
#define KW_THUNK_SSE_CLOBBERS
#endif

void call_through_thunk(void* entry, uintptr_t first, uintptr_t second, uintptr_t third) {
    const EntryCall call = {entry, {first, second, third}};
    // EDI keeps ESP across the call: it is callee-saved in both conventions. The argument area
    // is 16-byte aligned at the call, as GCC-built callees may assume.
    __asm__ __volatile__(
        "movl %%esp, %%edi\n\t"
        "subl $12, %%esp\n\t"
        "andl $-16, %%esp\n\t"
        "movl 4(%%esi), %%eax\n\t"
        "movl %%eax, 0(%%esp)\n\t"
        "movl 8(%%esi), %%eax\n\t"
        "movl %%eax, 4(%%esp)\n\t"
        "movl 12(%%esi), %%eax\n\t"
        "movl %%eax, 8(%%esp)\n\t"
        "call *(%%esi)\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : "S"(&call)
        : "eax", "ecx", "edx", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
          "st(7)" KW_THUNK_SSE_CLOBBERS);
}

}  // namespace gnu_asm
using gnu_asm::call_through_thunk;

#else

namespace asm_block {

void call_through_thunk(void* entry, uintptr_t first, uintptr_t second, uintptr_t third) {
    const EntryCall call = {entry, {first, second, third}};
    const EntryCall* call_address = &call;
    // The compiler saves ESI and EDI around a block that uses them; locals are EBP-relative.
    __asm {
        mov esi, call_address
        mov edi, esp
        sub esp, 12
        and esp, -16
        mov eax, [esi + 4]
        mov [esp], eax
        mov eax, [esi + 8]
        mov [esp + 4], eax
        mov eax, [esi + 12]
        mov [esp + 8], eax
        call dword ptr [esi]
        mov esp, edi
    }
}

}  // namespace asm_block
using asm_block::call_through_thunk;

#endif

}  // namespace

// Surplus argument slots are ignored by entries that take fewer.
void call_play_sound(void* entry, const char* wave_path, const char* alias, int32_t loop_flag) {
    call_through_thunk(entry, reinterpret_cast<uintptr_t>(wave_path), reinterpret_cast<uintptr_t>(alias),
                       static_cast<uintptr_t>(loop_flag));
}
void call_stop_sound(void* entry, const char* alias) {
    call_through_thunk(entry, reinterpret_cast<uintptr_t>(alias), 0, 0);
}
void call_terminate_sounds(void* entry) { call_through_thunk(entry, 0, 0, 0); }

}  // namespace kestrawing::sound_bridge
