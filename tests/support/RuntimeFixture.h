#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"

#include <gtest/gtest.h>

namespace chase::testing {

// A fresh start for each test, as if the application had just started (static state reset by the
// start-up hooks), and a fresh engine stepping 1/60 s frames as headless runs do.
class RuntimeTest : public ::testing::Test {
protected:
    static constexpr double FrameDelta = 1.0 / 60.0;

private:
    struct FreshStart {
        FreshStart() { engine::StartupHooks::RunAll(); }
    } m_FreshStart;

protected:
    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = FrameDelta}};
};

} // namespace chase::testing
