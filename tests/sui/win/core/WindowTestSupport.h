#pragma once
// Top-level window tests: a running framework with the frame's elements registered, resources
// read from C:\Setup on the simulated machine (the default dialog frame among them), the manual
// clock and the machine's input stream.
#include <fstream>
#include <sstream>
#include <string>

#include "host/sim/InputStream.h"
#include "sui/win/elements/SuiElements.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace suitest {

inline std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WindowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        machine->clock().UseManual();
        ASSERT_TRUE(RegisterSuiElements());
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
        machine->disk().WriteFile("C:\\Setup\\SableDialogFrame.sui", ReadSourceFile("sui/win/data/SableDialogFrame.sui"));
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    void WriteResource(const char* name, const std::string& text) {
        machine->disk().WriteFile(std::string("C:\\Setup\\") + name, text);
    }
};

}  // namespace suitest
