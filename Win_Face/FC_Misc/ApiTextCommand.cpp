// The call texts a link environment sends: "Function (NodeNamed_bn (\"node\", NetNamed_bn
// (\"net\")), 2);". Only the leading function name, the quoted texts and what follows the
// commas are read; everything else is skipped. Quoted texts are read with the escapes the
// call-text writer uses, into bounded buffers: a name too long for the net model names
// nothing, and no text can end a string early or carry a second call.
#include "Win_Face/FC_Misc/ApiTextCommand.h"

#include "Basic/Error.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Messages.h"
#include "ViewModel/CompileView.h"
#include "Win_Face/FC_Misc/FCMiscReports.h"
#include "Win_Face/FC_Misc/OpenNets.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Room of the quoted texts, their NUL included: names have at most 30 characters.
constexpr size_t NAME_ROOM = 32;
constexpr size_t FILENAME_ROOM = 260;

enum class Command {
    EnterFinding, RetractNodeFindings, RetractAllFindings, CompileNet, FreeNet, ReadNet, SetNetAutoUpdate,
    GetNodeFinding, GetNodeValueEntered, GetNodeValue, GetNodeBeliefs
};

// Whether a call leaves the net it names as it is; one that does not say so changes it, and
// is refused while the net is held by what waits on the person. Beliefs are computed on the
// net's junction tree, which changes it.
enum class Use { Changes, Leaves };

struct CommandName {
    const char* name;
    Command command;
    Use use = Use::Changes;
};

// In the order they are tried: no name here begins another that comes before it.
const CommandName COMMANDS[] = {
    {"EnterFinding_bn", Command::EnterFinding},
    {"RetractNodeFindings_bn", Command::RetractNodeFindings},
    {"RetractAllFindings_bn", Command::RetractAllFindings},
    {"CompileNet_bn", Command::CompileNet},
    {"FreeNet_bn", Command::FreeNet},
    {"ReadNet_bn", Command::ReadNet, Use::Leaves},
    {"SetNetAutoUpdate_bn", Command::SetNetAutoUpdate},
    {"GetNodeFinding_bn", Command::GetNodeFinding, Use::Leaves},
    {"GetNodeValueEntered_bn", Command::GetNodeValueEntered, Use::Leaves},
    {"GetNodeValue_bn", Command::GetNodeValue, Use::Leaves},
    {"GetNodeBeliefs_bn", Command::GetNodeBeliefs},
};

// The argument readers over one text; each answers false after its report.
class CallReader {
  public:
    explicit CallReader(const char* text) : text_(text), cursor_(text) {}

    // The next quoted text into `out`; `fits` tells whether it fitted in `room` bytes.
    bool Quoted(std::string& out, size_t room, bool& fits) {
        const char* open = std::strchr(cursor_, '"');
        if (!open) return unbalanced();
        out.clear();
        fits = true;
        const char* p = open + 1;
        for (;;) {
            int c = static_cast<unsigned char>(*p);
            if (c == 0) return unbalanced();
            ++p;
            if (c == '"') break;
            if (c == '\\') {
                c = unescape(p);
                if (c < 0) return unbalanced();
                if (c == 0x100) continue; // a joiner or a continuation: nothing of its own
            }
            if (out.size() + 1 < room) out.push_back(static_cast<char>(c));
            else fits = false;
        }
        cursor_ = p;
        return true;
    }

    bool Comma() {
        const char* comma = std::strchr(cursor_, ',');
        if (!comma) {
            showerror_sy(ERROR_SY(fcmiscreport::MissingComma), cursor_);
            return false;
        }
        cursor_ = comma + 1;
        return true;
    }

    // Text that is no number is refused rather than read as 0: both integers a call carries
    // (a state to enter, the automatic-updating switch) would otherwise change the net in a
    // way the caller never asked for.
    bool Integer(int32_t& value) {
        if (!Comma()) return false;
        skipspace();
        char* end = nullptr;
        errno = 0;
        long read = std::strtol(cursor_, &end, 10);
        bool digits = end != cursor_ && std::isdigit(static_cast<unsigned char>(end[-1]));
        if (!digits || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
            showerror_sy(ERROR_SY(fcmiscreport::MalformedInteger), cursor_);
            return false;
        }
        value = static_cast<int32_t>(read);
        cursor_ = end;
        return true;
    }

