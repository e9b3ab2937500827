// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "packed_field.h"
#include "substitute_host.h"

using namespace kestrawing::host;

namespace {

// Checks the two records a gauge module exposes, its import table and its linkage, first as
// loading alone leaves them and then after a host has linked the module. ModuleLibrary only loads,
// so the services pointer must still be null; SubstituteHost puts the address of its own table
// there. Pointers in packed records are copied out through value_of before they are compared.
TEST(ModuleAtLoad, ImportTableHoldsTheEmptyPanelServicesEntryThenTheEnd) {
    ModuleLibrary module(KESTRAWING_MODULE_PATH);
    const kestrawing::module::ImportTableRecord& table = module.import_table();
    EXPECT_EQ(table.panel_services.import_id, 0x0F);
    EXPECT_EQ(value_of(table.panel_services.table), nullptr);
    EXPECT_EQ(table.end.import_id, 0);
    EXPECT_EQ(table.end.table, nullptr);
}

TEST(ModuleAtLoad, LinkageListsTheThreeGaugesInOrder) {
    ModuleLibrary module(KESTRAWING_MODULE_PATH);
    const kestrawing::module::ModuleLinkage& linkage = module.linkage();
    EXPECT_EQ(linkage.module_id, 0x13);
    EXPECT_EQ(linkage.version, 0x900u);
    EXPECT_EQ(linkage.flags, 0u);
    EXPECT_EQ(linkage.priority, 0u);
    const char* names[] = {"Kestrawing_XMLSound", "EDM700_L", "EDM700_R"};
    for (int i = 0; i < 3; ++i) {
        // Stops the test before a null entry is dereferenced below.
        ASSERT_NE(linkage.gauges[i], nullptr);
        // Made a std::string so that the text is compared, not two pointers.
        EXPECT_EQ(std::string(linkage.gauges[i]->name), names[i]);
        EXPECT_EQ(linkage.gauges[i]->header_version, 800);
        EXPECT_EQ(linkage.gauges[i]->nominal_width_mm, 100);
    }
    // A null pointer ends the list, so a fourth gauge would fail here.
    EXPECT_EQ(linkage.gauges[3], nullptr);
    EXPECT_EQ(value_of(linkage.gauges[0]->mouse_areas), nullptr);
}

// Both pointers must hold one address, and after three rounds of calls the services entry must
// still be null.
TEST(ModuleAtLoad, InitAndDeinitAreTheSameNoopAndChangeNothing) {
    ModuleLibrary module(KESTRAWING_MODULE_PATH);
    kestrawing::module::ModuleLinkage& linkage = module.linkage();
    EXPECT_EQ(value_of(linkage.module_init), value_of(linkage.module_deinit));
    for (int i = 0; i < 3; ++i) {
        linkage.module_init();
        linkage.module_deinit();
    }
    EXPECT_EQ(value_of(module.import_table().panel_services.table), nullptr);
}

TEST(LinkedModule, HostWritesItsServicesTableIntoImportTable) {
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    // Compares addresses: the module must point at the host's own table, not at a copy.
    EXPECT_EQ(value_of(host.module().import_table().panel_services.table), &host.services_table());
    EXPECT_EQ(host.gauges().size(), 3u);
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

namespace {

// The loader calls the entry point for every thread that starts or ends; refusing one would
// be the module's fault, so every notification must answer success.
TEST(ModuleEntryPoint, AnswersSuccessForThreadNotifications) {
    ModuleLibrary module(KESTRAWING_MODULE_PATH);
    // This lookup adds no reference to the library, so module above must stay alive while base is
    // used.
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(KESTRAWING_MODULE_PATH));
    ASSERT_NE(base, nullptr);
    // The DOS header's e_lfanew leads to the NT headers, whose entry point is an offset from the
    // load address; adding base makes it callable.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    const auto entry = reinterpret_cast<EntryPoint>(base + nt->OptionalHeader.AddressOfEntryPoint);
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH})
        EXPECT_EQ(entry(reinterpret_cast<HINSTANCE>(base), reason, nullptr), TRUE) << reason;
}

}  // namespace
#endif
