// The face's start gives the foundation the face's services and enters the names (and the
// sizes of the records that exist) of its own types and of the program's types in the type
// registry, and its second part starts the colours and fonts; its stop ends the waits
// still running, the message log and the graphics. Without windows there is nothing else
// to start or stop, and the system is always sufficient.

#include "Face/FaceStart.h"

#include <iterator>

#include "Basic/EnvironRecord.h"
#include "Basic/FaceHooks.h"
#include "Basic/ServiceTables.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Face/Events.h"
#include "Face/Files.h"
#include "Face/Fonts.h"
#include "Face/MessageLog.h"
#include "Face/Messages.h"
#include "Face/Sound.h"
#include "Face/Waits.h"

namespace {
struct TypeEntry {
    TypeCode code;
    const char* name;
};

// The face's own types, entered by its first part.
const TypeEntry FACE_TYPES[] = {
    {FILESPEC_TYPE, "filespec"}, {WINDOW_TYPE, "window"}, {DIALOG_TYPE, "dialog"},
    {BRUSH_TYPE, "brush"},       {PEN_TYPE, "pen"},       {FONT_TYPE, "font"},
};

// The program's types of codes 27..48.
const TypeEntry PROGRAM_TYPES[] = {
    {ENVIRON_TYPE, "environ"},   {GRAPH2D_TYPE, "graph2d"},   {GRAPHPOINTS_TYPE, "graphpoints"},
    {VNET_TYPE, "vnet"},         {VNODE_TYPE, "vnode"},       {VNPART_TYPE, "vnpart"},
    {PROBTYPE_TYPE, "probtype"}, {INTSTATE_TYPE, "intstate"}, {BNET_TYPE, "bnet"},
    {BNODE_TYPE, "bnode"},       {STUB_TYPE, "stub"},         {BNDLIST_TYPE, "bndlist"},
    {BNDDIALOG_TYPE, "bnddialog"}, {ICASE3_TYPE, "icase3"},   {SENSV_TYPE, "sensv"},
    {NETTEST_TYPE, "nettest"},
};

struct TypeSize {
    TypeCode code;
    int32_t size;
};

// Record sizes of the program's types; each record's size is entered here once it exists.
const TypeSize PROGRAM_TYPE_SIZES[] = {
    {ENVIRON_TYPE, static_cast<int32_t>(sizeof(environ_pz))},
};

void FreeProcessNames_fc() {
    freemem_ut(MessageLogName_fc);
    MessageLogName_fc = nullptr;
}

const facehooks_sy FACE_HOOKS = {
    FILLED_BY_NAME(ConsoleWriteV_fc),
    FILLED_BY_NAME(ReportMessageV_fc),
    FILLED_BY_NAME(InternalErrorDialog_fc),
    FILLED_BY_NAME(Beep_fc),
    FILLED_BY_NAME(TickCount_fc),
    FILLED_BY_NAME(LastFolder_fc),
    FILLED_BY_NAME(FreeProcessNames_fc),
};

void entertypes(const TypeEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) typenames_sy[entries[i].code] = entries[i].name;
}
}  // namespace

void ConnectFaceHooks_fc() { setfacehooks_sy(&FACE_HOOKS); }

void InitGraphics_fc(bool start) {
    if (start) {
        typesizes_sy[BRUSH_TYPE] = static_cast<int32_t>(sizeof(brush));
        typesizes_sy[FONT_TYPE] = static_cast<int32_t>(sizeof(font));
        InitColors_fc(true);
        InitFonts_fc(true);
        CurrentDisplay_fc().Graphics(true);
        return;
    }
    CurrentDisplay_fc().Graphics(false);
    InitFonts_fc(false);
    InitColors_fc(false);
}

int32_t InitFace_fc(bool start, int32_t part, environ_pz*, char*) {
    if (start && part == 1) {
        ConnectFaceHooks_fc();
        entertypes(FACE_TYPES, std::size(FACE_TYPES));
        typesizes_sy[FILESPEC_TYPE] = static_cast<int32_t>(sizeof(filespec));
    }
    if (start && part == 2) InitGraphics_fc(true);
    if (!start && part == 2) {
        FreeAllWaits_fc();
        CloseLogFile_fc(false);
        InitGraphics_fc(false);
    }
    CurrentDisplay_fc().FaceStarts(start, part);
    return 0;
}

void InitTypeNames_fc() { entertypes(PROGRAM_TYPES, std::size(PROGRAM_TYPES)); }

void InitTypeSizes_fc() {
    for (const TypeSize& entry : PROGRAM_TYPE_SIZES) typesizes_sy[entry.code] = entry.size;
}

int32_t CheckWindowsVersion_fc(char* buffer) {
    if (buffer) buffer[0] = '\0';
    return 0;
}
