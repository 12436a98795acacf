// Saving and reading whole nets. A save never truncates or deletes the file it replaces:
// the net goes into a new "Err####.dne" created exclusively in the target's folder (with
// the old file's permission bits), is synced, and is renamed over the target in one step,
// after which the folder is synced; any error raised while writing, reported or past the
// report caps, discards the new file, and so does any error of reading the new file back
// or of the rename: a failed save leaves the old file and its report, nothing else. The
// new file is made only once every question of the save is answered, and only regular
// files are replaced (a symbolic link is followed to the file it names).
// A net that fails its check is never written over its own file, however that file is named.

#include "Bn/io/NetFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/Strings.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/NetWrite.h"
#include "Bn/io/ReportedPaths.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "Face/FileQuestions.h"
#include "Face/Files.h"
#include "Face/Messages.h"
#include "Face/Waits.h"

namespace {

const char* const CORRUPT_NET_TEXT =
    "This belief net may be corrupted, so it must be saved under a different file name (e.g. "
    "using 'Save As'), so it doesn't overwrite the previous version";

// ---- Reading ----

// The input of a read: a channel over the open file, the file's text in memory, or the
// file itself; closed and freed however the read ends.
class netinput {
  public:
    explicit netinput(const filespec* file) {
        if (file->filenum >= 0) {
            chan_ = reopeninchan_sy(file->filenum, file->name, "rb");
            return;
        }
        const int64_t length = FileLength_fc(file->name);
        if (length >= 0 && length < NET_MEMORY_READ_LIMIT_bn) text_ = readfile_ut(file->name, NET_MEMORY_READ_LIMIT_bn);
        // A text in memory ends at its first NUL byte, the file does not: a file holding one
        // is read from the file itself, so that it reads the same whatever its size.
        if (text_ && static_cast<int64_t>(std::strlen(text_)) != length) {
            freemem_ut(text_);
            text_ = nullptr;
        }
        chan_ = text_ ? openinchan_sy(text_, nullptr, FROM_STRING) : openinchan_sy(file->name, "rb", FROM_FILE);
    }
    ~netinput() {
        closeinchan_sy(&chan_);
        freemem_ut(text_);
    }
    netinput(const netinput&) = delete;
    netinput& operator=(const netinput&) = delete;

    inchanrec_sy* channel() const { return chan_; }

  private:
    char* text_ = nullptr;
    inchanrec_sy* chan_ = nullptr;
};

// The reader's `SkipVisual` for one read.
class skipvisualscope {
  public:
    explicit skipvisualscope(bool skip) : saved_(Parse_bn->SkipVisual) { Parse_bn->SkipVisual = skip; }
    ~skipvisualscope() { Parse_bn->SkipVisual = saved_; }
    skipvisualscope(const skipvisualscope&) = delete;
    skipvisualscope& operator=(const skipvisualscope&) = delete;

  private:
    bool saved_;
};

void marksaved(bnet* net) {
    net->savedstamp = net->curstamp;
    ViewServices_bn().MarkViewsSaved_vn(net, false);
}

// The net as read becomes ready for use. The equations and time links were prepared by
// the reader. What the check repairs belongs to the read, so the stamps are taken last.
void preparenet(bnet* net, const filespec* file, int32_t mode, bool check, bool repair) {
    freemem_ut(net->filename);
    net->filename = newstr_ut(file->name);
    if (mode != READ_MODEL_ONLY) ViewServices_bn().MarkViewsSaved_vn(net, true);
    if (mode == READ_FOR_WINDOWS && (!net->visnet || net->visnet->count == 0))
        ViewServices_bn().NewDefaultView_vn(net);
    if (check) CheckNetRecord_bn(net, true, repair, true, true, true, true);
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
    marksaved(net);
}

// ---- Saving ----

std::string folderof(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// As many links as the system follows in one path before it calls them a loop.
constexpr int MAX_LINKS_FOLLOWED = 40;

// The file a path names: symbolic links are followed to the path the last one holds, and
// a save writes there, so a save through a dangling link creates its target. A path that
// is no link stands as it is. Links that go round in a loop are refused.
std::string resolvedtarget(const char* path) {
    std::string target = path;
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0) {
            if (errno == ELOOP) break;
            return target;
        }
        if (!S_ISLNK(info.st_mode)) return target;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return target;
        const std::string named(link.data(), static_cast<size_t>(length));
        target = named[0] == '/' ? named : folderof(target) + named;
    }
    throwrept_sy(showerror_sy(ERROR_SY(netfilereport::LinkLoop), ReportedPath_bn(path).c_str()));
}

