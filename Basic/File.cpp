// File types and their detection, file specs in their environment's list, existence tests,
// whole-file reading, replacement by rename and unique new files. A listed file spec's
// index is its place in the list, so leaving the list is one move of the last entry.

#include "Basic/FreeNotices.h"
#include "Basic/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/FaceHooks.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"

namespace {

// ---- File types ----

const char* const FILETYPE_NAMES[NUM_FILETYPES] = {
    "UNKNOWN", "text", "CASE", "DNET", "XML Bayes Net", "Bayes Net Interchange Format",
    "HUGIN", "DXPress", "ERGO",
};

struct ExtensionType {
    const char* ext;
    int32_t type;
};

// Compared without regard to case. Ergo files have no extension of their own.
const ExtensionType EXTENSION_TYPES[] = {
    {"txt", TEXT_FILETYPE},  {"text", TEXT_FILETYPE},  {"cas", CASE_FILETYPE},
    {"case", CASE_FILETYPE}, {"cases", CASE_FILETYPE}, {"dne", DNET_FILETYPE},
    {"dnet", DNET_FILETYPE}, {"xml", XML_FILETYPE},    {"dsc", DSC_FILETYPE},
    {"net", HUGIN_FILETYPE}, {"dxp", DXP_FILETYPE},
};

constexpr int32_t CLASSIFY_LENGTH = 256;

int32_t typebyextension(const char* path) {
    const char* ext = extpart_ut(path);
    if (!ext) return UNKNOWN_FILETYPE;
    for (const ExtensionType& entry : EXTENSION_TYPES)
        if (streqli(ext, entry.ext)) return entry.type;
    return UNKNOWN_FILETYPE;
}

// A decimal integer of at least 1 with nothing after it; 0 for anything else.
int32_t parseversion(const char* text) {
    if (!*text) return 0;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (!cisdigit_ut(*p)) return 0;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(value);
}

// The marker "~->[TYPE-version]->~" a text net file or case file starts with. False when the
// text has no marker; a marker without '-' decides nothing.
bool classifybymarker(const char* text, int32_t* type, int32_t* version, const char* filename) {
    const char* open = std::strstr(text, "~->[");
    if (!open) return false;
    const char* inside = open + 4;
    const char* close = std::strstr(inside, "]->~");
    if (!close) return false;
    char marker[CLASSIFY_LENGTH + 1];
    size_t length = static_cast<size_t>(close - inside);
    if (length > CLASSIFY_LENGTH) length = CLASSIFY_LENGTH;
    std::memcpy(marker, inside, length);
    marker[length] = '\0';
    char* dash = std::strchr(marker, '-');
    if (!dash) return true;
    *dash = '\0';
    const char* typeword = marker;
    const char* versiontext = dash + 1;
    int32_t found = parseversion(versiontext);
    if (found >= 1)
        *version = found;
    else
        showerror_sy(ERROR_SY(basicreport::BadFileVersion), filename, versiontext);
    if (std::strcmp(typeword, "CASE") == 0)
        *type = CASE_FILETYPE;
    else if (std::strcmp(typeword, "DNET") == 0)
        *type = DNET_FILETYPE;
    else
        showerror_sy(ERROR_SY(basicreport::UnknownFileKind), filename, typeword);
    return true;
}

bool iswordchar(char c) {
    return cisalnum_ut(c) || c == '_';
}

bool holdsword(const char* text, const char* word) {
    size_t length = std::strlen(word);
    for (const char* at = std::strstr(text, word); at; at = std::strstr(at + 1, word)) {
        bool startsword = at == text || !iswordchar(at[-1]);
        if (startsword && !iswordchar(at[length])) return true;
    }
    return false;
}

const char* skipdigits(const char* p) {
    while (cisdigit_ut(*p)) ++p;
    return p;
}

// A count, exactly two line-end characters, another count, then a TAB.
bool hasergolayout(const char* text) {
    if (!cisdigit_ut(text[0])) return false;
    const char* p = skipdigits(text);
    for (int i = 0; i < 2; ++i, ++p)
        if (*p != '\r' && *p != '\n') return false;
    if (!cisdigit_ut(*p)) return false;
    p = skipdigits(p);
    return *p == '\t';
}

// Gives back the channel's stream, which the channel record no longer closes.
FILE* detachstream(inchanrec_sy* chan) {
    FILE* file = inchanstream_sy(chan);
    chan->file = nullptr;
    closeinchan_sy(&chan);
    return file;
}

// ---- File-spec list ----

void growfilespecs(environ_pz* env) {
    int32_t capacity = 2 * env->capfilespecs + 32;
    env->filespecs = static_cast<filespec**>(
        renewmem_ut(env->filespecs, static_cast<size_t>(capacity) * sizeof(filespec*)));
    env->capfilespecs = capacity;
}

void unlistfilespec(filespec* fs) {
    environ_pz* env = fs->env;
    int32_t index = fs->index;
    fs->index = -1;
    if (!env || index < 0 || index >= env->numfilespecs || env->filespecs[index] != fs) {
        ASSERT_SY(index < 0);
        return;
    }
    filespec* last = env->filespecs[--env->numfilespecs];
    env->filespecs[index] = last;
    last->index = index;
}

void freefilespecs(environ_pz* env) {
    // Each is unlisted first, so freeing it leaves the list alone.
    for (int32_t i = 0; i < env->numfilespecs; ++i) {
        env->filespecs[i]->index = -1;
        freefilespec_ut(env->filespecs[i]);
    }
    freemem_ut(env->filespecs);
    env->filespecs = nullptr;
    env->numfilespecs = 0;
    env->capfilespecs = 0;
}

// ---- Files ----

// Restores errno on every exit of the existence test.
class errnokeeper {
  public:
    errnokeeper() : saved_(errno) {}
    ~errnokeeper() { errno = saved_; }
    errnokeeper(const errnokeeper&) = delete;
    errnokeeper& operator=(const errnokeeper&) = delete;

