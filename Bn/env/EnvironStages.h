// The staged start and close of the environment as data: one table of start routines,
// stage by stage in the order they run, and one of stop routines by the stage a close
// enters at, in the order they run. Tests may put a table of their own in place of the
// standard one; a row of it without a routine is passed over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Error.h"

struct environ_pz;

// The writing position in the caller's message buffer. Every write is cut to fit and
// leaves the text NUL-terminated; `cut` remembers that some text was lost.
class MesgPos_pz {
  public:
    MesgPos_pz(char* buffer, size_t size);

    void Printf(const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
    // Where a routine that writes on its own may write, and how much room it has there.
    char* Pos() const { return buffer_ + length_; }
    size_t Room() const { return size_ - length_; }
    // Takes in the text a routine wrote at Pos().
    void MoveToEnd();
    const char* Text() const { return buffer_; }
    size_t Length() const { return length_; }
    bool Cut() const { return cut_; }

  private:
    char* buffer_;
    size_t size_;
    size_t length_ = 0;
    bool cut_ = false;
};

// A start routine: 0 or more to go on, negative to end the start with that number.
using StageStart_pz = int32_t (*)(environ_pz* env, MesgPos_pz* mesg);
using StageStop_pz = void (*)(environ_pz* env);

struct StartStep_pz {
    int32_t stage;  // `startstage` while it runs
    const char* what;
    StageStart_pz start;  // NULL: the row is passed over
};

struct StopStep_pz {
    int32_t enteredat;  // the row of the close table: runs when the close enters here or above
    const char* what;
    StageStop_pz stop;
};

struct EnvironStages_pz {
    const StartStep_pz* starts;
    size_t numstarts;
    const StopStep_pz* stops;  // rows in descending order of `enteredat`
    size_t numstops;
};

// The stages that a started (or partly started) local environment can be at.
bool IsEnvironStage_pz(int32_t stage);

// The table the start and close use: the standard one unless a test set another.
const EnvironStages_pz& CurrentEnvironStages_pz();
// Test hook: NULL puts the standard table back.
void SetEnvironStages_pz(const EnvironStages_pz* stages);
