/*
 * Checks the IP Helper wrapper. Sxi::Initialize loads the DLL, each IpHelperLibrary copy holds it
 * until the last copy goes, and each wrapper turns a missing module, a missing export or an
 * unobtained mutex into its own code. Within one process, calls pass one at a time through a named
 * IPHelperMutex, while another process's mutex does not block them. The file also checks lookups
 * of adapter entries by GUID id and by index, and the NDIS query that opens an adapter's device
 * and traces its failures.
 */
#include "sxi/win/net/IpHelperLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/sim/Processes.h"
#include "sxi/win/net/NdisQuery.h"
#include "tests/sxi/win/net/NetFixture.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using Sxi::String;
using namespace Sxi::Networking;
using testsupport::Utf8;

class SxiIpHelper : public testsupport::NetLibrary {};

// The failure HRESULTs answered for an absent module, an absent export, and a mutex that is not
// owned.
constexpr HRESULT kModNotFound = static_cast<HRESULT>(0x8007007E);
constexpr HRESULT kProcNotFound = static_cast<HRESULT>(0x8007007F);
constexpr HRESULT kNotOwner = static_cast<HRESULT>(0x80070120);

// Every wrapper once with harmless arguments; their answers in order.
std::vector<HRESULT> CallEveryWrapper(const IpHelperLibrary& library) {
    ULONG size = 0;
    MIB_IFROW row{};
    HANDLE icmp = nullptr;
    DWORD replies = 0;
    IP_ADAPTER_INDEX_MAP entry{11, {}};
    BYTE mac[8];
    ULONG length = sizeof mac;
    char reply[64];
    // Each call asks only for a size or gets a zeroed or small buffer. The fixed order, nine
    // wrappers and then the three ICMP ones, is what the mutex test checks against.
    return {library.GetInterfaceInfo(nullptr, &size),
            library.GetIfEntry(&row),
            library.GetAdaptersInfo(nullptr, &size),
            library.GetPerAdapterInfo(11, nullptr, &size),
            library.GetIpNetTable(nullptr, &size, TRUE),
            library.FlushIpNetTable(4711),
            library.SendARP(0, 0, mac, &length),
            library.IpReleaseAddress(&entry),
            library.IpRenewAddress(&entry),
            library.IcmpCreateFile(&icmp),
            library.IcmpSendEcho(icmp, 0, nullptr, 0, nullptr, reply, sizeof reply, 10, &replies),
            library.IcmpCloseHandle(icmp)};
}

TEST_F(SxiIpHelper, NothingIsLoadedBeforeTheLibraryStartsAndItIsFreedAtItsEnd) {
    // Uninitializing first makes Instance answer the library in its unloaded state.
    Sxi::Uninitialize();
    IpHelperLibrary before = IpHelperLibrary::Instance();
    EXPECT_FALSE(before.IsLoaded());
    // Every wrapper of the unloaded library answers kModNotFound, and iphlpapi.dll is still not in
    // the process.
    for (HRESULT result : CallEveryWrapper(before)) EXPECT_EQ(result, kModNotFound);
    EXPECT_EQ(GetModuleHandleW(u"iphlpapi.dll"), nullptr) << "nothing loaded";

    Sxi::Initialize();
    IpHelperLibrary library = IpHelperLibrary::Instance();
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_NE(GetModuleHandleW(u"iphlpapi.dll"), nullptr);
    ULONG size = 0;
    // With a null buffer, GetAdaptersInfo fails and sets size to two IP_ADAPTER_INFO entries.
    EXPECT_EQ(library.GetAdaptersInfo(nullptr, &size), static_cast<HRESULT>(0x8007006F));
    EXPECT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO));
    EXPECT_EQ(library.FlushIpNetTable(4711), static_cast<HRESULT>(0x80070057)) << "the system's error as an HRESULT";
    Sxi::Uninitialize();
    // library still holds a reference, so Uninitialize leaves the module loaded.
    EXPECT_NE(GetModuleHandleW(u"iphlpapi.dll"), nullptr) << "a copy keeps the module";
    // Assigning an empty instance drops the last reference, and the module is freed.
    library = IpHelperLibrary();
    EXPECT_EQ(GetModuleHandleW(u"iphlpapi.dll"), nullptr) << "freed with the last reference";
    // Initializes again so the library is started for the rest of the fixture.
    Sxi::Initialize();
}