bool samefile(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the save would replace the net's own file, by its name or by another path to it.
bool overwritesownfile(const bnet* net, const filespec* file) {
    if (file->filenum >= 0 || !net->filename) return false;
    return std::strcmp(file->name, net->filename) == 0 || samefile(file->name, net->filename);
}

void syncfolder(const std::string& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

[[noreturn]] void throwdiskerror(const char* path) {
    throwrept_sy(showerror_sy(ERROR_SY(netfilereport::DiskWriteError), ReportedPath_bn(path).c_str()));
}

// The new file of a safe save: open for writing until closed, and removed unless kept.
// `target` is the file the user saves to, which the reports name.
class newfile {
  public:
    newfile(const std::string& folder, const char* target) : target_(target) {
        fd_ = uniquefile_ut(folder.c_str(), "Err", ".dne", &name_);
        if (fd_ < 0) {
            const int why = errno; // before the path's shortening can change it
            throwrept_sy(showerror_sy(ERROR_SY(netfilereport::CantCreateFile),
                                      ReportedPath_bn(target).c_str(), std::strerror(why)));
        }
    }
    ~newfile() {
        if (fd_ >= 0) close(fd_);
        if (!kept_) unlink(name_);
        freemem_ut(name_);
    }
    newfile(const newfile&) = delete;
    newfile& operator=(const newfile&) = delete;

    int fd() const { return fd_; }
    const char* name() const { return name_; }
    const char* target() const { return target_; }
    // Synced and closed; false when either failed.
    bool Finish() {
        const bool synced = fsync(fd_) == 0;
        const bool closed = close(fd_) == 0;
        fd_ = -1;
        return synced && closed;
    }
    void Keep() { kept_ = true; }

  private:
    const char* target_;
    int fd_ = -1;
    char* name_ = nullptr;
    bool kept_ = false;
};

// Writes the net into the new file; throws when writing raised an error of any kind. The
// writer's reports name the user's file: the new one is only the means of the save.
void writenewfile(bnet* net, newfile& file) {
    const int64_t errorsbefore = errorsraised_sy();
    filespec* spec = newfilespec_ut(newstr_ut(file.target()), env_sy);
    spec->filenum = file.fd();
    rept* report = WriteNetText_bn(net, spec);
    spec->filenum = -1;
    freefilespec_ut(spec);
    if (report && report->severity >= ERROR_SEV) throwrept_sy(report);
    if (errorsraised_sy() != errorsbefore) throwrept_sy(lasterror_sy(env_sy));
    if (!file.Finish()) throwdiskerror(file.target());
}

// The user is asked nothing and shown nothing for its lifetime.
class quietscope {
  public:
    quietscope() : saved_(env_sy->HasUserInteraction) { env_sy->HasUserInteraction = 0; }
    ~quietscope() { env_sy->HasUserInteraction = saved_; }
    quietscope(const quietscope&) = delete;
    quietscope& operator=(const quietscope&) = delete;

  private:
    int32_t saved_;
};

// Reads the new file back as a user's read would, with its views, checks and repairs,
// quietly: the text of the first error that read raised ("" when it raised none). A file
// the program cannot read must never replace one it can.
std::string readbackerror(const char* path) {
    quietscope quiet;
    privategroup_sy group;
    const int64_t errorsbefore = errorsraised_sy();
    filespec* spec = newfilespec_ut(newstr_ut(path), env_sy);
    bnet* copy = spec ? ReadNetFromFile_bn(spec, READ_WITH_VIEWS, true, true) : nullptr;
    freefilespec_ut(spec);
    if (copy) FreeNetWithViews_bn(copy);
    if (const rept* error = group.First(ERROR_SEV); error && error->text) return error->text;
    return copy && errorsraised_sy() == errorsbefore ? std::string() : std::string("no net read");
}

const char* kindoffile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// A FIFO, a device, a socket or a folder is never replaced by a net file.
void refuseunlessregular(const char* path) {
    struct stat info;
    if (stat(resolvedtarget(path).c_str(), &info) != 0 || S_ISREG(info.st_mode)) return;
    throwrept_sy(showerror_sy(ERROR_SY(netfilereport::NotRegularFile), ReportedPath_bn(path).c_str(),
                              kindoffile(info.st_mode)));
}

void safesave(bnet* net, const char* path) {
    const std::string target = resolvedtarget(path);
    const std::string folder = folderof(target);
    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0;
    newfile file(folder, path);
    if (replacing) fchmod(file.fd(), old.st_mode & 07777);
    writenewfile(net, file);
    const std::string unreadable = readbackerror(file.name());
    if (!unreadable.empty())
        throwrept_sy(showerror_sy(ERROR_SY(netfilereport::WouldNotReadBack), net->name ? net->name : "",
                                  ReportedPath_bn(path).c_str(), unreadable.c_str()));
    // The new file is removed with `file`: the old one stands, the report says why.
    if (renamefile_ut(file.name(), target.c_str()) != 0) {
        const int why = errno;
        throwrept_sy(showerror_sy(ERROR_SY(netfilereport::CantReplaceFile), ReportedPath_bn(path).c_str(),
                                  std::strerror(why)));
    }
    file.Keep();
    syncfolder(folder);
}

// A file the caller opened is written where it stands.
void directsave(bnet* net, filespec* file) {
    const int64_t errorsbefore = errorsraised_sy();
    rept* report = WriteNetText_bn(net, file);
    if (report && report->severity >= ERROR_SEV) throwrept_sy(report);
    if (errorsraised_sy() != errorsbefore) throwrept_sy(lasterror_sy(env_sy));
}

void tidynet(bnet* net) {
    PurgeUnmarkedNodes_bn(net);
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        auto& rel = net->nodes.items[i]->rel;
        if (!rel.probscurrent && rel.probs.IsAllocated()) rel.MakeProbsCurrent();
    }
}

// The views are told first, so that what their open editors hold (the description) is in
// the net; they refresh their windows' frames as their blocks are written.
void savenet(bnet* net, filespec* file, SaveQuestions_bn questions) {
    ViewServices_bn().NetAboutToBeWritten_vn(net);
    tidynet(net);
    const bool overwriting = overwritesownfile(net, file);
    const bool passed = CheckNetRecord_bn(net, true, true, true, true, true, true);
    if (!passed && overwriting)
        throwrept_sy(message_sy(false, DIALOG_BOX, WARNING_SEV, env_sy, 0, "%s", CORRUPT_NET_TEXT));
    if (file->filenum < 0) refuseunlessregular(file->name);
    if (questions) questions(net);
    if (file->filenum >= 0)
        directsave(net, file);
    else
        safesave(net, file->name);
    freemem_ut(net->filename);
    net->filename = newstr_ut(file->name);
    net->filenameunconfirmed = false;
    marksaved(net);
}

// The name to save under when none is given: the net's name in the folder last used.
std::string defaultpath(const bnet* net) {
    std::string folder = LastFolder_fc();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + (net->name ? net->name : "Untitled") + ".dne";
}

bool fileexists(const char* path) {
    const int32_t exists = fileexists_ut(path, false);
    return exists == FILE_READABLE || exists == FILE_DENIED;
}

// A net read from another kind of file (asia.net) is named after a file it was never saved
// to (asia.dne): its first save shows the person where it goes, in the save question, so
// that nobody takes the other file for saved. Without anyone to ask it is saved there,
// unless that would replace a file.
bool asksforfile(const bnet* net, const filespec* file, bool saveas) {
    if (saveas || std::strncmp(file->namepart, "Untitled", 8) == 0) return true;
    return net->filenameunconfirmed && (QuestionsAsked_fc() || fileexists(file->name));
}

// The net is named after the file chosen: its name part without extension, made legal.
void namefromfile(bnet* net, const filespec* file) {
    char* name = newstr_ut(file->namepart);
    *extwithdot_ut(name) = '\0';
    legalname_sy(name);
    if (NameNetAfterFile_bn(net, name) < 0) freemem_ut(name);
}

}  // namespace

