/*
 * Tests the host's COM layer: per-thread initialisation counting, BSTR and VARIANT handling, WMI
 * queries answered from the machine's computer facts, and shell link objects saved to and loaded
 * from the machine's disk. Tests that create objects first initialise COM on their thread, because
 * creation fails with CO_E_NOTINITIALIZED otherwise. QueryOne walks the whole WMI call chain a
 * caller uses and returns the HRESULT of the step where it stopped, so the WMI test can check each
 * failure point by its code. Failure switches set on the machine make one named call fail with a
 * chosen code.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/sim/Machine.h"
#include "host/win/com.h"
#include "host/win/files.h"
#include "host/win/shelllink.h"
#include "host/win/variant.h"
#include "host/win/wmi.h"
#include "tests/host/win/LinkObject.h"

namespace {

using hostwintest::LinkObject;

TEST(WinCom, InitialisationIsCountedPerThreadAndKind) {
    sim::ScopedMachine machine;
    EXPECT_EQ(hostwin::ComInitCount(), 0);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second initialisation of the same apartment kind answers S_FALSE but still counts, which
    // is why the count below is 2.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // Asking for the other kind fails with RPC_E_CHANGED_MODE and adds nothing to the count.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(hostwin::ComInitCount(), 2);
    // The count is kept per thread: a new thread sees 0 while this one holds 2.
    std::thread other([] { EXPECT_EQ(hostwin::ComInitCount(), 0); });
    other.join();
    // Each successful initialisation, S_FALSE included, needs its own CoUninitialize before the
    // count is back at 0.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(hostwin::ComInitCount(), 0);
    // Makes the next CoInitializeEx fail with E_OUTOFMEMORY. CoInitialize fails the same way, and
    // a failed initialisation leaves the count at 0.
    machine->failures().Fail("CoInitializeEx", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(CoInitialize(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(hostwin::ComInitCount(), 0);
}

TEST(WinCom, StringsAndVariants) {
    BSTR text = SysAllocString(u"Corvane");
    // SysStringLen counts UTF-16 code units without the terminator, 7 for this seven-letter text.
    EXPECT_EQ(SysStringLen(text), 7u);
    EXPECT_EQ(std::u16string(text), u"Corvane");
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_BSTR;
    // The variant now owns the BSTR, so after VariantClear the text must not be freed again.
    value.bstrVal = text;
    EXPECT_EQ(VariantClear(&value), S_OK);  // frees the text (the sanitizer checks)
    EXPECT_EQ(value.vt, VT_EMPTY);
    // A null source gives a null BSTR, and a null BSTR has length 0.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

// One WMI property the way a caller reads it: locator, services, query, first object.
HRESULT QueryOne(const char16_t* query, const char16_t* property, VARIANT* value) {
    IWbemLocator* locator = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  reinterpret_cast<void**>(&locator));
    // Returns before any string is allocated, so an early failure has nothing to free.
    if (FAILED(hr)) return hr;
    // Once the locator exists, all three strings are freed at the end on every path.
    BSTR space = SysAllocString(u"\\\\.\\root\\cimv2"), language = SysAllocString(u"WQL"),
         text = SysAllocString(query);
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* rows = nullptr;
    // If ConnectServer fails, services stays null, no query runs, and its code goes back to the
    // caller.
    hr = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    if (SUCCEEDED(hr)) {
        // Reads the current security blanket and writes it back with impersonation and dynamic
        // cloaking, the way callers do before querying. Both calls must succeed on the services
        // object.
        DWORD authn = 0, authz = 0, level = 0, imp = 0, caps = 0;
        EXPECT_EQ(CoQueryProxyBlanket(services, &authn, &authz, nullptr, &level, &imp, nullptr, &caps), S_OK);
        EXPECT_EQ(CoSetProxyBlanket(services, authn, authz, nullptr, level, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                    EOAC_DYNAMIC_CLOAKING),
                  S_OK);
        hr = services->ExecQuery(language, text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &rows);
    }
    if (SUCCEEDED(hr)) {
        IWbemClassObject* row = nullptr;
        ULONG count = 0;
        // Next reports in count how many objects it gave. The property is read and the row
        // released only when exactly one came back. With none, hr keeps Next's own code.
        hr = rows->Next(WBEM_INFINITE, 1, &row, &count);
        if (count == 1) {
            hr = row->Get(property, 0, value, nullptr, nullptr);
            row->Release();
        }
        IWbemClassObject* none = nullptr;
        // Each query here should match exactly one object, so a second Next must end the
        // enumeration with WBEM_S_FALSE and a count of 0.
        EXPECT_EQ(rows->Next(WBEM_INFINITE, 1, &none, &count), WBEM_S_FALSE) << "one row per query";
        EXPECT_EQ(count, 0u);
        rows->Release();
    }
    // services can be null after a failed connect. The locator is never null here, because its
    // creation succeeded.
    if (services) services->Release();
    locator->Release();
    SysFreeString(space);
    SysFreeString(language);
    SysFreeString(text);
    return hr;
}

TEST(WinWmi, ComputerFactsAnswerQueries) {
    sim::ScopedMachine machine;
    machine->computer.manufacturer = "Contoso";
    // The empty serial number is what the SerialNumber query below reads back.
    machine->computer.serialNumber = "";
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(QueryOne(u"SELECT Manufacturer FROM Win32_ComputerSystem", u"Manufacturer", &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(value.bstrVal), u"Contoso");
    VariantClear(&value);
    // Class names and keywords match whatever their case, and SystemType has an answer although
    // the test never set it.
    ASSERT_EQ(QueryOne(u"select * from win32_computersystem", u"SystemType", &value), S_OK);
    EXPECT_EQ(std::u16string(value.bstrVal), u"x64-based PC");
    VariantClear(&value);
    ASSERT_EQ(QueryOne(u"SELECT SerialNumber FROM Win32_SystemEnclosure", u"SerialNumber", &value), S_OK);
    EXPECT_EQ(value.vt, VT_NULL) << "a fact the machine lacks is a null value";
    VariantClear(&value);
    // The object matches, but a property outside the SELECT list is not in it, so reading
    // Manufacturer fails.
    EXPECT_EQ(QueryOne(u"SELECT Model FROM Win32_ComputerSystem", u"Manufacturer", &value), WBEM_E_NOT_FOUND);
    // An unknown class and a text that is no SELECT fail with distinct codes.
    EXPECT_EQ(QueryOne(u"SELECT Model FROM Win32_Nothing", u"Model", &value), WBEM_E_INVALID_CLASS);
    EXPECT_EQ(QueryOne(u"DELETE EVERYTHING", u"Model", &value), WBEM_E_INVALID_QUERY);
    // ConnectServer fails once with this code, and QueryOne passes it back unchanged.
    machine->failures().Fail("IWbemLocator::ConnectServer", 0x80041003u, 1);
    EXPECT_EQ(QueryOne(u"SELECT Model FROM Win32_ComputerSystem", u"Model", &value), static_cast<HRESULT>(0x80041003u));
    // With the locator class marked missing, creation itself fails, so QueryOne stops before
    // connecting.
    machine->libraries.missingComClasses.insert(hostwin::GuidText(CLSID_WbemLocator));
    EXPECT_EQ(QueryOne(u"SELECT Model FROM Win32_ComputerSystem", u"Model", &value), REGDB_E_CLASSNOTREG);
    CoUninitialize();
}

TEST(WinShellLink, LinksAreSavedLoadedAndResolved) {
    sim::ScopedMachine machine;
    // The link's target must exist on the machine's disk for the first Resolve below to succeed.
    machine->disk().WriteFile("C:\\Program Files\\Corvane\\Setup.exe", "MZ");
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        LinkObject link;
        ASSERT_TRUE(link.ok());
        link->SetPath(u"C:\\Program Files\\Corvane\\Setup.exe");
        link->SetDescription(u"Corvane Connect Setup");
        link->SetArguments(u"-lcid 1033");
        ASSERT_EQ(link.File()->Save(u"C:\\Users\\tester\\Desktop\\Setup.lnk", TRUE), S_OK);
    }
    // The expected prefix is built with an explicit length of 4, because a plain literal would end
    // at the first zero byte.
    EXPECT_EQ(machine->disk().ReadFile("C:\\Users\\tester\\Desktop\\Setup.lnk")->substr(0, 4), std::string("L\0\0\0", 4));

    LinkObject loaded;
    ASSERT_EQ(loaded.File()->Load(u"C:\\Users\\tester\\Desktop\\Setup.lnk", STGM_READ), S_OK);
    // The target exists, so Resolve succeeds with every kind of searching and all UI turned off.
    EXPECT_EQ(loaded->Resolve(nullptr, SLR_NO_UI | SLR_NOUPDATE | SLR_NOSEARCH | SLR_NOTRACK | SLR_NOLINKINFO), S_OK);
    WCHAR text[MAX_PATH];
    // Even with SLGP_SHORTPATH, the path comes back exactly as it was set.
    ASSERT_EQ(loaded->GetPath(text, MAX_PATH, nullptr, SLGP_SHORTPATH), S_OK);
    EXPECT_EQ(std::u16string(text), u"C:\\Program Files\\Corvane\\Setup.exe");
    // The same buffer takes each getter's output, and each call overwrites the last.
    loaded->GetArguments(text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"-lcid 1033");
    loaded->GetDescription(text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"Corvane Connect Setup");

    DeleteFileW(u"C:\\Program Files\\Corvane\\Setup.exe");
    EXPECT_EQ(loaded->Resolve(nullptr, SLR_NO_UI), S_FALSE) << "a target that is gone is not found";
    machine->disk().WriteFile("C:\\junk.lnk", "not a link");
    // Both loads use the already-loaded object. A file that exists but is no link gives E_FAIL,
    // and a missing file gives the Win32 not-found error wrapped as an HRESULT.
    EXPECT_EQ(loaded.File()->Load(u"C:\\junk.lnk", STGM_READ), E_FAIL);
    EXPECT_EQ(loaded.File()->Load(u"C:\\none.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    CoUninitialize();
}

TEST(WinShellLink, ALinkToAnAddressKeepsItsAddressAndHasNoPath) {
    sim::ScopedMachine machine;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const char16_t kLink[] = u"C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk";
    {
        LinkObject link;
        // SetPath accepts an address as well as a file path.
        ASSERT_EQ(link->SetPath(u"https://skyport.corvane.com/"), S_OK);
        ASSERT_EQ(link->SetIconLocation(u"C:\\ProgramData\\Corvane\\vudo.ico", 0), S_OK);
        ASSERT_EQ(link.File()->Save(kLink, TRUE), S_OK);
    }
    const std::string bytes = *machine->disk().ReadFile("C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk");
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]) & 0x3, 0x1) << "an item list and no link information";

    // The buffer starts non-empty so the check below shows that GetPath cleared it rather than
    // leaving it as it was.
    WCHAR text[MAX_PATH] = u"poison";
    int icon = -1;
    {
        LinkObject loaded;
        ASSERT_EQ(loaded.File()->Load(kLink, STGM_READ), S_OK);
        // GetPath answers S_FALSE and writes an empty string when the link has no file-system
        // target.
        EXPECT_EQ(loaded->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), S_FALSE) << "an address is no file-system path";
        EXPECT_EQ(std::u16string(text), u"");
        EXPECT_EQ(loaded->Resolve(nullptr, SLR_NO_UI), S_OK) << "nothing on the disk to find";
        loaded->GetIconLocation(text, MAX_PATH, &icon);
        EXPECT_EQ(std::u16string(text), u"C:\\ProgramData\\Corvane\\vudo.ico");
        EXPECT_EQ(icon, 0);
        // Saving the loaded object to a new file shows whether the address survives a load
        // followed by a save.
        EXPECT_EQ(loaded.File()->Save(u"C:\\again.lnk", FALSE), S_OK);
    }
    // ShellLinkAddress reads the address straight from a link file on the machine's disk.
    EXPECT_EQ(hostwin::ShellLinkAddress(kLink), "https://skyport.corvane.com/");
    EXPECT_EQ(hostwin::ShellLinkAddress(u"C:\\again.lnk"), "https://skyport.corvane.com/") << "kept by a load and save";

    machine->disk().WriteFile("C:\\app.exe", "MZ");
    {
        LinkObject toPath;
        toPath->SetPath(u"C:\\app.exe");
        ASSERT_EQ(toPath.File()->Save(u"C:\\app.lnk", TRUE), S_OK);
    }
    // A link to a file path and a file that does not exist both give an empty address.
    EXPECT_EQ(hostwin::ShellLinkAddress(u"C:\\app.lnk"), "");
    EXPECT_EQ(hostwin::ShellLinkAddress(u"C:\\none.lnk"), "");

    // A second load replaces what the first one left.
    LinkObject reused;
    ASSERT_EQ(reused.File()->Load(kLink, STGM_READ), S_OK);
    ASSERT_EQ(reused.File()->Load(u"C:\\app.lnk", STGM_READ), S_OK);
    EXPECT_EQ(reused->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), S_OK);
    EXPECT_EQ(std::u16string(text), u"C:\\app.exe");
    reused->GetIconLocation(text, MAX_PATH, &icon);
    // The icon location from the first file is cleared as well, not just the target.
    EXPECT_EQ(std::u16string(text), u"");
    CoUninitialize();
}

}  // namespace
