// SPDX-License-Identifier: MIT
// The real 32-bit module driven the way the simulator drives it, written from our description of
// the host's interface (shared/host-abi.md) and from nothing of the module's own headers: built
// from those, a fault in them would be shared by the caller and go unseen. Records are read at
// their literal offsets. Every callback is called through a thunk that notes ESP before and after
// and requires the callee to pop exactly its arguments, as stdcall callees do; the panel services
// the module calls are stdcall functions of this file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/gauge_sound_stand_in/sound_report.h"

static_assert(sizeof(void*) == 4, "the host's interface is 32-bit");

namespace {

// ---- Calling through the thunk ------------------------------------------------------------------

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
};

// Pushes right to left and calls; ESP is put back from EDI whatever the callee did.
__attribute__((noinline)) void stack_call(StackCall* call) {
    __asm__ __volatile__(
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
        "cmpl $0, 28(%%esi)\n\t"
        "je 3f\n\t"
        "fstpl 32(%%esi)\n\t"
        "3:\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : "S"(call)
        : "eax", "ecx", "edx", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
          "st(7)", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}

enum class Returns { nothing_or_integer, floating };

StackCall call_stdcall(const std::string& what, const void* entry, const std::vector<uint32_t>& arguments,
                       Returns returns, uint32_t lowered_by = 0) {
    StackCall call{};
    call.entry = const_cast<void*>(entry);
    call.count = static_cast<uint32_t>(arguments.size());
    call.arguments = arguments.data();
    call.lowered_by = lowered_by;
    call.returns_double = returns == Returns::floating;
    stack_call(&call);
    EXPECT_EQ(call.esp_after - call.esp_at_call, 4 * call.count)
        << what << ": a stdcall callee pops its " << 4 * call.count << " bytes of arguments";
    return call;
}

uint32_t word(const void* record, size_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}
void* pointer(const void* record, size_t offset) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(word(record, offset)));
}
uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// ---- The host's side: its panel services, stdcall as the simulator's are ----------------------

std::map<uint32_t, double> tokens;
std::vector<std::pair<std::string, double>> named_variables;

int32_t __stdcall is_panel_window_visible(uint32_t) { return 1; }

void __stdcall refresh_module_var(void* var) {
    const auto found = tokens.find(word(var, 0));
    const double value = found == tokens.end() ? 0.0 : found->second;
    std::memcpy(static_cast<char*>(var) + 12, &value, sizeof value);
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

// The table is at least 0xE0 bytes; the entries the module has no business with stay null.
void* services[0xE0 / 4];

void fill_services() {
    const auto put = [](size_t offset, void* entry) { services[offset / 4] = entry; };
    put(0x2C, reinterpret_cast<void*>(&is_panel_window_visible));
    put(0xA0, reinterpret_cast<void*>(&refresh_module_var));
    put(0xCC, reinterpret_cast<void*>(&find_named_var));
    put(0xD0, reinterpret_cast<void*>(&register_named_var));
    put(0xD4, reinterpret_cast<void*>(&get_named_var));
    put(0xDC, reinterpret_cast<void*>(&set_named_var));
}

// ---- What the GaugeSound stand-in reports -------------------------------------------------------

struct SoundStack {
    int operation;
    uint32_t argument_area;
};
std::vector<SoundStack> sound_stacks;

}  // namespace

extern "C" __declspec(dllexport) void kestrawing_report_sound_stack(int operation, const void* argument_area) {
    sound_stacks.push_back({operation, address(argument_area)});
}

namespace {

// ---- The module as the host finds it ------------------------------------------------------------

constexpr size_t linkage_init = 4, linkage_deinit = 8, linkage_gauges = 24;
constexpr size_t header_name = 4, header_elements = 8, header_mouse_areas = 80, header_callback = 84;
constexpr size_t element_kind = 0, element_next = 40;
constexpr uint32_t kind_string = 2, kind_slider = 3, kind_moving_image = 5;
constexpr size_t string_text = 184, string_char_count = 292, string_callback = 312;
constexpr size_t slider_callbacks[] = {168, 172};
constexpr size_t moving_image_callbacks[] = {244, 248};
constexpr size_t mouse_area_size = 44, mouse_area_handler = 36;
constexpr uint32_t mouse_end_of_list = 0, mouse_parent = 1, mouse_child = 2;
constexpr uint32_t left_single_click = 0x20000000;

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
        const uint32_t table = address(services);
        std::memcpy(static_cast<char*>(import_table) + 4, &table, sizeof table);
        for (auto* const* entry = reinterpret_cast<void* const*>(static_cast<char*>(linkage_) + linkage_gauges); *entry;
             ++entry)
            gauges_.push_back(*entry);
        ASSERT_EQ(gauges_.size(), 3u);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    static std::string name_of(void* gauge) { return static_cast<const char*>(pointer(gauge, header_name)); }
    void* gauge(const std::string& name) const {
        for (void* g : gauges_)
            if (name_of(g) == name) return g;
        ADD_FAILURE() << "no gauge " << name;
        return gauges_.front();
    }