    bool Boolean(bool& value) {
        if (!Comma()) return false;
        skipspace();
        for (auto [word, meaning] : {std::pair{"true", true}, std::pair{"false", false}}) {
            if (std::strncmp(cursor_, word, std::strlen(word)) != 0) continue;
            value = meaning;
            cursor_ += std::strlen(word);
            return true;
        }
        showerror_sy(ERROR_SY(fcmiscreport::MalformedBoolean), cursor_);
        return false;
    }

    // With `surely`, a name two open nets share names neither: what the call does to the
    // net (freeing it) must not fall on a net the caller may not have meant.
    bool Net(bnet*& net, bool surely = false) {
        std::string name;
        bool fits = false;
        if (!Quoted(name, NAME_ROOM, fits)) return false;
        if (fits && surely && NetNameAmbiguous_fc(name.c_str(), name.c_str())) {
            showerror_sy(ERROR_SY(fcmiscreport::NetNameNotSure), name.c_str());
            return false;
        }
        net = fits ? FindNetByName_fc(name.c_str(), name.c_str(), true) : nullptr;
        if (!net) showerror_sy(ERROR_SY(fcmiscreport::NoNetNamed), name.c_str());
        return net != nullptr;
    }

    bool Node(bnode*& node) {
        std::string nodename, netname;
        bool nodefits = false, netfits = false;
        if (!Quoted(nodename, NAME_ROOM, nodefits) || !Quoted(netname, NAME_ROOM, netfits)) return false;
        bnet* net = netfits ? FindNetByName_fc(netname.c_str(), netname.c_str(), true) : nullptr;
        if (!net) {
            showerror_sy(ERROR_SY(fcmiscreport::NoNetOfNodeNamed), netname.c_str());
            return false;
        }
        node = nodefits ? FindNodeNamed_bn(nodename.c_str(), net) : nullptr;
        if (node && (node->IsStub() || node->innet != net)) node = nullptr;
        if (!node)
            showerror_sy(ERROR_SY(fcmiscreport::NoNodeNamed), nodename.c_str(), netname.c_str());
        return node != nullptr;
    }

  private:
    void skipspace() {
        while (*cursor_ && std::isspace(static_cast<unsigned char>(*cursor_))) ++cursor_;
    }

    // What follows a backslash, as the quoted-string writer escapes it: a control letter,
    // two hexadecimal digits, or the character itself; 0x100 for a joiner or a line
    // continuation, -1 at the end of the text.
    static int unescape(const char*& p) {
        int c = static_cast<unsigned char>(*p);
        if (c == 0) return -1;
        ++p;
        if (c == '|') return 0x100;
        if (std::isspace(c)) {
            while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
            return 0x100;
        }
        if ((std::isdigit(c) || (c >= 'A' && c <= 'F')) && std::isxdigit(static_cast<unsigned char>(*p))) {
            int value = std::stoi(std::string{static_cast<char>(c), *p}, nullptr, 16);
            ++p;
            return value;
        }
        return unescapes_sy[c] ? unescapes_sy[c] : c;
    }

    bool unbalanced() {
        showerror_sy(ERROR_SY(fcmiscreport::UnclosedQuote), text_);
        return false;
    }

    const char* text_;
    const char* cursor_;
};

const CommandName* commandOf(const char* text) {
    for (const CommandName& c : COMMANDS)
        if (std::strncmp(text, c.name, std::strlen(c.name)) == 0) return &c;
    return nullptr;
}

char* printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return newstr_ut(buffer);
}

