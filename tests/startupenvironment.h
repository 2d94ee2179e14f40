#pragma once
// The start-up routine of the programs (texts, labeling.xsl, session) for the
// whole test run, inside the isolated home and ended before it goes away: the
// tests of a binary that includes this see the program's language texts.
#include "core/isolatedhome.h"

#include "i18n/plixstartup.h"

#include <gtest/gtest.h>

#include <memory>

class TStartupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { FStartup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadOnly); }
    void TearDown() override { FStartup.reset(); }

private:
    std::unique_ptr<TPlixStartup> FStartup;
};

inline ::testing::Environment *const g_startupEnvironment =
    ::testing::AddGlobalTestEnvironment(new TStartupEnvironment);