TEST_F(SxiIpHelper, MissingPiecesAndAMutexNotObtainedGiveTheirCodes) {
    // Removing a single export affects only its own wrapper, which answers kProcNotFound.
    machine->libraries.RemoveExport("iphlpapi.dll", "GetIfEntry");
    MIB_IFROW row{};
    EXPECT_EQ(IpHelperLibrary::Instance().GetIfEntry(&row), kProcNotFound);

    // When the mutex cannot be created, the first nine wrappers answer kNotOwner and the three
    // ICMP wrappers answer the bare ERROR_NOT_OWNER value.
    machine->failures().Fail("CreateMutexW", ERROR_ACCESS_DENIED);
    std::vector<HRESULT> answers = CallEveryWrapper(IpHelperLibrary::Instance());
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], i < 9 ? kNotOwner : static_cast<HRESULT>(ERROR_NOT_OWNER)) << i;
    machine->failures().Clear("CreateMutexW");

    HANDLE icmp = nullptr;
    // A null out pointer is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(IpHelperLibrary::Instance().IcmpCreateFile(nullptr), static_cast<HRESULT>(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(IpHelperLibrary::Instance().IcmpCreateFile(&icmp), 0);
    // When the system's IcmpCreateFile fails once, the wrapper answers 1.
    machine->failures().Fail("IcmpCreateFile", ERROR_NOT_ENOUGH_MEMORY, 1);
    HANDLE failed = nullptr;
    EXPECT_EQ(IpHelperLibrary::Instance().IcmpCreateFile(&failed), 1) << "INVALID_HANDLE_VALUE is no handle";
    EXPECT_EQ(IpHelperLibrary::Instance().IcmpCloseHandle(icmp), 0);
    // Closing the same handle a second time answers 1.
    EXPECT_EQ(IpHelperLibrary::Instance().IcmpCloseHandle(icmp), 1);

    // With the DLL removed from the machine and the library restarted, loading fails and calls
    // answer kModNotFound.
    machine->libraries.RemoveLibrary("iphlpapi.dll");
    Restart();
    EXPECT_FALSE(IpHelperLibrary::Instance().IsLoaded());
    EXPECT_EQ(IpHelperLibrary::Instance().GetIfEntry(&row), kModNotFound);
}

TEST_F(SxiIpHelper, OneCallAtATimeInAProcessButNotAcrossProcesses) {
    // The mutex name holds the process id in decimal: 0x1A2C is 6700.
    EXPECT_EQ(Utf8(IPHelperMutex::NameFor(0x1A2C)),
              "Global\\{671FD8A3-4BD2-4e5c-AB62-79F3443BF40D}_6700_SnIpHelperMutex");
    // Resets the simulated IP Helper's record of how many calls were inside it at once.
    hostwin::ResetIpHelperOverlap();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10; ++i) IpHelperLibrary::Instance().FlushIpNetTable(11);
        });
    for (auto& thread : threads) thread.join();
    // Forty calls from four threads, and never more than one inside at a time.
    EXPECT_EQ(hostwin::IpHelperOverlap(), 1) << "the stand-in never saw two threads inside";

    // Another process holding its own IP Helper mutex does not hold this one back.
    uint32_t other = machine->State<sim::Processes>().Start("C:\\Tools\\other.exe");
    // held tells the main thread that the other process has taken its mutex, and release lets that
    // thread finish.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        // ProcessScope makes this thread act as the other process, so its IPHelperMutex is that
        // process's named mutex.
        sim::ProcessScope scope(other);
        IPHelperMutex mutex;
        held = mutex.IsLocked();
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    // This process's call gets S_OK while the other mutex is held, because each process has its
    // own mutex name.
    EXPECT_EQ(IpHelperLibrary::Instance().FlushIpNetTable(11), S_OK);
    release = true;
    holder.join();
}

