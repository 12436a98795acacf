// The message log. The file is opened with O_APPEND for each text and closed after it, so
// another writer or a crash never loses what was written; a FIFO without a reader or an
// unwritable path loses only the log's copy, never blocks.

#include "Face/MessageLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"

bool MessageLogOn_fc = false;
char* MessageLogName_fc = nullptr;

namespace {

void writeall(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void forgetlogname() {
    freemem_ut(MessageLogName_fc);
    MessageLogName_fc = nullptr;
}

} // namespace

void AppendToMessageLog_fc(const char* text, size_t length) {
    if (!MessageLogName_fc) return;
    int fd = open(MessageLogName_fc, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return;
    writeall(fd, text, length);
    close(fd);
}

void SetMessageLog_fc(bool on, const char* prompt) {
    if (on == MessageLogOn_fc) return;
    if (!on) {
        MessageLogOn_fc = false;
        return;
    }
    forgetlogname();
    // The file is asked of the user; without one to ask the log stays off.
    if (!QuestionsAsked_fc()) return;
    filespec* fs = newfilespec_ut(nullptr, env_sy);
    fs = prompt ? AskSaveFile_fc(fs, "TEXT", ".txt", ".log", false, "%s", prompt)
                : AskSaveFile_fc(fs, "TEXT", ".txt", ".log", false, nullptr);
    if (!fs) return;
    MessageLogName_fc = newstr_ut(fs->name);
    freefilespec_ut(fs);
    MessageLogOn_fc = true;
}

void CloseLogFile_fc(bool start) {
    if (start) return;
    MessageLogOn_fc = false;
    forgetlogname();
}
