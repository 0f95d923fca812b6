#pragma once
// A fixture for the scripted user's drag and drop tests: a machine on a manual clock, the framework
// and OLE initialised (before any window registers its drop target), and a shown hidden window at
// screen (300, 200) whose content fills its client area.
#include <gtest/gtest.h>

#include <memory>

#include "host/sim/Machine.h"
#include "host/win/ole.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/HiddenWindow.h"

class DropWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        ASSERT_TRUE(SuiInitialize(false));
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        window.reset();
        OleUninitialize();
        SuiUninitialize();
    }
    // Opens the window with the content (which it takes), `client` in size.
    void Open(Element* content, Size client) {
        window = std::make_unique<suitest::HiddenWindow>(POINT{300, 200}, client);
        ASSERT_EQ(window->AddChild(content), 0);
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->LayOut(client);
        window->ClearRecords();
    }

    sim::ScopedMachine machine;
    std::unique_ptr<suitest::HiddenWindow> window;
};