  private:
    int saved_;
};

bool folderpartmissing(const char* path) {
    char* dir = dirpart_ut(path);
    struct stat info;
    bool missing = dir[0] && (stat(dir, &info) != 0 || !S_ISDIR(info.st_mode));
    freemem_ut(dir);
    return missing;
}

// Creates the file empty, failing rather than touching a name that exists by now (a
// file, or a link planted in its place). The mode is that of an ordinary new file.
int32_t createexclusively(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? FILE_READABLE : FILE_CREATE_FAILED;
    ::close(fd);
    return FILE_MISSING;
}

// Opened without blocking, so a FIFO or device never stalls the test.
int32_t openforreading(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return folder ? FILE_DENIED : FILE_READABLE;
}

}  // namespace

const char* filetypenames_ut[NUM_FILETYPES];
int32_t filevers_ut = 0;

// ---- Module ----

void initfiles_ut(bool start, environ_pz* env) {
    if (start) {
        for (int i = 0; i < NUM_FILETYPES; ++i) filetypenames_ut[i] = FILETYPE_NAMES[i];
        typenames_sy[FILESPEC_TYPE] = "filespec";
        typesizes_sy[FILESPEC_TYPE] = static_cast<int32_t>(sizeof(filespec));
    }
    // A start finds the list empty unless an earlier start was never closed.
    if (env) freefilespecs(env);
}

// ---- File types ----

int32_t filetype_ut(const char* path, int32_t* type, FILE** fileout) {
    if (fileout) *fileout = nullptr;
    ASSERT_OR_RETURN_SY(path && type, -1);
    inchanrec_sy* savedchan = inchan_sy;
    filevers_ut = 0;
    *type = typebyextension(path);
    if (*type != UNKNOWN_FILETYPE) filevers_ut = 1;
    if (*type != UNKNOWN_FILETYPE && !fileout) return 0;

    inchanrec_sy* chan = openinchan_sy(path, "rb", FROM_FILE);
    if (!chan) {
        inchan_sy = savedchan;
        return -1;
    }
    if (*type == UNKNOWN_FILETYPE) filetypebycontent_ut(type, &filevers_ut);
    FILE* file = detachstream(chan);
    inchan_sy = savedchan;
    if (fileout) {
        std::rewind(file);
        *fileout = file;
    } else {
        std::fclose(file);
    }
    return 0;
}

