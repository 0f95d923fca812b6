// The machine's own COM class registrations beside the stand-in's default classes.
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/win/com.h"
#include "host/win/shelllink.h"

namespace {

// A class id that nothing registers by default, so creating it fails with REGDB_E_CLASSNOTREG
// until AddComClass supplies a factory for it.
const CLSID kFakeClass = {0x0A0B0C0D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// An object that only answers IUnknown and counts the objects alive.
class Fake final : public IUnknown {
public:
    // Count of Fake objects constructed and not yet destroyed. TearDown requires it to be zero, so
    // any test that leaves a reference unreleased fails there.
    static inline int alive = 0;
    Fake() { ++alive; }
    ~Fake() override { --alive; }
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }

private:
    // Starts at 1 for the creator's own reference, which CreateFake drops once QueryInterface has
    // added the caller's.
    ULONG refs_ = 1;
};

// The factory AddComClass takes. On success QueryInterface raises the count to 2 and the Release
// brings it back to 1, owned by the caller. On E_NOINTERFACE the Release takes it to 0 and deletes
// the object, so no Fake stays alive.
HRESULT CreateFake(REFIID riid, void** object) {
    auto* fake = new Fake;
    HRESULT result = fake->QueryInterface(riid, object);
    fake->Release();
    return result;
}

class WinComClassTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override {
        CoUninitialize();
        EXPECT_EQ(Fake::alive, 0);
    }
    sim::ScopedMachine machine;
};

TEST_F(WinComClassTable, AddedClassesAreCreatedUntilRemoved) {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    hostwin::AddComClass(kFakeClass, &CreateFake);
    ASSERT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(Fake::alive, 1);
    object->Release();
    hostwin::RemoveComClass(kFakeClass);
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    // The failed create writes null into the out pointer, replacing the pointer to the object
    // released above.
    EXPECT_EQ(object, nullptr);
}

TEST_F(WinComClassTable, AnAddedClassStandsInForADefaultOneAndAMissingClassStaysMissing) {
    // Adding a factory for a class id that already has a default class takes over creation of it,
    // as the alive count of Fake objects shows.
    hostwin::AddComClass(CLSID_ShellLink, &CreateFake);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(Fake::alive, 1);
    object->Release();
    // A class listed in missingComClasses fails with REGDB_E_CLASSNOTREG even while an added
    // factory for it exists.
    machine->libraries.missingComClasses.insert(hostwin::GuidText(CLSID_ShellLink));
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
