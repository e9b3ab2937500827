// SPDX-License-Identifier: MIT
// The real module driven the way the simulator drives it, written from our description of the
// host's interface (docs/host-interface.md: its 32-bit columns, and its x64 columns for the 64-bit
// file) and from nothing of the module's own headers: built from those, a fault in them would be
// shared by the caller and go unseen. Records are read at their literal offsets.
// 32-bit: every callback is called through a thunk that notes ESP before and after and requires
// the callee to pop exactly its arguments, as stdcall callees do, and calls it with an x87 control
// word of a host's own (24-bit precision among them) that must be as it was after the call; the
// panel services the module calls are stdcall functions of this file.
// x64: every callback is called through a thunk that calls with RSP 16-byte aligned and 32 bytes
// of shadow space, with the callee-saved registers (RBX, RBP, RDI, RSI, R12-R15, XMM6-XMM15)
// holding known values, and requires them, RSP, MXCSR and the x87 control word back as they were
// and the direction flag clear; every panel service is entered through a stub that requires RSP
// aligned at the module's call and the direction flag clear.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sound_report.h"

namespace {

enum class Returns { nothing_or_integer, floating };

struct Result {
    uintptr_t integer;  // EAX or RAX
    double floating;    // ST(0) or XMM0, where the callee returns a double
};

#if defined(_WIN64)

// ---- Calling through the x64 thunk --------------------------------------------------------------

// The callee-saved registers: RBX, RBP, RDI, RSI, R12-R15, then XMM6-XMM15.
struct CalleeSaved {
    uint64_t general[8];
    uint64_t xmm[10][2];
    bool operator==(const CalleeSaved& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// Read and written by the thunk at these offsets.
struct RegisterCall {
    void* entry;             // 0
    uint64_t arguments[4];   // 8: RCX, RDX, R8, R9
    CalleeSaved before;      // 40: loaded before the call
    CalleeSaved after;       // 264: as the callee left them
    uint64_t rsp_at_call;    // 488
    uint64_t rsp_after;      // 496
    uint64_t rax;            // 504
    double xmm0;             // 512
    uint64_t rflags_after;   // 520
    uint32_t mxcsr_before;   // 528
    uint32_t mxcsr_after;    // 532
    uint16_t x87_cw_before;  // 536
    uint16_t x87_cw_after;   // 538
};
static_assert(offsetof(RegisterCall, before) == 40 && offsetof(RegisterCall, after) == 264 &&
              offsetof(RegisterCall, rsp_at_call) == 488 && offsetof(RegisterCall, rflags_after) == 520 &&
              offsetof(RegisterCall, mxcsr_before) == 528 && offsetof(RegisterCall, x87_cw_after) == 538);

}  // namespace

// register_call(RegisterCall*): saves its own callee-saved registers, loads the call's, calls with
// RSP 16-byte aligned below 32 bytes of shadow space, notes what the callee left, and restores its
// own; the direction flag, MXCSR and the x87 control word are put back whatever the callee left,
// so a fault is reported rather than carried into the test.
extern "C" void register_call(RegisterCall* call);
__asm__(
    ".text\n"
    ".globl register_call\n"
    "register_call:\n"
    "pushq %rbx\n pushq %rbp\n pushq %rdi\n pushq %rsi\n pushq %r12\n pushq %r13\n pushq %r14\n pushq %r15\n"
    "subq $168, %rsp\n"
    "movdqu %xmm6, 0(%rsp)\n movdqu %xmm7, 16(%rsp)\n movdqu %xmm8, 32(%rsp)\n movdqu %xmm9, 48(%rsp)\n"
    "movdqu %xmm10, 64(%rsp)\n movdqu %xmm11, 80(%rsp)\n movdqu %xmm12, 96(%rsp)\n movdqu %xmm13, 112(%rsp)\n"
    "movdqu %xmm14, 128(%rsp)\n movdqu %xmm15, 144(%rsp)\n"
    "movq %rcx, 160(%rsp)\n"
    "movq %rcx, %rax\n"
    "movq 40(%rax), %rbx\n movq 48(%rax), %rbp\n movq 56(%rax), %rdi\n movq 64(%rax), %rsi\n"
    "movq 72(%rax), %r12\n movq 80(%rax), %r13\n movq 88(%rax), %r14\n movq 96(%rax), %r15\n"
    "movdqu 104(%rax), %xmm6\n movdqu 120(%rax), %xmm7\n movdqu 136(%rax), %xmm8\n movdqu 152(%rax), %xmm9\n"
    "movdqu 168(%rax), %xmm10\n movdqu 184(%rax), %xmm11\n movdqu 200(%rax), %xmm12\n"
    "movdqu 216(%rax), %xmm13\n movdqu 232(%rax), %xmm14\n movdqu 248(%rax), %xmm15\n"
    "movq 16(%rax), %rdx\n movq 24(%rax), %r8\n movq 32(%rax), %r9\n movq 8(%rax), %rcx\n"
    "stmxcsr 528(%rax)\n fnstcw 536(%rax)\n"
    "cld\n"
    "subq $32, %rsp\n"
    "movq %rsp, 488(%rax)\n"
    "call *(%rax)\n"
    "movq 192(%rsp), %r11\n"
    "movq %rsp, 496(%r11)\n movq %rax, 504(%r11)\n movsd %xmm0, 512(%r11)\n"
    "movq %rbx, 264(%r11)\n movq %rbp, 272(%r11)\n movq %rdi, 280(%r11)\n movq %rsi, 288(%r11)\n"
    "movq %r12, 296(%r11)\n movq %r13, 304(%r11)\n movq %r14, 312(%r11)\n movq %r15, 320(%r11)\n"
    "movdqu %xmm6, 328(%r11)\n movdqu %xmm7, 344(%r11)\n movdqu %xmm8, 360(%r11)\n movdqu %xmm9, 376(%r11)\n"
    "movdqu %xmm10, 392(%r11)\n movdqu %xmm11, 408(%r11)\n movdqu %xmm12, 424(%r11)\n"
    "movdqu %xmm13, 440(%r11)\n movdqu %xmm14, 456(%r11)\n movdqu %xmm15, 472(%r11)\n"
    "stmxcsr 532(%r11)\n fnstcw 538(%r11)\n"
    "pushfq\n popq %r10\n movq %r10, 520(%r11)\n"
    "cld\n ldmxcsr 528(%r11)\n fldcw 536(%r11)\n"
    "addq $32, %rsp\n"
    "movdqu 0(%rsp), %xmm6\n movdqu 16(%rsp), %xmm7\n movdqu 32(%rsp), %xmm8\n movdqu 48(%rsp), %xmm9\n"
    "movdqu 64(%rsp), %xmm10\n movdqu 80(%rsp), %xmm11\n movdqu 96(%rsp), %xmm12\n movdqu 112(%rsp), %xmm13\n"
    "movdqu 128(%rsp), %xmm14\n movdqu 144(%rsp), %xmm15\n"
    "addq $168, %rsp\n"
    "popq %r15\n popq %r14\n popq %r13\n popq %r12\n popq %rsi\n popq %rdi\n popq %rbp\n popq %rbx\n"
    "ret\n");

namespace {

constexpr uint64_t direction_flag = 0x400;
// MXCSR below these bits holds the exception flags, which any arithmetic may set.
constexpr uint32_t mxcsr_control_bits = 0xFFC0;

// Values no compiler would leave in a register by chance, new for every call.
CalleeSaved fresh_callee_saved() {
    static uint64_t serial = 0;
    CalleeSaved values{};
    for (uint64_t& value : values.general) value = 0x5a5a000000000000u | (++serial << 8) | 0xa5;
    for (auto& xmm : values.xmm) {
        xmm[0] = 0x3c3c000000000000u | (++serial << 8) | 0xc3;
        xmm[1] = ~xmm[0];
    }
    return values;
}

Result call_into_module(const std::string& what, const void* entry, const std::vector<uintptr_t>& arguments,
                        Returns returns) {
    RegisterCall call{};
    call.entry = const_cast<void*>(entry);
    EXPECT_LE(arguments.size(), 4u) << what;
    for (size_t i = 0; i < arguments.size() && i < 4; ++i) call.arguments[i] = arguments[i];
    call.before = fresh_callee_saved();
    register_call(&call);
    EXPECT_EQ(call.rsp_at_call % 16, 0u) << what << ": RSP aligned at the call";
    EXPECT_EQ(call.rsp_after, call.rsp_at_call) << what << ": RSP back where it was";
    constexpr const char* general_names[8] = {"RBX", "RBP", "RDI", "RSI", "R12", "R13", "R14", "R15"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(call.after.general[i], call.before.general[i])
            << what << ": callee-saved register " << general_names[i];
    for (size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(call.after.xmm[i][0] == call.before.xmm[i][0] && call.after.xmm[i][1] == call.before.xmm[i][1])
            << what << ": callee-saved register XMM" << i + 6;
    EXPECT_EQ(call.mxcsr_after & mxcsr_control_bits, call.mxcsr_before & mxcsr_control_bits)
        << what << ": MXCSR control bits";
    EXPECT_EQ(call.x87_cw_after, call.x87_cw_before) << what << ": x87 control word";
    EXPECT_EQ(call.rflags_after & direction_flag, 0u) << what << ": direction flag clear at the return";
    return {static_cast<uintptr_t>(call.rax), returns == Returns::floating ? call.xmm0 : 0.0};
}

}  // namespace

// Every panel service is entered through a stub that counts the calls, those where RSP was not
// 16-byte aligned at the module's call (so not 8 below a boundary at the entry) and those with the
// direction flag set, and goes on to the service in service_targets.
extern "C" {
void* service_targets[6];
volatile uint32_t service_calls, misaligned_service_calls, direction_set_service_calls;
void service_stub_0();
void service_stub_1();
void service_stub_2();
void service_stub_3();
void service_stub_4();
void service_stub_5();
}
#define KW_SERVICE_STUB(n)                                 \
    ".globl service_stub_" #n                              \
    "\n"                                                   \
    "service_stub_" #n                                     \
    ":\n"                                                  \
    "incl service_calls(%rip)\n"                           \
    "leaq 8(%rsp), %r10\n testq $15, %r10\n jz 1f\n"       \
    "incl misaligned_service_calls(%rip)\n"                \
    "1: pushfq\n popq %r10\n testq $0x400, %r10\n jz 2f\n" \
    "incl direction_set_service_calls(%rip)\n"             \
    "2: jmp *service_targets+8*" #n "(%rip)\n"
__asm__(".text\n" KW_SERVICE_STUB(0) KW_SERVICE_STUB(1) KW_SERVICE_STUB(2) KW_SERVICE_STUB(3) KW_SERVICE_STUB(4)
            KW_SERVICE_STUB(5));

namespace {

void* const service_stubs[6] = {reinterpret_cast<void*>(&service_stub_0), reinterpret_cast<void*>(&service_stub_1),
                                reinterpret_cast<void*>(&service_stub_2), reinterpret_cast<void*>(&service_stub_3),
                                reinterpret_cast<void*>(&service_stub_4), reinterpret_cast<void*>(&service_stub_5)};

// The x64 host calls with RSP aligned, always.
constexpr uint32_t stack_lowerings[] = {0};

#else

// ---- Calling through the 32-bit thunk -----------------------------------------------------------

// Read by the thunk through ESI, which both conventions keep, at these offsets.
struct StackCall {
    void* entry;                // 0
    uint32_t count;             // 4: arguments, 32 bits each
    const uint32_t* arguments;  // 8: first argument first
    uint32_t lowered_by;        // 12: bytes below a 16-byte boundary where the pushes begin
    uint32_t esp_at_call;       // 16: after the pushes
    uint32_t esp_after;         // 20
    uint32_t eax;               // 24
    uint32_t returns_double;    // 28: the result is taken off the x87 stack
    double st0;                 // 32
    uint16_t x87_cw_given;      // 40: loaded before the call
    uint16_t x87_cw_after;      // 42: as the callee left it
    uint16_t x87_cw_own;        // 44: the test's own, put back after the call
};
static_assert(offsetof(StackCall, st0) == 32 && offsetof(StackCall, x87_cw_own) == 44);

// Pushes right to left and calls with the given x87 control word; ESP is put back from EDI and
// the test's own control word restored whatever the callee did.
__attribute__((noinline)) void stack_call(StackCall* call) {
    __asm__ __volatile__(
        "fnstcw 44(%%esi)\n\t"
        "fldcw 40(%%esi)\n\t"
        "movl %%esp, %%edi\n\t"
        "andl $-16, %%esp\n\t"
        "subl 12(%%esi), %%esp\n\t"
        "movl 4(%%esi), %%ecx\n\t"
        "movl 8(%%esi), %%edx\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edx,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "movl %%esp, 16(%%esi)\n\t"
        "call *(%%esi)\n\t"
        "movl %%esp, 20(%%esi)\n\t"
        "movl %%eax, 24(%%esi)\n\t"
        "fnstcw 42(%%esi)\n\t"
        "cmpl $0, 28(%%esi)\n\t"
        "je 3f\n\t"
        "fstpl 32(%%esi)\n\t"
        "3:\n\t"
        "fldcw 44(%%esi)\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : "S"(call)
        : "eax", "ecx", "edx", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
          "st(7)", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}

// The control words a host's thread may run with, one after another: 24-bit precision as the
// simulator's Direct3D thread, 53-bit as Windows starts a thread, 64-bit, and 53-bit rounding
// towards zero; every exception masked.
uint16_t next_host_control_word() {
    static constexpr uint16_t words[] = {0x007f, 0x027f, 0x037f, 0x0e7f};
    static size_t next = 0;
    return words[next++ % std::size(words)];
}

Result call_into_module(const std::string& what, const void* entry, const std::vector<uintptr_t>& arguments,
                        Returns returns, uint32_t lowered_by = 0) {
    StackCall call{};
    call.entry = const_cast<void*>(entry);
    call.count = static_cast<uint32_t>(arguments.size());
    call.arguments = arguments.data();
    call.lowered_by = lowered_by;
    call.returns_double = returns == Returns::floating;
    call.x87_cw_given = next_host_control_word();
    stack_call(&call);
    EXPECT_EQ(call.esp_after - call.esp_at_call, 4 * call.count)
        << what << ": a stdcall callee pops its " << 4 * call.count << " bytes of arguments";
    EXPECT_EQ(call.x87_cw_after, call.x87_cw_given) << what << ": x87 control word";
    return {call.eax, call.st0};
}

// The sound gauge is called from each of the four positions ESP can take.
constexpr uint32_t stack_lowerings[] = {0, 4, 8, 12};

#endif

uint32_t word(const void* record, size_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}
void* pointer(const void* record, size_t offset) {
    uintptr_t value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return reinterpret_cast<void*>(value);
}
void put_pointer(void* record, size_t offset, const void* p) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(p);
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}
uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// ---- The records' offsets -----------------------------------------------------------------------
// As the tables of docs/host-interface.md give them: the x64 figures first, then the 32-bit ones.

#if defined(_WIN64)
constexpr size_t linkage_init = 4, linkage_deinit = 12, linkage_gauges = 32;
constexpr size_t services_size = 0x1B0;
constexpr size_t services_at[6] = {0x48, 0x130, 0x188, 0x190, 0x198, 0x1A8};
constexpr size_t var_value = 16;
constexpr size_t header_name = 4, header_elements = 12, header_mouse_areas = 132, header_callback = 140;
constexpr size_t element_next = 48;
constexpr size_t string_text = 228, string_char_count = 380, string_callback = 404;
constexpr size_t slider_callbacks[] = {228, 236};
constexpr size_t moving_image_callbacks[] = {324, 332};
constexpr size_t mouse_area_size = 52, mouse_area_handler = 36;
#else
constexpr size_t linkage_init = 4, linkage_deinit = 8, linkage_gauges = 24;
constexpr size_t services_size = 0xE0;
constexpr size_t services_at[6] = {0x2C, 0xA0, 0xCC, 0xD0, 0xD4, 0xDC};
constexpr size_t var_value = 12;
constexpr size_t header_name = 4, header_elements = 8, header_mouse_areas = 80, header_callback = 84;
constexpr size_t element_next = 40;
constexpr size_t string_text = 184, string_char_count = 292, string_callback = 312;
constexpr size_t slider_callbacks[] = {168, 172};
constexpr size_t moving_image_callbacks[] = {244, 248};
constexpr size_t mouse_area_size = 44, mouse_area_handler = 36;
#endif
constexpr size_t import_table_services = 4;
constexpr size_t element_kind = 0;
constexpr uint32_t kind_string = 2, kind_slider = 3, kind_moving_image = 5;
constexpr uint32_t mouse_end_of_list = 0, mouse_parent = 1, mouse_child = 2;
constexpr uint32_t left_single_click = 0x20000000;

// ---- The host's side: its panel services, stdcall as the simulator's are ----------------------

std::map<uint32_t, double> tokens;
std::vector<std::pair<std::string, double>> named_variables;

int32_t __stdcall is_panel_window_visible(uint32_t) { return 1; }

void __stdcall refresh_module_var(void* var) {
    const auto found = tokens.find(word(var, 0));
    const double value = found == tokens.end() ? 0.0 : found->second;
    std::memcpy(static_cast<char*>(var) + var_value, &value, sizeof value);
}

int32_t __stdcall find_named_var(const char* name) {
    for (size_t id = 0; id < named_variables.size(); ++id)
        if (named_variables[id].first == name) return static_cast<int32_t>(id);
    return -1;
}

int32_t __stdcall register_named_var(const char* name) {
    const int32_t known = find_named_var(name);
    if (known >= 0) return known;
    named_variables.push_back({name, 0.0});
    return static_cast<int32_t>(named_variables.size() - 1);
}

bool known_id(int32_t id) { return id >= 0 && static_cast<size_t>(id) < named_variables.size(); }

double __stdcall get_named_var(int32_t id) {
    return known_id(id) ? named_variables[static_cast<size_t>(id)].second : 0.0;
}

void __stdcall set_named_var(int32_t id, double value) {
    if (known_id(id)) named_variables[static_cast<size_t>(id)].second = value;
}

void write_named(const char* name, double value) { set_named_var(find_named_var(name), value); }
double read_named(const char* name) { return get_named_var(find_named_var(name)); }

// The table is at least services_size bytes; the entries the module has no business with stay null.
void* services[services_size / sizeof(void*)];

void fill_services() {
    void* const entries[6] = {
        reinterpret_cast<void*>(&is_panel_window_visible), reinterpret_cast<void*>(&refresh_module_var),
        reinterpret_cast<void*>(&find_named_var),          reinterpret_cast<void*>(&register_named_var),
        reinterpret_cast<void*>(&get_named_var),           reinterpret_cast<void*>(&set_named_var)};
    for (size_t i = 0; i < 6; ++i) {
#if defined(_WIN64)
        service_targets[i] = entries[i];
        services[services_at[i] / sizeof(void*)] = service_stubs[i];
#else
        services[services_at[i] / sizeof(void*)] = entries[i];
#endif
    }
}

// ---- What the GaugeSound stand-in reports -------------------------------------------------------

struct SoundStack {
    int operation;
    uintptr_t argument_area;
};
std::vector<SoundStack> sound_stacks;

}  // namespace

extern "C" __declspec(dllexport) void kestrawing_report_sound_stack(int operation, const void* argument_area) {
    sound_stacks.push_back({operation, address(argument_area)});
}

namespace {

// ---- The module as the host finds it ------------------------------------------------------------

constexpr uint32_t power_token = 0x16c, lights_token = 0x0a, manifold_pressure_1 = 0x232;

void collect(void* element, std::vector<void*>& order) {
    if (!element) return;
    order.push_back(element);
    auto* const* next = static_cast<void* const*>(pointer(element, element_next));
    for (; next && *next; ++next) collect(*next, order);
}

class HostAbiCaller : public ::testing::Test {
protected:
    void SetUp() override {
        tokens.clear();
        named_variables.clear();
        sound_stacks.clear();
        fill_services();
        module_ = LoadLibraryA(KESTRAWING_MODULE_PATH);
        ASSERT_NE(module_, nullptr) << KESTRAWING_MODULE_PATH;
        linkage_ = reinterpret_cast<void*>(GetProcAddress(module_, "Linkage"));
        void* import_table = reinterpret_cast<void*>(GetProcAddress(module_, "ImportTable"));
        ASSERT_NE(linkage_, nullptr);
        ASSERT_NE(import_table, nullptr);
        put_pointer(import_table, import_table_services, services);
        for (auto* const* entry = reinterpret_cast<void* const*>(static_cast<char*>(linkage_) + linkage_gauges); *entry;
             ++entry)
            gauges_.push_back(*entry);
        ASSERT_EQ(gauges_.size(), 3u);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
#if defined(_WIN64)
        EXPECT_EQ(misaligned_service_calls, 0u) << "of " << service_calls << " calls into the panel services";
        EXPECT_EQ(direction_set_service_calls, 0u) << "of " << service_calls << " calls into the panel services";
#endif
    }

    static std::string name_of(void* gauge) { return static_cast<const char*>(pointer(gauge, header_name)); }
    void* gauge(const std::string& name) const {
        for (void* g : gauges_)
            if (name_of(g) == name) return g;
        ADD_FAILURE() << "no gauge " << name;
        return gauges_.front();
    }

    void send_service(void* gauge, uint32_t service, [[maybe_unused]] uint32_t lowered_by = 0) {
#if defined(_WIN64)
        call_into_module(name_of(gauge) + " gauge callback, service " + std::to_string(service),
                         pointer(gauge, header_callback), {address(gauge), service, 0}, Returns::nothing_or_integer);
#else
        call_into_module(name_of(gauge) + " gauge callback, service " + std::to_string(service) + ", ESP lowered by " +
                             std::to_string(lowered_by),
                         pointer(gauge, header_callback), {address(gauge), service, 0}, Returns::nothing_or_integer,
                         lowered_by);
#endif
    }

    struct Evaluated {
        std::vector<double> values;  // one per callback, x before y
        std::string text;            // a readout's
    };

    // Calls every element callback of the gauge in drawing order, giving each readout a buffer
    // of its declared count plus the terminator.
    std::vector<Evaluated> evaluate(void* gauge) {
        std::vector<void*> elements;
        collect(static_cast<void* const*>(pointer(gauge, header_elements))[0], elements);
        std::vector<Evaluated> results;
        for (size_t i = 0; i < elements.size(); ++i) {
            void* element = elements[i];
            const std::string what = name_of(gauge) + " element " + std::to_string(i);
            Evaluated result;
            const auto call_at = [&](size_t offset) {
                if (void* callback = pointer(element, offset))
                    result.values.push_back(
                        call_into_module(what, callback, {address(element)}, Returns::floating).floating);
            };
            switch (word(element, element_kind)) {
                case kind_string: {
                    uint16_t count;
                    std::memcpy(&count, static_cast<char*>(element) + string_char_count, sizeof count);
                    std::vector<char>& buffer = text_buffers_.emplace_back(count + 1u, '\0');
                    put_pointer(element, string_text, buffer.data());
                    call_at(string_callback);
                    result.text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
                    EXPECT_LT(result.text.size(), buffer.size()) << what << ": terminated";
                    break;
                }
                case kind_slider:
                    for (size_t offset : slider_callbacks) call_at(offset);
                    break;
                case kind_moving_image:
                    for (size_t offset : moving_image_callbacks) call_at(offset);
                    break;
                default: break;
            }
            results.push_back(result);
        }
        return results;
    }

    HMODULE module_ = nullptr;
    void* linkage_ = nullptr;
    std::vector<void*> gauges_;
    std::deque<std::vector<char>> text_buffers_;  // where the module may write them, for good
};

TEST_F(HostAbiCaller, InitAndDeinitEntriesKeepTheConvention) {
    for (size_t offset : {linkage_init, linkage_deinit})
        call_into_module("Linkage entry at " + std::to_string(offset), pointer(linkage_, offset), {},
                         Returns::nothing_or_integer);
}

// The callbacks that call no host operation come first: their failures read plainly, where a
// gauge callback of the wrong convention may take the process down with it.
TEST_F(HostAbiCaller, MouseHandlersKeepTheConvention) {
    int handlers = 0;
    for (void* g : gauges_) {
        const char* area = static_cast<const char*>(pointer(g, header_mouse_areas));
        for (; area && word(area, 0) != mouse_end_of_list; area += mouse_area_size) {
            const uint32_t kind = word(area, 0);
            void* handler = pointer(area, mouse_area_handler);
            if ((kind != mouse_parent && kind != mouse_child) || !handler) continue;
            int32_t point[2] = {10, 10};
            const Result result = call_into_module(name_of(g) + " mouse handler " + std::to_string(handlers), handler,
                                                   {address(point), left_single_click}, Returns::nothing_or_integer);
            EXPECT_EQ(static_cast<int32_t>(result.integer), 0);
            ++handlers;
        }
    }
    EXPECT_EQ(handlers, 4) << "step and lean-find on each monitor";
}

// A pre-update between the evaluations gives the callbacks real state to return: the pressure
// bar's value crosses in ST(0) (XMM0 on x64) exactly.
TEST_F(HostAbiCaller, ElementAndStringCallbacksKeepTheConvention) {
    tokens[power_token] = 1;
    tokens[lights_token] = 1;
    tokens[manifold_pressure_1] = 8640;
    for (void* g : gauges_) evaluate(g);
    for (void* g : gauges_) send_service(g, 6);
    const auto left = evaluate(gauge("EDM700_L"));
    ASSERT_EQ(left.size(), 24u);
    // The pressure bar, 17th in drawing order, is a moving image: x then y.
    ASSERT_EQ(left[16].values.size(), 2u);
    EXPECT_EQ(left[16].values[1], 60.0);
    // Both readouts wrote their texts into the buffers the record points at.
    EXPECT_EQ(left[1].text.size(), 4u) << left[1].text;
    EXPECT_EQ(left[2].text.size(), 3u) << left[2].text;
}

// Every code, the three acted on and others, through each gauge's callback.
TEST_F(HostAbiCaller, GaugeCallbacksKeepTheConventionForEveryService) {
    for (void* g : gauges_)
        for (uint32_t service : {4u, 0u, 1u, 5u, 6u, 7u, 13u, 6u, 12u}) send_service(g, service);
    EXPECT_EQ(read_named("PanelViewActive"), 1.0);
}

// On 32-bit x86 the thunk into GaugeSound promises GCC-built libraries a 16-byte aligned argument
// area, in either convention, from every position ESP can take; on x64 the convention demands it.
TEST_F(HostAbiCaller, GaugeSoundIsCalledWithItsArgumentArea16ByteAligned) {
    void* sound = gauge("Kestrawing_XMLSound");
    send_service(sound, 4);
    for (uint32_t lowered_by : stack_lowerings) {
        write_named("XMLSND1", 1);
        write_named("XMLSND2", 2);
        send_service(sound, 6, lowered_by);
        write_named("XMLSND2", 3);
        send_service(sound, 6, lowered_by);
        write_named("XMLStopSND", 1);
        send_service(sound, 6, lowered_by);
        EXPECT_EQ(read_named("XMLStopSND"), 0.0) << "every command carried out";
    }
    send_service(sound, 12, stack_lowerings[std::size(stack_lowerings) - 1]);
    std::map<int, int> calls_of;
    for (const SoundStack& stack : sound_stacks) {
        ++calls_of[stack.operation];
        EXPECT_EQ(stack.argument_area % 16, 0u)
            << "operation " << stack.operation << ", argument area at 0x" << std::hex << stack.argument_area;
    }
    const int rounds = static_cast<int>(std::size(stack_lowerings));
    EXPECT_EQ(calls_of[sound_report_play], 2 * rounds);
    EXPECT_EQ(calls_of[sound_report_stop], rounds);
    EXPECT_EQ(calls_of[sound_report_terminate], rounds + 1);
}

}  // namespace
