// A fresh environment brought to stage 25 (messages up) for each test, and closed after.
// The face starts each test quiet and clean: the no-display with no calls, no scripts and
// keys only from its script; beep count 0 and no command running; no message log,
// context, remembered folder or running wait; the waits read the stepping clock.
// An internal error the test did not announce with ExpectInternalErrors fails it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Face/Display.h"

// Asks the internal-error question with a variable argument list made on the spot.
int CallInternalErrorDialog(int32_t num, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// The waits' clock in tests: each reading is one second after the one before, so every
// progress report polls the halt and a scripted halt falls on the poll it was scripted for.
double SteppingWaitClock();

class EnvFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The test makes exactly `count` internal errors (asked in a dialog or in text mode).
    void ExpectInternalErrors(int count = 1) { expectedinternalerrors_ = count; }

    // Answers for the boxes and dialogs to come, in order; then the defaults.
    void ScriptAnswers(std::initializer_list<DisplayAnswer_fc> answers) {
        display.ScriptAnswers(answers);
    }
    // Keys for text-mode questions; their end is the end of input.
    void ScriptKeys(const char* keys) { display.ScriptKeys(keys); }
    std::vector<DisplayCall_fc> CallsOf(DisplayKind_fc kind) const { return display.CallsOf(kind); }

    // Lets reports be shown: console text on, and either message boxes (`windows`) or
    // text-mode questions.
    void ShowMessages(bool windows);
    // Turns the message log on into `path`.
    void LogMessagesTo(const char* path);

    environ_pz* env = nullptr;
    NoDisplay_fc& display = TheNoDisplay_fc();

  protected:
    void ResetFace();
    // Fails the test when it made other than the internal errors it announced.
    void CheckInternalErrors();
    // The process-wide values every test starts from and leaves behind.
    static void ResetProcessState();

  private:
    int expectedinternalerrors_ = 0;
};
