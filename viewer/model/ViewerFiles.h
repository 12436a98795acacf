// The viewer's files: text input read line by line with CR, LF or CR LF ends, result files
// replaced safely (a new file made exclusively in the same folder, synced and renamed over
// the old one, so a link planted under the name is replaced, never followed), and the log
// appended to without following a link. A failed write shows as a failed open does; a
// result file is never left half written under its name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "viewer/model/ViewerServices.h"

// Writes all bytes to a file descriptor; false on failure. Tests put a failing one in place.
using WriteBytes = std::function<bool(int fd, std::string_view bytes)>;

class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file for reading; false when it cannot.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool atEnd();
    // Reads the next line without its end; false at the end of the file. A line longer than
    // kMaxLineBytes keeps its first kMaxLineBytes bytes.
    bool readLine(std::string& line);

    static constexpr std::size_t kMaxLineBytes = 1 << 16;

  private:
    bool fill();
    int fd_ = -1;
    std::string buffer_;
    std::size_t next_ = 0;
};

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile(); // an output file not closed is abandoned: its new file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts a new file that replaces `path` when closed.
    bool openReplacing(const std::string& path, WriteBytes writer);
    // Opens `path` for appending, creating it, never through a symbolic link.
    bool openAppending(const std::string& path, WriteBytes writer);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    void print(std::string_view text);
    // Lines of every viewer file end with CR LF, as the readers of its result files expect.
    void endLine() { print("\r\n"); }
    // Writes what is buffered; false when a write has failed since the file was opened.
    bool flush();
    // Finishes the file: a replacing file is synced and renamed over its path. False when
    // anything failed, in which case a replacing file leaves the old one as it was.
    bool close();
    void abandon();

  private:
    int fd_ = -1;
    bool appending_ = false;
    bool failed_ = false;
    std::string path_;
    std::string tempPath_;
    std::string buffer_;
    WriteBytes writer_;
};

// The joined path of a file in a folder.
std::string PathInFolder(const std::string& folder, const std::string& name);