void filetypebycontent_ut(int32_t* type, int32_t* version) {
    ASSERT_OR_RETURN_SY(type && version);
    if (!inchanreadable_sy()) return;
    inposn_sy start = getinposn_sy(nullptr);
    char text[CLASSIFY_LENGTH + 1];
    readblock_sy(text, CLASSIFY_LENGTH);
    classifytext_ut(text, type, version, inchan_sy->name);
    setinposn_sy(&start);
}

void classifytext_ut(const char* text, int32_t* type, int32_t* version, const char* filename) {
    ASSERT_OR_RETURN_SY(text && type && version);
    if (!filename) filename = "";
    if (classifybymarker(text, type, version, filename)) return;
    if (std::strstr(text, "<?xml version")) {
        *type = XML_FILETYPE;
    } else if (holdsword(text, "network")) {
        *type = DSC_FILETYPE;
    } else if (hasergolayout(text)) {
        *type = ERGO_FILETYPE;
        notice_sy(NOTICE_SY(basicreport::ErgoGuess), filename);
    }
}

// ---- File specs ----

bool filespec::isopen() const {
    return filenum >= 0 || (chan && chan->file);
}

int filespec::close() {
    return closeinchan_sy(&chan);
}

filespec* newfilespec_ut(char* filename, environ_pz* env) {
    // An empty name comes from callers outside (a client's SaveAs(""), a call text): it is
    // bad input, reported as the programming interface reports a bad file name.
    if (filename && !filename[0]) {
        showerror_sy(ERROR_SY(basicreport::BadFileName), "is empty");
        freemem_ut(filename);
        return nullptr;
    }
    filespec* fs = static_cast<filespec*>(newmem_ut(sizeof(filespec)));
    fs->type = FILESPEC_TYPE;
    fs->name = filename ? filename : newstr_ut(currentfacehooks_sy().LastFolder_fc());
    fs->namepart = namepart_ut(fs->name);
    fs->filenum = -1;
    fs->chan = nullptr;
    fs->nextcaseposn = 0;
    fs->env = env;
    fs->index = -1;
    return fs;
}

void listfilespec_ut(filespec* fs) {
    if (ASSERT_GIVES_UP_SY(fs && fs->env && fs->index < 0)) return;
    if (!fs || !fs->env || fs->index >= 0) return;
    environ_pz* env = fs->env;
    if (env->numfilespecs >= env->capfilespecs) growfilespecs(env);
    fs->index = env->numfilespecs;
    env->filespecs[env->numfilespecs++] = fs;
}

void freefilespec_ut(filespec* fs) {
    if (!fs) return;
    // Whatever the answer, a record of another type is never freed as a file spec.
    if (TYPEOF (fs) != FILESPEC_TYPE) {
        ASSERT_SY(TYPEOF (fs) == FILESPEC_TYPE);
        return;
    }
    NoteRecordFreed_sy(fs);
    fs->close();
    freemem_ut(fs->name);
    unlistfilespec(fs);
    fs->type = DELETED_TYPE;
    freemem_ut(fs);
}

int32_t filespecexists_ut(const filespec* fs, bool trycreate) {
    ASSERT_OR_RETURN_SY(fs, FILE_OPEN_FAILED);
    if (fs->filenum >= 0 || fs->chan) return FILE_READABLE;
    if (!fs->name || !fs->name[0]) return FOLDER_MISSING;
    return fileexists_ut(fs->name, trycreate);
}

// ---- Files ----

int32_t fileexists_ut(const char* path, bool trycreate) {
    errnokeeper keeper;
    if (!path) return FILE_OPEN_FAILED;
    int32_t opened = openforreading(path);
    if (opened >= 0) return opened;
    switch (errno) {
        case ENOENT:
            if (folderpartmissing(path)) return FOLDER_MISSING;
            return trycreate ? createexclusively(path) : FILE_MISSING;
        case ENOTDIR:
            return FOLDER_MISSING;
        case EACCES:
            return FILE_DENIED;
        default:
            return FILE_OPEN_FAILED;
    }
}

