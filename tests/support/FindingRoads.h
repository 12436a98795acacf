// Finding operations driven by a stream of choices on a generated net, checked after every
// step against the same findings propagated afresh in a twin net and against the joint
// summed in double. The nets hold extreme and near-zero tables, the findings extreme and
// near-zero likelihoods; the table road (threads, chunks, folds) is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct environ_pz;

// The choices a run takes, one byte at a time; 0 once they are spent.
class ChoiceStream {
  public:
    explicit ChoiceStream(std::function<uint8_t()> next) : next_(std::move(next)) {}
    ChoiceStream(const uint8_t* data, size_t size);
    uint8_t byte();
    // A choice in 0 .. n-1.
    int32_t below(int32_t n) { return n > 0 ? byte() % n : 0; }
    bool spent() const { return spent_; }

  private:
    std::function<uint8_t()> next_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool spent_ = false;
};

struct FindingRoadsRun {
    int32_t steps = 0;        // finding operations made
    int32_t comparisons = 0;  // steps whose beliefs and P(e) were compared
    std::string disagreement; // the first one, described; empty when every step agreed
};

// Builds a net from the choices and runs at most `maxsteps` operations on it.
FindingRoadsRun RunFindingRoads(environ_pz* env, ChoiceStream& choices, int32_t maxsteps);
