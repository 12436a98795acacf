// The frame every automation member runs in: a trace line, the user's presence hidden from
// the programming interface for the call (restored on every exit, nested frames included),
// the call's own reports, and at the end the first error of the call turned into the result
// code and the error information the client reads. The boundary catches everything, so neither a
// thrown report nor an exhausted allocator ever leaves a member.
#pragma once

#include "Basic/Error.h"
#include "Face/CallReports.h"
#include "Face/Messages.h"
#include "Platform/automation/Value.h"
#include "Bn/env/ApiFrame.h"

#include <cstdint>
#include <new>
#include <string>

class ComCallFrame_fc {
  public:
    explicit ComCallFrame_fc(const char* tracename);
    ~ComCallFrame_fc();
    ComCallFrame_fc(const ComCallFrame_fc&) = delete;
    ComCallFrame_fc& operator=(const ComCallFrame_fc&) = delete;
    const char* tracename() const { return tracename_; }
    CallReports_fc& reports() { return reports_; }

  private:
    const char* tracename_;
    int32_t saved_;
    NobodyToAsk_fc nobody_; // not even an internal error waits on a user
    CallReports_fc reports_;
};

// The code of a report number: 0x80040000 with -n above 512 as it is, else 10000 - n.
platform::ResultCode ComResultOfReport_fc(int32_t number);
// Ends a call: Ok when the call raised no report of severity 5 or more, its warnings and
// notices handed on to the group outside the call; otherwise the first one's code, with
// error information (the interface id, the class's version-dependent ProgID as source, the
// trace name and the expanded text as description). Whatever the call raised and did not
// hand on goes with the frame, internal errors too.
platform::ResultCode ComCallResult_fc(ComCallFrame_fc& frame, const char* classname, const char* iid);

// Runs one member's body in a frame. The body answers Ok, or a failing code of its own
// (out of memory, not implemented) that skips the report's turn.
template <class Body>
platform::ResultCode RunComMember_fc(const char* tracename, const char* classname, const char* iid, Body&& body) {
    ComCallFrame_fc frame(tracename);
    platform::ResultCode own = platform::result::Ok;
    try {
        own = body();
    } catch (rept*) {
        // A thrown report has joined the group already: it becomes the call's error below.
    } catch (const std::bad_alloc&) {
        own = platform::result::OutOfMemory;
    } catch (...) {
        ReportUncaughtException_pz();
    }
    if (platform::failed(own)) return own;
    return ComCallResult_fc(frame, classname, iid);
}