// Zeros stand in for beliefs that could not be had (a node of another kind, a net that
// will not update), after their report: such a call answers nothing, so that its caller
// tells the failure from beliefs.
char* beliefsText(bnode* node) {
    const float* beliefs = ComputeNodeBeliefs_bn(node);
    if (!beliefs || node->kind != NATURE_NODE || !node->beliefvalid) return nullptr;
    std::string text;
    for (int32_t i = 0; i < node->var.numstates; ++i) {
        char one[32];
        std::snprintf(one, sizeof one, "%.8g", static_cast<double>(beliefs[i]));
        if (i > 0) text += ", ";
        text += one;
    }
    return newstr_ut(text.c_str());
}

char* readNet(CallReader& args) {
    std::string path;
    bool fits = false, windows = false;
    if (!args.Quoted(path, FILENAME_ROOM, fits) || !args.Comma() || !args.Boolean(windows)) return nullptr;
    if (!fits) {
        showerror_sy(ERROR_SY(fcmiscreport::FileNameTooLong), static_cast<int>(FILENAME_ROOM - 1),
                     path.c_str());
        return nullptr;
    }
    ReadOpenNet_fc(path.c_str(), windows);
    return nullptr;
}

// A net shown in a view compiles as its first view's Compile command compiles it, without
// the optimizing run's progress text.
void compile(bnet* net) {
    if (net->visnet && net->visnet->count > 0) CompileNetView_vn(net->visnet->items[0], false);
    else CompileNetAndUpdate_bn(net);
}

// True, after the busy report, when the call would change a held net.
bool refused(const CommandName& call, const bnet* net) {
    return call.use == Use::Changes && RefuseChangingHeldNet_bn(net);
}

// Performs a node command; its answer or NULL.
char* onNode(const CommandName& call, CallReader& args) {
    const Command command = call.command;
    bnode* node = nullptr;
    int32_t state = 0;
    if (!args.Node(node) || (command == Command::EnterFinding && !args.Integer(state))) return nullptr;
    if (refused(call, node->innet)) return nullptr;
    switch (command) {
    case Command::EnterFinding: EnterStateFinding_bn(node, state, true); return nullptr;
    case Command::RetractNodeFindings: ClearNodeFindings_bn(node); return nullptr;
    case Command::GetNodeFinding: return printed("%.0f", FindingCode_bn(node));
    case Command::GetNodeValueEntered:
    case Command::GetNodeValue: return printed("%.20g", node->finding.value);
    case Command::GetNodeBeliefs: return beliefsText(node);
    default: return nullptr;
    }
}

char* onNet(const CommandName& call, CallReader& args) {
    const Command command = call.command;
    bnet* net = nullptr;
    int32_t value = 0;
    if (!args.Net(net, command == Command::FreeNet) || (command == Command::SetNetAutoUpdate && !args.Integer(value))) return nullptr;
    if (refused(call, net)) return nullptr;
    switch (command) {
    case Command::RetractAllFindings: RetractListFindings_bn(net->nodes); break;
    case Command::CompileNet: compile(net); break;
    case Command::FreeNet: CloseOpenNet_fc(net); break;
    case Command::SetNetAutoUpdate: ChangeNetAutoUpdate_bn(net, value != 0); break;
    default: break;
    }
    return nullptr;
}

} // namespace

char* RunApiTextCommand_fc(const char* text) {
    if (!text) return nullptr;
    ConsolePrintf_fc("API Mesg:  %s\n", text);
    const CommandName* found = commandOf(text);
    if (!found) {
        showerror_sy(ERROR_SY(fcmiscreport::UnknownCommand), text);
        return nullptr;
    }
    CallReader args(text + std::strlen(found->name));
    char* answer = nullptr;
    switch (found->command) {
    case Command::ReadNet: answer = readNet(args); break;
    case Command::RetractAllFindings:
    case Command::CompileNet:
    case Command::FreeNet:
    case Command::SetNetAutoUpdate: answer = onNet(*found, args); break;
    default: answer = onNode(*found, args); break;
    }
    if (answer) ConsolePrintf_fc("Returned:  %s\n", answer);
    return answer;
}
