#pragma once

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace chase::testing {

// A fresh engine for each test, stepping 1/60 s frames as headless runs do.
class RuntimeTest : public ::testing::Test {
protected:
    static constexpr double FrameDelta = 1.0 / 60.0;

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = FrameDelta}};
};

} // namespace chase::testing
