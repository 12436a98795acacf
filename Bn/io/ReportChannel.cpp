// The report settings and the report channel. The clipboard's text is collected whole and
// handed over once, at the close, so that an empty report leaves the clipboard alone.

#include "Bn/io/ReportChannel.h"

#include <algorithm>
#include <string>

#include "Basic/Error.h"
#include "Bn/io/NetFileReports.h"
#include "Face/Clipboard.h"
#include "Face/Messages.h"

ReportSettingsRec_bn ReportSettings_bn;

namespace {

constexpr int32_t MAX_SPACING = 80;

}  // namespace

ReportChannel::ReportChannel() {
    const ReportSettingsRec_bn& s = ReportSettings_bn;
    tomessages_ = s.tomessages;
    toclipboard_ = s.toclipboard;
    // Bringing the Messages window forward is the windowed face's; without windows the
    // report goes into the Messages text as it stands.
    if (!s.reportfile.empty()) {
        file_ = std::fopen(s.reportfile.c_str(), s.appendfile ? "a" : "w");
        if (!file_) showerror_sy(ERROR_SY(netfilereport::CantOpenReportFile), s.reportfile.c_str());
    }
    if (tomessages_) ConsolePrintForced_fc("%s", "\n");
}

ReportChannel::ReportChannel(clipboardonly) : toclipboard_(true) {}

ReportChannel ReportChannel::InitClipboardOnly() { return ReportChannel(clipboardonly{}); }

void ReportChannel::Print(const char* text) {
    if (closed_ || !text) return;
    // A report is asked for: it shows whether or not other console text is shown.
    if (tomessages_) ConsolePrintForced_fc("%s", text);
    if (toclipboard_) clipboard_.append(text);
    textgiven_ = textgiven_ || *text;
    if (file_) std::fputs(text, file_);
}

void ReportChannel::Close() {
    if (closed_) return;
    const int32_t spacing = std::clamp(ReportSettings_bn.spacing, 0, MAX_SPACING);
    const bool given = textgiven_;
    Print(std::string(static_cast<size_t>(spacing), '\n').c_str());
    closed_ = true;
    textgiven_ = given;
    // The spacing alone is no text: an empty report leaves the clipboard as it was.
    if (toclipboard_ && textgiven_ && !clipboard_.empty()) CopyText_fc(clipboard_.c_str(), false);
    freecharbuf_ut(&clipboard_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}
