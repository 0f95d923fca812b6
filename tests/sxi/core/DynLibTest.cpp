#include "sxi/core/DynLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sxi/core/Trace.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::DynLib;
using Sxi::String;

class Traces : public Sxi::ITraceCallback {
public:
    Traces() { Sxi::Trace::AddCallback(this); }
    ~Traces() override { Sxi::Trace::ReleaseCallbacks(); }
    void Release() override {}
    void Trace(int level, const String& message) override {
        lines.push_back(std::to_string(level) + " " + texttest::Utf8(message));
    }
    std::vector<std::string> lines;
};

TEST(DynLib, ALibraryStaysLoadedUntilTheLastCopyGoes) {
    platform::ScopedMachine machine;
    ASSERT_FALSE(platform::IsLibraryLoaded(platform::kLoadableLibrary));
    {
        DynLib library{String(platform::kLoadableLibrary)};
        ASSERT_TRUE(library.IsLoaded());
        EXPECT_EQ(library.Path(), String(platform::kLoadableLibrary));
        EXPECT_NE(library.GetSymbol(platform::kLoadableSymbol), nullptr);
        EXPECT_EQ(library.GetSymbol(String(platform::kLoadableSymbol)), library.GetSymbol(platform::kLoadableSymbol));
        EXPECT_EQ(library.GetSymbol("NoSuchExport"), nullptr);
        EXPECT_EQ(library.GetSymbol(String(u"Caf\u00E9")), nullptr) << "export names are ASCII";
        EXPECT_EQ(library.GetSymbol(String()), nullptr);
        DynLib copy = library;
        {
            DynLib other;
            other = copy;
            library = DynLib();
            EXPECT_FALSE(library.IsLoaded());
        }
        EXPECT_TRUE(platform::IsLibraryLoaded(platform::kLoadableLibrary)) << "one copy still holds it";
        EXPECT_NE(copy.GetSymbol(platform::kLoadableSymbol), nullptr);
    }
    EXPECT_FALSE(platform::IsLibraryLoaded(platform::kLoadableLibrary)) << "the last copy unloaded it";
}

TEST(DynLib, AMissingLibraryIsTracedAndAnswersNoSymbols) {
    platform::ScopedMachine machine;
    Traces traces;
    {
        DynLib missing{String("no-such-library")};
        EXPECT_FALSE(missing.IsLoaded());
        EXPECT_TRUE(missing.Path().IsEmpty());
        EXPECT_EQ(missing.GetSymbol(platform::kLoadableSymbol), nullptr);
        DynLib copy = missing;
        EXPECT_EQ(copy.GetSymbol("anything"), nullptr);
    }
    EXPECT_EQ(traces.lines, std::vector<std::string>{"0 Failed to load library: no-such-library"})
        << "nothing more when it goes away";
    EXPECT_EQ(DynLib().GetSymbol(platform::kLoadableSymbol), nullptr);
}

}  // namespace