TEST_F(SxiIpHelper, LookupsByIdAndIndex) {
    IP_ADAPTER_INFO info{};
    // Next is set to a non-null value so the check below shows that the found entry comes back
    // with Next null.
    info.Next = reinterpret_cast<IP_ADAPTER_INFO*>(0x1);
    // The lower-case spelling of the wired id still finds index 11.
    ASSERT_TRUE(FindAdapterInfo("{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b01}", &info)) << "GUIDs compare as values";
    EXPECT_EQ(info.Index, 11u);
    EXPECT_EQ(info.Next, nullptr);
    // An empty id, a null output and index -1 all answer false.
    EXPECT_FALSE(FindAdapterInfo("", &info));
    EXPECT_FALSE(FindAdapterInfo(testsupport::kWiredId, nullptr));
    EXPECT_TRUE(FindAdapterInfoByIndex(11, &info));
    EXPECT_FALSE(FindAdapterInfoByIndex(-1, &info));
    // Index 11 maps back to the wired id, and an unused index gives an empty name. The disabled
    // wireless adapter is not in the tables, so its index is -1.
    EXPECT_EQ(Utf8(AdapterNameByIndex(11)), testsupport::kWiredId);
    EXPECT_EQ(Utf8(AdapterNameByIndex(99)), "");
    EXPECT_EQ(AdapterIndexByName(testsupport::kWiredId), 11);
    EXPECT_EQ(AdapterIndexByName(testsupport::kWirelessId), -1) << "disabled: not in the tables";

    // An adapter whose name is not a GUID is found by no id, a non-GUID id included.
    sim::SimAdapter odd;
    // An adapter whose name is not a GUID can be found by index only.
    odd.id = "odd-name";
    odd.index = 30;
    network().AddAdapter(odd);
    ASSERT_TRUE(FindAdapterInfoByIndex(30, &info));
    EXPECT_FALSE(FindAdapterInfo("another-odd-name", &info));
    EXPECT_FALSE(FindAdapterInfo("odd-name", &info));

    MIB_IFROW row{};
    ASSERT_TRUE(GetIfEntryByName(testsupport::kWiredId, &row));
    EXPECT_EQ(row.dwIndex, 11u);
    // Unlike FindAdapterInfo, GetIfEntryByName compares names exactly, so the lower-case wired id
    // fails.
    EXPECT_FALSE(GetIfEntryByName("{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b01}", &row)) << "the device name is matched exactly";
    EXPECT_FALSE(GetIfEntryByName("odd-name", &row)) << "not a GUID";
}

TEST_F(SxiIpHelper, TheNdisQueryOpensTheAdaptersDevice) {
    testsupport::TraceCapture traces;
    DWORD medium = 0, returned = 0;
    // Querying the wired adapter's device succeeds: medium 14 comes back in a 4-byte answer, and
    // nothing is traced.
    EXPECT_EQ(Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats(testsupport::kWiredId, 0x00010202, &returned,
                                                                               &medium, sizeof medium),
              S_OK);
    EXPECT_EQ(medium, 14u);
    EXPECT_EQ(returned, 4u);
    EXPECT_TRUE(traces.lines.empty());

    // For the wireless adapter, the device \\.\{id} cannot be opened. The failure HRESULT is
    // returned, and one level-0 trace line gives the path and the code.
    EXPECT_EQ(Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats(testsupport::kWirelessId, 0x00010202,
                                                                               &returned, &medium, sizeof medium),
              static_cast<HRESULT>(0x80070002));
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0],
              "0 Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats - ::CreateFile() on "
              "'\\\\.\\{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}' failed  with HRESULT 0x80070002!\r\n");

    // An OID the device does not answer makes DeviceIoControl fail, and the trace gives the OID in
    // hex.
    char list[512];
    EXPECT_EQ(Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats(testsupport::kWiredId, 0x0D010217, &returned,
                                                                               list, sizeof list),
              static_cast<HRESULT>(0x80070032));
    EXPECT_EQ(traces.lines.back(),
              "0 Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats - ::DeviceIoControl() failed to query "
              "OID 0x0D010217 with HRESULT 0x80070032!");
}

}  // namespace
