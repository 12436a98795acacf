// The automation call frame and the error report of a call.
#include "Win_Face/COMFace/ComCall.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Face/ApiWords.h"
#include "Face/Messages.h"
#include "Win_Face/COMFace/TypeLib.h"

#include <cctype>

using namespace platform;

namespace {
constexpr int32_t AUTOMATION_WORDS = 0;

// Markers are expanded before the first letter is raised, so a text that opens with a marker gets
// its capital too. With the trace name "Condition.Next", a text "no setting" reads
// "Condition.Next: No setting".
std::string description(const char* tracename, const rept* report) {
    // A report without a text of its own reads as the name of its severity.
    const char* text = report->text ? report->text : severitynames_sy[report->severity >= INTERNAL_ERROR_SEV ? INTERNAL_ERROR_SEV : ERROR_SEV];
    std::string message = ExpandApiMarkers_fc(text, AUTOMATION_WORDS);
    if (!message.empty()) message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    return std::string(tracename) + ": " + message;
}
} // namespace

ComCallFrame_fc::ComCallFrame_fc(const char* tracename) : tracename_(tracename), saved_(0) {
    if (env_sy) {
        // A frame opened inside another saves the 0 it finds and puts 0 back, so the outermost
        // frame restores the real value.
        saved_ = env_sy->HasUserInteraction;
        env_sy->HasUserInteraction = 0;
    }
    ConsolePrintf_fc("COM: %s\n", tracename);
}

ComCallFrame_fc::~ComCallFrame_fc() {
    if (env_sy) env_sy->HasUserInteraction = saved_;
}

ResultCode ComResultOfReport_fc(int32_t number) {
    // Widened to 64 bits first, since negating the lowest int32_t would overflow.
    int64_t n = -static_cast<int64_t>(number);
    // Number -5110 gives 5110 and so 0x800413F6; -100 is not above 512, so it gives 10100 and
    // 0x80042774.
    uint32_t code = static_cast<uint32_t>(n > 512 ? n : 10000 - static_cast<int64_t>(number));
    return static_cast<ResultCode>(0x80040000u | (code & 0xFFFFu));
}

ResultCode ComCallResult_fc(ComCallFrame_fc& frame, const char* classname, const char* iid) {
    const rept* first = frame.reports().FirstError();
    if (!first) {
        frame.reports().PassOn();
        return result::Ok;
    }
    // The text is built now, while the frame still holds the report.
    setErrorRecord({iid, ClassProgId_fc(classname), description(frame.tracename(), first)});
    return ComResultOfReport_fc(first->number);
}
