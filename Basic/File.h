// Files: the file types the program opens and their detection (by extension, else by the
// first 256 characters), the file spec handed out by the programming interface, existence
// tests, whole-file reading, replacement by rename and unique new files. A listed file spec
// sits at `filespecs[index]` of its environment; an unlisted one has index -1.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Basic/FilePath.h"

struct environ_pz;
struct inchanrec_sy;

// ---- File types ----

enum FileType_ut : int32_t {
    UNKNOWN_FILETYPE = 0,
    TEXT_FILETYPE = 1,
    CASE_FILETYPE = 2,
    DNET_FILETYPE = 3,
    XML_FILETYPE = 4,
    DSC_FILETYPE = 5,
    HUGIN_FILETYPE = 6,
    DXP_FILETYPE = 7,
    ERGO_FILETYPE = 8,
};
constexpr int NUM_FILETYPES = 9;

// Names of the types by code; filled when the module starts.
extern const char* filetypenames_ut[NUM_FILETYPES];
// Format version found by the last detection; 0 for none.
extern int32_t filevers_ut;

// Sets *type (and filevers_ut) for the file at path: by its extension without opening it
// (version 1), else by its contents. With fileout the caller gets the stream, open "rb"
// at offset 0, to close. Returns 0, or -1 when the file couldn't be opened (shown).
int32_t filetype_ut(const char* path, int32_t* type, FILE** fileout);
// Classifies the next 256 characters of the current channel and puts its position back.
void filetypebycontent_ut(int32_t* type, int32_t* version);
// Classifies the start of a file's text; type and version are left alone where nothing is
// decided. filename names the file in messages.
void classifytext_ut(const char* text, int32_t* type, int32_t* version, const char* filename);

// ---- File specs ----

struct filespec {
    uint16_t type;             // FILESPEC_TYPE
    char* name;                // owned full path; "" when made without a name
    const char* namepart;      // into name: the part after the last separator
    int32_t filenum;           // an open descriptor handed in by a caller, -1 for none
    inchanrec_sy* chan;        // owned; the channel while the file is being read
    int64_t nextcaseposn;      // where the case-file reader continues
    environ_pz* env;           // the owning environment
    int32_t index;             // place in env->filespecs, -1 when not listed

    // True when it has a file number or a channel with an open stream.
    bool isopen() const;
    // Closes and forgets the channel; the close's result, 0 when there was none.
    int close();
};

// Start: enters the type names, the file spec's type, and an empty file-spec list of env.
// End: frees every file spec listed in env and the list.
void initfiles_ut(bool start, environ_pz* env);

// A new unlisted file spec that takes over `name`; NULL stands for a copy of the folder
// last chosen in a file question.
filespec* newfilespec_ut(char* name, environ_pz* env);
// Appends an unlisted file spec to its environment's list.
void listfilespec_ut(filespec* fs);
// Closes the channel, leaves the list (the last entry moves into its place) and frees the
// record. NULL is ignored.
void freefilespec_ut(filespec* fs);
// 3 when the file spec has a file number or a channel, 1 when it has no name, else
// fileexists_ut on its name.
int32_t filespecexists_ut(const filespec* fs, bool trycreate);

// ---- Files ----

// Codes of fileexists_ut.
enum FileExists_ut : int32_t {
    FILE_MISSING = 0,      // (with trycreate: now created, empty)
    FOLDER_MISSING = 1,    // the folder part is missing or not a folder
    FILE_DENIED = 2,       // access denied, or a folder
    FILE_READABLE = 3,
    FILE_OPEN_FAILED = 4,
    FILE_CREATE_FAILED = 5,
};

// Tests whether path names a readable file. With trycreate a missing file is created
// exclusively (never truncating one that appears meanwhile, which then counts as existing).
// errno is left as it was.
int32_t fileexists_ut(const char* path, bool trycreate);
// Renames newpath over path in one step. Returns 0, or -1 after showing -2018 (path is
// then untouched).
int32_t replacefile_ut(const char* newpath, const char* path);
// The rename replacefile_ut makes (std::rename); a test may put a failing one in its place.
extern int (*renamefile_ut)(const char* from, const char* to);
// Size in bytes of the stream, which keeps its position; -1 when it can't be told.
int64_t filesize_ut(FILE* file);
// Length in bytes of the file at `path`; -1 when it can't be opened (or is not a regular
// file), -2 on a read error.
int64_t filelength_ut(const char* path);
// A new NUL-terminated block (free with freemem_ut) with the whole file; NULL when its
// length can't be had, when maxlen is not 0 and the length is maxlen or more, when memory
// is short, or when reading fails.
char* readfile_ut(const char* path, int64_t maxlen);
// Reads up to n bytes into buf (room for n + 1) and ends them with a NUL. Returns 0, or -1
// after showing why (buf is then empty); a negative n is refused with -1.
int32_t readfileinto_ut(const char* path, char* buf, int64_t n);
// A new string dir + prefix + four digits + ext naming a file that has just been created,
// empty and exclusively; NULL on failure.
char* uniquefilename_ut(const char* dir, const char* prefix, const char* ext);
// The same file left open for writing: its descriptor (the caller closes it), with the new
// name in *name (the caller frees it); -1 and no name on failure. A missing folder is
// shown as -2187; other failures are left to the caller to report.
int uniquefile_ut(const char* dir, const char* prefix, const char* ext, char** name);