int (*renamefile_ut)(const char* from, const char* to) = std::rename;

int32_t replacefile_ut(const char* newpath, const char* path) {
    ASSERT_OR_RETURN_SY(newpath && path, -1);
    // One rename replaces the old file or leaves it as it was; never is there no file.
    if (renamefile_ut(newpath, path) == 0) return 0;
    showerror_sy(ERROR_SY(basicreport::CantUpdateFile), path, newpath);
    return -1;
}

// Opened without blocking and checked to be a regular file before it is measured, so a
// FIFO or a device never stalls the caller and a directory is "not a file" (-1).
int64_t filelength_ut(const char* path) {
    if (!path) return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    int64_t length = lseek(fd, 0, SEEK_END);
    if (length < 0) {
        showerror_sy(ERROR_SY(basicreport::DiskErrorReadingFrom), path);
        length = -2;
    }
    if (close(fd) != 0 && length >= 0) showwarning_sy(WARNING_SY(basicreport::CantCloseRead), path);
    return length;
}

int64_t filesize_ut(FILE* file) {
    if (!file) return -1;
    off_t posn = ftello(file);
    if (posn < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    if (fseeko(file, posn, SEEK_SET) != 0) return -1;
    return size;
}

char* readfile_ut(const char* path, int64_t maxlen) {
    int64_t length = filelength_ut(path);
    if (length < 0) return nullptr;
    if (maxlen != 0 && length >= maxlen) return nullptr;
    char* text = static_cast<char*>(trynewmem_ut(static_cast<size_t>(length) + 1));
    if (!text) return nullptr;
    FILE* file = std::fopen(path, "rb");
    size_t got = file ? std::fread(text, 1, static_cast<size_t>(length), file) : 0;
    // A file that changed length since it was measured counts as a failed read.
    bool whole = file && got == static_cast<size_t>(length) && std::fgetc(file) == EOF &&
                 !std::ferror(file);
    if (file) std::fclose(file);
    if (!whole) {
        freemem_ut(text);
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

int32_t readfileinto_ut(const char* path, char* buf, int64_t numchars) {
    // A negative count is refused whatever the answer: going on would read without end.
    if (numchars < 0) {
        ASSERT_SY(numchars >= 0);
        return -1;
    }
    ASSERT_OR_RETURN_SY(path && buf, -1);
    buf[0] = '\0';
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        showerror_sy(ERROR_SY(basicreport::CantOpenFile), path);
        return -1;
    }
    size_t got = std::fread(buf, 1, static_cast<size_t>(numchars), file);
    bool failed = std::ferror(file) != 0;
    buf[failed ? 0 : got] = '\0';
    if (failed) showerror_sy(ERROR_SY(basicreport::DiskErrorReadingText), path);
    if (std::fclose(file) != 0) showwarning_sy(WARNING_SY(basicreport::CantCloseText), path);
    return failed ? -1 : 0;
}

int uniquefile_ut(const char* dir, const char* prefix, const char* ext, char** name) {
    constexpr int32_t MAX_TRIES = 20000;
    *name = nullptr;
    if (!dir) dir = "";
    if (!prefix) prefix = "";
    if (!ext) ext = "";
    size_t size = std::strlen(dir) + std::strlen(prefix) + std::strlen(ext) + 5;
    char* path = newarray_ut<char>(size);
    for (int32_t tries = 0; tries < MAX_TRIES; ++tries) {
        std::snprintf(path, size, "%s%s%.4d%s", dir, prefix, static_cast<int>(randint_ut(10000)),
                      ext);
        // Created exclusively: a file or link planted under the name is never opened.
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = path;
            return fd;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT || errno == ENOTDIR) showerror_sy(ERROR_SY(basicreport::NoSuchFolder), dir);
        break;
    }
    freemem_ut(path);
    return -1;
}

char* uniquefilename_ut(const char* dir, const char* prefix, const char* ext) {
    char* name = nullptr;
    int fd = uniquefile_ut(dir, prefix, ext, &name);
    if (fd >= 0) ::close(fd);
    return name;
}
