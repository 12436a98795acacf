// The member of `Streamer`: reading a net from the file the object names. The net read
// lives until it is deleted, its last window closes, the client lets go of every object
// that reaches it while it has no window, or the program ends; display 2 opens a window
// for each of its views.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Bn/io/NetFiles.h"
#include "ViewModel/NetFileCommands.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"

namespace pf = platform;
using pf::Method;
using pf::Object;
using pf::ObjectRef;
using pf::ResultCode;
namespace result = platform::result;

filespec* StreamerFileArg_fc(const pf::Value& arg, bool* gone) {
    *gone = false;
    auto* stream = ComObjectOf_fc<StreamerObj_fc>(arg, "Streamer");
    if (!stream) return nullptr;
    *gone = !ComFileSpecThere_fc(stream->filespec);
    return stream->filespec.get<filespec>();
}

namespace {

constexpr int32_t DISPLAY_IN_WINDOWS = 2;

bnet* readnet(const filespec* file, int32_t display) {
    bnet* net = ReadNetFileAt_vn(file->name, display == DISPLAY_IN_WINDOWS ? READ_FOR_WINDOWS : READ_WITH_VIEWS);
    NoteAutomationNet_fc(net);
    return net;
}

ResultCode readBNet(Object& self, ComArgs_fc& args, pf::Value& out) {
    auto& stream = static_cast<StreamerObj_fc&>(self);
    return RunComMember_fc("Streamer.ReadBNet", "Streamer", comids_fc::IID_IStreamer, [&] {
        ObjectRef made;
        auto* obj = NewComObject_fc<BNetObj_fc>(made);
        if (!ComFileSpecThere_fc(stream.filespec) || !stream.filespec.get<filespec>()) return result::Ok;
        obj->net = RecordHandle_fc::of(readnet(stream.filespec.get<filespec>(), args[0].integer));
        if (obj->net.held()) ComObjectResult_fc(made, out);
        return result::Ok;
    });
}

} // namespace

void AddStreamerMembers_fc(pf::DispatchTable& table) { table.on("ReadBNet", Method, readBNet); }
