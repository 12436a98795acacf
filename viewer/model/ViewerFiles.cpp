/*
 * Buffers text between the viewer and POSIX file descriptors. Reading pulls chunks in behind a
 * cursor, so a line may span several reads. Writing gathers text until a chunk is full, then
 * passes it to the supplied writer or, if that is empty, to the plain write loop. The first failed
 * write sticks until the next open, and close reports it. A replacing file lives under a temporary
 * name until close renames it; a failed close or an abandon removes that name.
 */
#include "viewer/model/ViewerFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kChunk = 1 << 16;

// write may take only part of the bytes, so the rest goes round again: with 4 of 10 taken, 6
// remain. A result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool IsRegularFile(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// ---- Input

InputFile::~InputFile() {
    close();
}

bool InputFile::open(const std::string& path) {
    close();
    // Not blocking on a named pipe: only a regular file is taken.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!IsRegularFile(fd)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    next_ = 0;
}

// Drops the bytes already consumed and reads up to one chunk behind the unread ones. The cursor
// returns to 0, so an index taken before the call no longer holds.
bool InputFile::fill() {
    if (fd_ < 0) return false;
    buffer_.erase(0, next_);
    next_ = 0;
    std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    ssize_t n;
    do
        n = ::read(fd_, buffer_.data() + had, kChunk);
    while (n < 0 && errno == EINTR);
    buffer_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    return n > 0; // a read error ends the file
}

bool InputFile::atEnd() {
    return next_ == buffer_.size() && !fill();
}

bool InputFile::readLine(std::string& line) {
    line.clear();
    if (atEnd()) return false;
    for (;;) {
        if (next_ == buffer_.size() && !fill()) return true;
        char c = buffer_[next_++];
        if (c == '\n') return true;
        if (c == '\r') {
            // A CR may be the last byte buffered, so another chunk is fetched before looking for
            // its LF. Otherwise a CR LF split between two reads would give an extra empty line.
            if ((next_ < buffer_.size() || fill()) && buffer_[next_] == '\n') ++next_;
            return true;
        }
        // Bytes beyond the limit are still consumed, so the next call starts at the next line.
        if (line.size() < kMaxLineBytes) line.push_back(c);
    }
}

// ---- Output

OutputFile::~OutputFile() {
    if (appending_)
        close();
    else
        abandon();
}

bool OutputFile::openReplacing(const std::string& path, WriteBytes writer) {
    abandon();
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = PathInFolder(folder, "." + name + ".XXXXXX");
    // mkostemp fills in the X characters in place, so temp holds the real name only after this
    // call.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    fd_ = fd;
    appending_ = false;
    failed_ = false;
    path_ = path;
    tempPath_ = temp;
    writer_ = std::move(writer);
    return true;
}

bool OutputFile::openAppending(const std::string& path, WriteBytes writer) {
    abandon();
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (!IsRegularFile(fd)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    appending_ = true;
    failed_ = false;
    path_ = path;
    tempPath_.clear();
    writer_ = std::move(writer);
    return true;
}

void OutputFile::print(std::string_view text) {
    if (fd_ < 0) return;
    buffer_.append(text);
    if (buffer_.size() >= kChunk) flush();
}

bool OutputFile::flush() {
    if (fd_ < 0) return false;
    if (!buffer_.empty() && !failed_) {
        bool written = writer_ ? writer_(fd_, buffer_) : WriteAllBytes(fd_, buffer_);
        // Once a write has failed, later text is dropped, so nothing is appended after a gap.
        if (!written) failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

bool OutputFile::close() {
    if (fd_ < 0) return false;
    bool ok = flush();
    // The data is synced before the rename, so the final name is not given to contents still
    // unwritten.
    if (!appending_ && ok) ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (!appending_) {
        if (ok) ok = ::rename(tempPath_.c_str(), path_.c_str()) == 0;
        if (!ok) ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    return ok;
}

void OutputFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        if (!appending_) ::unlink(tempPath_.c_str());
    }
    fd_ = -1;
    buffer_.clear();
    tempPath_.clear();
}