// ---- Saving ----

void SaveNetFile_bn(bnet* net, std::string* filename, bool saveas, SaveQuestions_bn questions) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    // Held through the file question and the caller's questions.
    Hold_bn hold(net, Holder_bn::Question);
    abortstate_ut = 0;
    const std::string target = filename && !filename->empty() ? *filename
                               : net->filename && net->filename[0] ? std::string(net->filename)
                                                                    : defaultpath(net);
    filespec* file = newfilespec_ut(newstr_ut(target.c_str()), env_sy);
    if (!file) return;
    if (asksforfile(net, file, saveas)) {
        // Without user interaction nobody answers: the question counts as cancelled.
        file = QuestionsAsked_fc() ? AskSaveFile_fc(file, "DNETALLL", ".dne", ".dnet", true, "Save BN as:")
                                   : (freefilespec_ut(file), nullptr);
        if (!file) {
            abortstate_ut = USER_ABORT;
            return;
        }
        if (abortstate_ut < 0) {
            freefilespec_ut(file);
            return;
        }
        namefromfile(net, file);
    }
    WriteNetFile_bn(net, file, questions);
    if (filename) *filename = file->name;
    freefilespec_ut(file);
}

void WriteNetFile_bn(bnet* net, filespec* file, SaveQuestions_bn questions) {
    if (ASSERT_GIVES_UP_SY(net && file)) return;
    try {
        savenet(net, file, questions);
    } catch (rept*) {
        // Shown where it arose; the net keeps its file name and stays modified.
    }
}

// ---- Reading ----

bnet* ReadNetFromFile_bn(filespec* file, int32_t mode, bool check, bool repair) {
    if (ASSERT_GIVES_UP_SY(file)) return nullptr;
    wait_fc wait;
    StartWait_fc(&wait, 0, "Reading file");
    netinput input(file);
    if (!input.channel()) return nullptr;
    skipvisualscope skip(mode == READ_MODEL_ONLY);
    bnet* net = nullptr;
    try {
        net = ReadNetText_bn(input.channel(), file->namepart);
        if (net) preparenet(net, file, mode, check, repair);
    } catch (rept*) {
        // Shown where it arose: the net keeps what was read and prepared.
    }
    return net;
}

bnet* ReadNetFile_bn(filespec* file, int32_t mode) { return ReadNetFromFile_bn(file, mode, true, true); }

bnet* ReadNetFileAt_bn(const char* path, int32_t mode) {
    filespec* file = newfilespec_ut(newstr_ut(path ? path : ""), env_sy);
    if (!file) return nullptr;
    bnet* net = ReadNetFile_bn(file, mode);
    freefilespec_ut(file);
    return net;
}
