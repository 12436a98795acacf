// Where reports go: the process-wide report settings (the Messages window, the clipboard,
// a report file, the spacing after each report and the beliefs report's form) and the
// channel of one report in progress, which sends each text to every destination the
// settings chose when it opened. A closed channel holds no file and no text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Basic/CharBuf.h"

struct ReportSettingsRec_bn {
    bool tomessages = true;    // reports print in the Messages window
    bool toclipboard = false;  // a report's text goes on the clipboard when it ends
    std::string reportfile;    // empty: no report file
    bool appendfile = false;   // the report file is opened "at" instead of "wt"
    int32_t spacing = 1;       // line feeds after each report, taken as 0..80
    bool labels = true;        // the beliefs report shows node and state labels
    bool transposed = false;   // the beliefs report has one row per node
    bool tabs = false;         // columns are separated by TABs instead of padded
};
extern ReportSettingsRec_bn ReportSettings_bn;

class ReportChannel {
  public:
    // Opens a channel from the settings: a line feed first in the Messages window; a
    // report file that can't be opened is -2235 and the report goes on without it.
    ReportChannel();
    // A channel that only collects text for the clipboard.
    static ReportChannel InitClipboardOnly();
    ~ReportChannel() { Close(); }
    ReportChannel(const ReportChannel&) = delete;
    ReportChannel& operator=(const ReportChannel&) = delete;

    // Sends the text to every destination.
    void Print(const char* text);
    // Ends the report: the spacing's line feeds, the clipboard's text (when any), the file
    // closed. A second close does nothing.
    void Close();

  private:
    struct clipboardonly {};
    explicit ReportChannel(clipboardonly);

    FILE* file_ = nullptr;
    CharBuf clipboard_;
    bool tomessages_ = false;
    bool toclipboard_ = false;
    bool textgiven_ = false;  // some report text, beyond the spacing, was printed
    bool closed_ = false;
};