    void send_service(void* gauge, uint32_t service, uint32_t lowered_by = 0) {
        call_stdcall(name_of(gauge) + " gauge callback, service " + std::to_string(service) + ", ESP lowered by " +
                         std::to_string(lowered_by),
                     pointer(gauge, header_callback), {address(gauge), service, 0}, Returns::nothing_or_integer,
                     lowered_by);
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
                    result.values.push_back(call_stdcall(what, callback, {address(element)}, Returns::floating).st0);
            };
            switch (word(element, element_kind)) {
                case kind_string: {
                    uint16_t count;
                    std::memcpy(&count, static_cast<char*>(element) + string_char_count, sizeof count);
                    std::vector<char>& buffer = text_buffers_.emplace_back(count + 1u, '\0');
                    const uint32_t text = address(buffer.data());
                    std::memcpy(static_cast<char*>(element) + string_text, &text, sizeof text);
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

TEST_F(HostAbiCaller, InitAndDeinitEntriesAreStdcall) {
    for (size_t offset : {linkage_init, linkage_deinit})
        call_stdcall("Linkage entry at " + std::to_string(offset), pointer(linkage_, offset), {},
                     Returns::nothing_or_integer);
}

// The callbacks that call no host operation come first: their failures read plainly, where a
// gauge callback of the wrong convention may take the process down with it.
TEST_F(HostAbiCaller, MouseHandlersPopTheirTwoArguments) {
    int handlers = 0;
    for (void* g : gauges_) {
        const char* area = static_cast<const char*>(pointer(g, header_mouse_areas));
        for (; area && word(area, 0) != mouse_end_of_list; area += mouse_area_size) {
            const uint32_t kind = word(area, 0);
            void* handler = pointer(area, mouse_area_handler);
            if ((kind != mouse_parent && kind != mouse_child) || !handler) continue;
            int32_t point[2] = {10, 10};
            const StackCall call = call_stdcall(name_of(g) + " mouse handler " + std::to_string(handlers), handler,
                                                {address(point), left_single_click}, Returns::nothing_or_integer);
            EXPECT_EQ(call.eax, 0u);
            ++handlers;
        }
    }
    EXPECT_EQ(handlers, 4) << "step and lean-find on each monitor";
}

// A pre-update between the evaluations gives the callbacks real state to return: the pressure
// bar's value crosses in ST(0) exactly.
TEST_F(HostAbiCaller, ElementAndStringCallbacksPopTheirElement) {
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
TEST_F(HostAbiCaller, GaugeCallbacksPopTheirThreeArgumentsForEveryService) {
    for (void* g : gauges_)
        for (uint32_t service : {4u, 0u, 1u, 5u, 6u, 7u, 13u, 6u, 12u}) send_service(g, service);
    EXPECT_EQ(read_named("PanelViewActive"), 1.0);
}

// The thunk into GaugeSound promises GCC-built libraries a 16-byte aligned argument area, in
// either convention; the sound gauge is called from each of the four positions ESP can take.
TEST_F(HostAbiCaller, GaugeSoundIsCalledWithItsArgumentArea16ByteAligned) {
    void* sound = gauge("Kestrawing_XMLSound");
    send_service(sound, 4);
    for (uint32_t lowered_by : {0u, 4u, 8u, 12u}) {
        write_named("XMLSND1", 1);
        write_named("XMLSND2", 2);
        send_service(sound, 6, lowered_by);
        write_named("XMLSND2", 3);
        send_service(sound, 6, lowered_by);
        write_named("XMLStopSND", 1);
        send_service(sound, 6, lowered_by);
        EXPECT_EQ(read_named("XMLStopSND"), 0.0) << "every command carried out";
    }
    send_service(sound, 12, 4);
    std::map<int, int> calls_of;
    for (const SoundStack& stack : sound_stacks) {
        ++calls_of[stack.operation];
        EXPECT_EQ(stack.argument_area % 16, 0u)
            << "operation " << stack.operation << ", argument area at 0x" << std::hex << stack.argument_area;
    }
    EXPECT_EQ(calls_of[sound_report_play], 8);
    EXPECT_EQ(calls_of[sound_report_stop], 4);
    EXPECT_EQ(calls_of[sound_report_terminate], 5);
}

}  // namespace
