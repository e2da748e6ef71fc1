#pragma once
// Settings of the tests live in a folder of their own (never the user's), emptied before each test.

#include "support/QtPrinters.h"
#include <gtest/gtest.h>

// Points the settings store of the process at a private folder (called once by the test main).
void UseTestSettingsFolder();

// Empties the user and system settings of the program.
void ClearTestSettings();

// A test whose settings start empty.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearTestSettings(); }
};
