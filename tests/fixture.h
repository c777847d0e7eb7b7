// Test fixture: a clean, headless engine world per test (no files, quiet log, seed 1).
#pragma once
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/engine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EnsureHeadless();
        engine::ResetWorld();
        engine::SetHeadlessStep(1.0 / 120.0);
        Random::InitState(1);
        Prefs::DeleteAll();
        Log::ClearMemory();
    }
    void TearDown() override { engine::ResetWorld(); }

    static void Frames(long long n) { engine::RunFrames(n); }
    static void Seconds(double s) { engine::RunSeconds(s); }
};
