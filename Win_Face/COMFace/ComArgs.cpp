// Argument and result conversions of the automation members.
#include "Win_Face/COMFace/ComArgs.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/evidence/Case.h"
#include "Bn/io/NetTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "NetModel/StateValues.h"
#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/COMFace/ComReports.h"

#include <climits>
#include <cmath>

namespace pf = platform;
using pf::Kind;
using pf::ValueArray;

namespace {

// Converts the values automation clients pass into texts, nodes, node lists, states, indexes and
// number vectors, and converts results back. A conversion first looks through references, then
// chooses by the kind of value, and reports a kind it cannot take through showerror_sy. Failure
// comes back as null, -1 or UNCONVERTED_STATE_fc, while the vector routines return the report
// itself and null on success. Those routines share lockedarray, which checks an array and locks
// it, and they unlock it once the elements are copied. Texts and parent states are returned as
// pointers into storage the caller supplies, which must outlive their use.
const char* nameofnode(const bnode* node) { return node && node->var.name ? node->var.name : ""; }
const char* nameofnet(const bnet* net) { return net && net->name ? net->name : ""; }

// References are excluded, so callers that want them resolve them first with followed. StateArg_fc
// does not, and a state passed by reference ends in its final refusal.
bool isplain(const pf::Value& v, Kind k) { return v.kind == k && !v.array && !v.byRef; }
bool isobject(const pf::Value& v) { return v.kind == Kind::Object && !v.array; } // VT_DISPATCH, by reference too
// VT_BYREF|VT_VARIANT: a reference to a value of any kind.
const pf::Value& followed(const pf::Value& v) {
    // Goes one step, and only from a reference to a variant. A reference to a typed value, such as
    // an integer, comes back as it is and still has byRef set.
    return v.byRef && v.kind == Kind::Any && !v.array && v.target ? *v.target : v;
}

// Resolves references itself, so a text passed by reference is read as well.
std::string utf8of(const pf::Value& v) { return pf::toUtf8(v.deref().text); }

// Lists are made in the net's environment; env_sy stands in when there is no net or the net has
// none.
environ_pz* envofnet(const bnet* net) { return net && net->env ? net->env : env_sy; }

// The reports of one vector routine's array: a value that is no array (none where the
// routine makes the array itself), one of other dimensions, of another count, locked.
struct VectorReports {
    const ReportDef* notarray;
    const ReportDef& dimensions;
    const ReportDef& count;
    const ReportDef& access;
};
constexpr VectorReports TO_INTS{&comreport::NotIntsVector, comreport::IntsVectorDimensions,
                                comreport::IntsVectorCount, comreport::IntsVectorAccess};
constexpr VectorReports TO_REALS{&comreport::NotRealsVector, comreport::RealsVectorDimensions,
                                 comreport::RealsVectorCount, comreport::RealsVectorAccess};
constexpr VectorReports FROM_INTS{nullptr, comreport::IntsResultDimensions,
                                  comreport::IntsResultRoom, comreport::IntsResultAccess};
constexpr VectorReports FROM_REALS{nullptr, comreport::RealsResultDimensions,
                                   comreport::RealsResultRoom, comreport::RealsResultAccess};

// The one-dimensional array of a value, locked; NULL after the message of its failure.
// `exact` checks the exact count, else at least `count` entries (room to write).
ValueArray* lockedarray(const pf::Value& given, int32_t count, const char* label,
                        const VectorReports& n, bool exact, rept** failure) {
    // The returned array is borrowed from the value, which has to stay alive and keep its items
    // until the caller unlocks.
    const pf::Value& v = given.deref();
    ValueArray* a = v.array ? v.items.get() : nullptr;
    if (!a) {
        *failure = n.notarray ? showerror_sy(n.notarray->num, n.notarray->text, label) : nullptr;
        return nullptr;
    }
    // Dimensions and count are checked before the lock, so a refusal leaves nothing locked.
    // Callers therefore unlock only when they got an array.
    if (a->dimensions() != 1) {
        *failure = showerror_sy(n.dimensions.num, n.dimensions.text, label, a->dimensions());
        return nullptr;
    }
    int32_t actual = static_cast<int32_t>(a->count());
    // For a count of 3, an array of 4 is refused when exact and accepted when there merely has to
    // be room; an array of 2 is refused either way.
    if (exact ? actual != count : actual < count) {
        *failure = showerror_sy(n.count.num, n.count.text, label, count, actual);
        return nullptr;
    }
    if (!a->lock()) {
        *failure = showerror_sy(n.access.num, n.access.text, label);
        return nullptr;
    }
    return a;
}

} // namespace

// ---- Texts

const char* TextArg_fc(const pf::Value& value, std::string& keep, bool nullgivesnone) {
    const pf::Value& v = value.deref();
    // A value that is no text is treated like a null text, without a report: null when
    // nullgivesnone is set, else an empty string held by keep.
    if (v.kind != Kind::Text || v.text.isNull()) {
        keep.clear();
        return nullgivesnone ? nullptr : keep.c_str();
    }
    // The result points into keep, so it is good only while the caller's string lives and is not
    // changed.
    keep = pf::toUtf8(v.text);
    return keep.c_str();
}

// A null text reaches the client as the word "error", not as an empty string.
pf::Value TextResult_fc(const char* text) { return pf::Value::utf8(text ? text : "error"); }

const char* FileNameArg_fc(const pf::Value& value, std::string& keep, bool nullgivesnone) {
    const char* name = TextArg_fc(value, keep, nullgivesnone);
    // A null or empty name passes through for the caller to judge. "/nets/a" is accepted, while
    // "nets/a" is reported and gives null. As null can also mean that no name was given, callers
    // tell the two apart by the pending error.
    if (!name || !name[0] || name[0] == '/') return name;
    showerror_sy(ERROR_SY(comreport::FileNameNotFullPath), name);
    return nullptr;
}

// ---- Objects

int32_t FlagArg_fc(const pf::Value& value) {
    const int32_t given = value.deref().integer;
    // Automation writes true as -1, which becomes 1 here. Other numbers pass unchanged: 0 stays 0
    // and 2 stays 2.
    return given == -1 ? 1 : given;
}

bnode* NodeOfObject_fc(const pf::Value& value) {
    auto* obj = ComObjectOf_fc<BNodeObj_fc>(value, "BNode");
    bnode* node = obj ? obj->node.get<bnode>() : nullptr;
    // A node that is no longer in its net counts as no node. The callers in this file put their
    // own message to the null.
    return NodeInItsNet_fc(node) ? node : nullptr;
}

bndlist* ListOfObject_fc(const pf::Value& value) {
    auto* obj = ComObjectOf_fc<BNodesObj_fc>(value, "BNodes");
    // The marker and the entries are checked before the list is fetched. The list still belongs to
    // the client's object, which is why NodeListArg_fc hands out a duplicate.
    return obj && obj->marker == BNODES_MARKER_fc && ComEntriesThere_fc(*obj) ? obj->list() : nullptr;
}

setting_bn* SettingOfObject_fc(const pf::Value& value) {
    auto* obj = ComObjectOf_fc<ConditionObj_fc>(value, "Condition");
    return obj ? obj->setting.get<setting_bn>() : nullptr;
}

// ---- Values

intstate StateArg_fc(const pf::Value& v, const bnode* node) {
    // An integer is passed on as given, without a check against the node's number of states.
    if (isplain(v, Kind::Int16) || isplain(v, Kind::Int32)) return v.integer;
    if (isplain(v, Kind::Text)) {
        std::string name = utf8of(v);
        // A null text converts to an empty string, so it is kept apart here and goes straight to
        // the refusal without a lookup.
        const char* passed = v.text.isNull() ? nullptr : name.c_str();
        intstate state = node && passed ? StateOfName_bn(passed, node) : UNDEF_STATE;
        if (state >= 0) return state;
        showerror_sy(ERROR_SY(comreport::NoStateNamed), nameofnode(node), passed ? passed : "");
        return UNCONVERTED_STATE_fc;
    }
    if (isplain(v, Kind::Bool)) {
        bool positivefirst = false;
        // Needs a node with exactly two states that form a boolean pair. With the positive state
        // first, true gives 0 and false gives 1; with it second, true gives 1 and false gives 0.
        if (node && node->var.numstates == 2 && IsBooleanStates_bn(node->var.states, &positivefirst))
            return (v.integer != 0) == positivefirst ? 0 : 1;
        showerror_sy(ERROR_SY(comreport::NotBooleanNode), nameofnode(node));
        return UNCONVERTED_STATE_fc;
    }
    if (isplain(v, Kind::Float) || isplain(v, Kind::Double)) {
        // Both branches refuse the real number. The split just gives nodes that are continuous or
        // have levels a message of their own.
        if (node && (node->var.IsContinuous() || node->var.HasLevels()))
            showerror_sy(ERROR_SY(comreport::RealForState));
        else
            showerror_sy(ERROR_SY(comreport::NotStateArgument));
        return UNCONVERTED_STATE_fc;
    }
    showerror_sy(ERROR_SY(comreport::NotStateArgument));
    return UNCONVERTED_STATE_fc;
}

bnode* NodeArg_fc(const pf::Value& given, const bnet* net) {
    const pf::Value& v = followed(given);
    if (v.kind == Kind::Text && !v.array) {
        std::string name = utf8of(v);
        // Without a net no name can be found, and the report then shows an empty net name.
        bnode* node = net ? FindNodeNamed_bn(name.c_str(), net) : nullptr;
        if (!node)
            showerror_sy(ERROR_SY(comreport::NoNodeNamedInNet), nameofnet(net), name.c_str());
        return node;
    }
    if (isobject(v)) {
        bnode* node = NodeOfObject_fc(v);
        if (!node) showerror_sy(ERROR_SY(comreport::NotANode));
        return node;
    }
    showerror_sy(ERROR_SY(comreport::NotNodeArgument));
    return nullptr;
}

bndlist* NodeListArg_fc(const pf::Value& given, bnet* net) {
    const pf::Value& v = followed(given);
    // An omitted or null argument means an empty list, not an error. On success each path of this
    // function returns a newly made list, which the caller has to free.
    if (!v.array && (v.kind == Kind::Empty || v.kind == Kind::Null)) return NewNodeList_bn(0, envofnet(net));
    if (isobject(v)) {
        if (bndlist* list = ListOfObject_fc(v)) return DupNodeList_bn(list);
        // A single node is taken as a list of one.
        if (bnode* node = NodeOfObject_fc(v)) {
            bndlist* list = NewNodeList_bn(0, envofnet(net));
            if (list) AddNodeToList_bn(node, list, END_OF_LIST_bn);
            return list;
        }
        showerror_sy(ERROR_SY(comreport::NotNodeOrNodes));
        return nullptr;
    }
    // An array of objects may come by reference, an array of variants only by value; other arrays
    // get the general refusal.
    bool objectarray = v.array && (v.kind == Kind::Object || (v.kind == Kind::Any && !v.byRef));
    if (objectarray) return ObjectArrayToList_fc(v, net, "BNode");
    showerror_sy(ERROR_SY(comreport::NotNodesArgument));
    return nullptr;
}

bndlist* ObjectArrayToList_fc(const pf::Value& given, bnet* net, const char* label) {
    const pf::Value& v = given.deref();
    ValueArray* a = v.items.get();
    if (!a) return nullptr;
    if (a->dimensions() != 1) {
        showerror_sy(ERROR_SY(comreport::NodesArrayDimensions), label, a->dimensions());
        return nullptr;
    }
    if (!a->lock()) {
        showerror_sy(ERROR_SY(comreport::NodesArrayAccess), label);
        return nullptr;
    }
    // The list gets as many entries as the array, so list positions match the client's array
    // positions.
    bndlist* list = NewNodeList_bn(static_cast<int32_t>(a->count()), envofnet(net));
    if (list && a->element != Kind::Object && a->element != Kind::Any) {
        showerror_sy(ERROR_SY(comreport::NodesArrayType), label);
    } else if (list) {
        // An entry is a node or, for a null or empty element, none; anything else (a name, a
        // number, another object, a deleted node) is refused, never taken as an empty entry.
        for (size_t i = 0; i < a->count(); ++i) {
            const pf::Value& element = a->values[i].deref();
            // Skipping keeps the place: an array of A, nothing and C gives a list of three whose
            // middle entry has no node. ParentStatesArg_fc looks for such gaps before it parses
            // text.
            if (element.kind == Kind::Empty || element.kind == Kind::Null || (isobject(element) && !element.object))
                continue;
            if (!isobject(element)) {
                showerror_sy(ERROR_SY(comreport::NodesArrayType), label);
                break;
            }
            // The entry is stored before it is tested, so a refused object leaves null in its
            // place and ends the loop.
            list->items[i] = NodeOfObject_fc(element);
            if (!list->items[i]) {
                showerror_sy(ERROR_SY(comreport::NotANode));
                break;
            }
        }
    }
    // The loop is left by break, not return, so the array is unlocked after a refusal too. The
    // list is returned then as well, so a refusal shows in the pending error and not in a null
    // result.
    a->unlock();
    return list;
}

int32_t ListIndexArg_fc(const pf::Value& given, const bndlist* list) {
    const pf::Value& v = followed(given);
    // -1 asks for the last entry: in a list of 5 it becomes 4. Other integers are not checked
    // against the list, so 7 comes back as 7.
    if (isplain(v, Kind::Int16) || isplain(v, Kind::Int32))
        return v.integer == -1 && list ? list->count - 1 : v.integer;
    if (v.kind == Kind::Text && !v.array) {
        std::string name = utf8of(v);
        int32_t index = list ? IndexOfNodeNamed_bn(name.c_str(), *list) : -1;
        if (index < 0) showerror_sy(ERROR_SY(comreport::NoListNodeNamed), name.c_str());
        return index < 0 ? -1 : index;
    }
    if (isobject(v)) {
        bnode* node = NodeOfObject_fc(v);
        if (!node) {
            showerror_sy(ERROR_SY(comreport::BadListIndexObject));
            return -1;
        }
        // Nodes are compared by record, not by name, and a node listed twice gives its first
        // position.
        for (int32_t i = 0; list && i < list->count; ++i)
            if (list->items[i] == node) return i;
        showerror_sy(ERROR_SY(comreport::NodeNotInList), nameofnode(node));
        return -1;
    }
    showerror_sy(ERROR_SY(comreport::BadListIndex));
    return -1;
}

int32_t ParentIndexArg_fc(const pf::Value& given, const bnode* node) {
    const pf::Value& v = followed(given);
    // Unlike in ListIndexArg_fc, -1 has no special meaning here; integers pass through unchecked.
    if (isplain(v, Kind::Int16) || isplain(v, Kind::Int32)) return v.integer;
    if (v.kind == Kind::Text && !v.array) {
        std::string name = utf8of(v);
        // The names of the node's inputs are tried first and the parents' own names second, so an
        // input name wins when both would match.
        int32_t index = node ? InputNamed_bn(name.c_str(), node) : -1;
        if (index < 0 && node) index = IndexOfNodeNamed_bn(name.c_str(), node->preds);
        if (index < 0)
            showerror_sy(ERROR_SY(comreport::NoParentNamed), nameofnode(node), name.c_str());
        return index < 0 ? -1 : index;
    }
    if (isobject(v)) {
        bnode* parent = NodeOfObject_fc(v);
        if (!parent) {
            showerror_sy(ERROR_SY(comreport::BadParentObject));
            return -1;
        }
        // Gives the first link from that parent when the same node is a parent more than once.
        for (int32_t i = 0; node && i < node->preds.count; ++i)
            if (node->preds.items[i] == parent) return i;
        showerror_sy(ERROR_SY(comreport::NotAParent), nameofnode(node), nameofnode(parent));
        return -1;
    }
    showerror_sy(ERROR_SY(comreport::BadParentIndex));
    return -1;
}

namespace {

// State names are looked up in each node of the list: an empty entry (which an array of
// objects may leave) has none, and is refused as the programming interface refuses it.
bool entriesfilled(const bndlist& list) {
    // Reports the first gap, by its index from 0, and stops there.
    for (int32_t i = 0; i < list.count; ++i)
        if (!list.items[i]) {
            showerror_sy(ERROR_SY(tarvekreport::NullInList), i);
            return false;
        }
    return true;
}

} // namespace

intstate* ParentStatesArg_fc(const pf::Value& given, const bndlist* list, const bnode* node,
                             std::vector<intstate>& states) {
    const pf::Value& v = followed(given);
    int32_t count = list ? list->count : 0;
    // Never empty, so that the states of a node without parents are a vector all the same.
    states.assign(static_cast<size_t>(count > 1 ? count : 1), 0);
    // Typed integer arrays may come by reference, arrays of variants only by value.
    bool intarray = v.array && (v.kind == Kind::Int16 || v.kind == Kind::Int32 || (v.kind == Kind::Any && !v.byRef));
    if (intarray) {
        const char* label = node ? "states for each parent" : "states passed";
        // The vector routine returns a report on failure, so a non-null result means null here. It
        // checks against count and not the vector's size: a node without parents takes an empty
        // array although the vector holds one state.
        return ArgToIntVector_fc(states.data(), v, count, label) ? nullptr : states.data();
    }
    if (isobject(v)) {
        setting_bn* setting = SettingOfObject_fc(v);
        if (!setting) {
            showerror_sy(ERROR_SY(comreport::NotACondition));
            return nullptr;
        }
        int32_t n = setting->icase.num();
        // The condition's case may cover more or fewer nodes than the list. The larger number sets
        // the size: a case of 5 with a list of 3 gives 5 states, a case of 2 gives 3.
        states.resize(static_cast<size_t>(std::max(n, count)));
        setting->icase.GetStates(states.data(), static_cast<int32_t>(states.size()));
        return states.data();
    }
    if (v.kind == Kind::Text && !v.array) {
        std::string text = utf8of(v);
        // The gap check comes first because the parser looks up state names in the list's nodes.
        if (!list || !entriesfilled(*list)) return nullptr;
        intstate* parsed = ParseParentStates_bn(text.c_str(), *list, node, states.data(), count);
        // The parser may return the buffer it was given or one of its own. Its own is copied into
        // states and freed, so the result lives in the caller's vector either way.
        if (parsed && parsed != states.data()) {
            std::copy(parsed, parsed + count, states.begin());
            freemem_ut(parsed);
        }
        return parsed ? states.data() : nullptr;
    }
    // Null gets its own message; an empty value falls through to the general one.
    if (v.kind == Kind::Null && !v.array) {
        showerror_sy(ERROR_SY(comreport::NullCondition));
        return nullptr;
    }
    showerror_sy(ERROR_SY(comreport::NotConditionArgument));
    return nullptr;
}

// ---- Vectors

rept* ArgToIntVector_fc(int32_t* dest, const pf::Value& value, int32_t count, const char* label) {
    rept* failure = nullptr;
    ValueArray* a = lockedarray(value, count, label, TO_INTS, true, &failure);
    if (!a) return failure;
    // A failure ends the loop through its condition instead of a return, so the unlock below still
    // runs.
    for (int32_t i = 0; i < count && !failure; ++i) {
        const pf::Value& e = a->values[static_cast<size_t>(i)];
        // The array's element type decides, not the kind of the single entries. It is looked at
        // inside the loop, so an array without elements passes whatever its type.
        if (a->element == Kind::Int16 || a->element == Kind::Int32) {
            dest[i] = e.integer;
        } else if (a->element == Kind::Any) {
            pf::Value out;
            // An entry that will not convert leaves dest[i] as the caller set it;
            // ParentStatesArg_fc starts its states at 0.
            if (!pf::failed(pf::convert(e, Kind::Int32, out))) dest[i] = out.integer;
        } else {
            failure = showerror_sy(ERROR_SY(comreport::NotIntsVector), label);
        }
    }
    a->unlock();
    return failure;
}

rept* ArgToRealVector_fc(float* dest, const pf::Value& value, int32_t count, const char* label) {
    rept* failure = nullptr;
    ValueArray* a = lockedarray(value, count, label, TO_REALS, true, &failure);
    if (!a) return failure;
    for (int32_t i = 0; i < count && !failure; ++i) {
        const pf::Value& e = a->values[static_cast<size_t>(i)];
        switch (a->element) {
        case Kind::Int16:
        // Large integers and doubles are rounded to the nearest float: 16777217 becomes 16777216.
        case Kind::Int32: dest[i] = static_cast<float>(e.integer); break;
        case Kind::Float:
        case Kind::Double: dest[i] = static_cast<float>(e.real); break;
        case Kind::Any: {
            pf::Value out;
            if (!pf::failed(pf::convert(e, Kind::Float, out))) dest[i] = static_cast<float>(out.real);
            break;
        }
        default:
            failure = showerror_sy(ERROR_SY(comreport::NotRealsVector), label);
        }
    }
    a->unlock();
    return failure;
}

namespace {

// A value that holds no array gets a new one of `count` elements of `element`.
void ensurearray(pf::Value& value, Kind element, int32_t count) {
    // Works on the value referred to, so a new array lands in the client's own variable. An array
    // already there is kept, whatever its size or type, and lockedarray and the copying loop judge
    // it.
    pf::Value& v = value.deref();
    if (v.array) return;
    std::vector<pf::Value> items(static_cast<size_t>(count > 0 ? count : 0));
    // Gives the blank entries the array's element type, so that entries and array agree before
    // anything is written.
    for (pf::Value& item : items) item.kind = element;
    v = pf::Value::arrayOf(element, std::move(items));
}

// Writes a number into an element of an array of variants.
void writevariant(pf::Value& e, double x, Kind otherwise) {
    // A reference to a real is written through and keeps its type, and a plain double stays a
    // double. Any other entry is replaced in the array by a new value of the fallback kind: an
    // empty one given 3 with Int32 becomes the integer 3.
    pf::Value& target = e.byRef && e.target ? *e.target : e;
    if (e.byRef && (target.kind == Kind::Double || target.kind == Kind::Float)) {
        target.real = target.kind == Kind::Float ? static_cast<float>(x) : x;
    } else if (!e.byRef && e.kind == Kind::Double) {
        e.real = x;
    } else {
        e = otherwise == Kind::Int32 ? pf::Value::int32(static_cast<int32_t>(x)) : pf::Value::real4(static_cast<float>(x));
    }
}

} // namespace

rept* IntVectorToArg_fc(pf::Value& value, const int32_t* source, int32_t count, const char* label) {
    // Comes before the lock, which needs an array to work on. A longer array is accepted, and its
    // entries after count are left untouched.
    ensurearray(value, Kind::Int32, count);
    rept* failure = nullptr;
    ValueArray* a = lockedarray(value, count, label, FROM_INTS, false, &failure);
    if (!a) return failure;
    for (int32_t i = 0; i < count && !failure; ++i) {
        pf::Value& e = a->values[static_cast<size_t>(i)];
        switch (a->element) {
        case Kind::Int16:
            // The range is -32768 to 32767. A value of 40000 is reported instead of being cut to
            // fit; entries before it have been written by then.
            if (source[i] < INT16_MIN || source[i] > INT16_MAX)
                failure = showerror_sy(ERROR_SY(comreport::ShortIntsResult), label, source[i]);
            else
                e = pf::Value::int16(static_cast<int16_t>(source[i]));
            break;
        case Kind::Int32: e = pf::Value::int32(source[i]); break;
        case Kind::Float: e = pf::Value::real4(static_cast<float>(source[i])); break;
        case Kind::Double: e = pf::Value::real8(source[i]); break;
        // The number travels as a double, which holds every int32 exactly, so nothing is lost on
        // the way.
        case Kind::Any: writevariant(e, source[i], Kind::Int32); break;
        default:
            failure = showerror_sy(ERROR_SY(comreport::NotIntsResult), label);
        }
    }
    a->unlock();
    return failure;
}

rept* RealVectorToArg_fc(pf::Value& value, const float* source, int32_t count, const char* label) {
    // A new array takes floats, the type of the source, so filling it loses nothing.
    ensurearray(value, Kind::Float, count);
    rept* failure = nullptr;
    ValueArray* a = lockedarray(value, count, label, FROM_REALS, false, &failure);
    if (!a) return failure;
    for (int32_t i = 0; i < count && !failure; ++i) {
        pf::Value& e = a->values[static_cast<size_t>(i)];
        switch (a->element) {
        case Kind::Int16:
        case Kind::Int32:
            // Whole-number arrays are refused because storing would cut the fraction: 0.7 would
            // become 0. The break leaves just the switch; the failure then ends the loop.
            failure = showerror_sy(ERROR_SY(comreport::IntsForRealsResult), label);
            break;
        case Kind::Float: e = pf::Value::real4(source[i]); break;
        // Widening is exact but shows the float's own rounding: 0.1 arrives as about 0.1000000015.
        case Kind::Double: e = pf::Value::real8(source[i]); break;
        case Kind::Any: writevariant(e, source[i], Kind::Float); break;
        default:
            failure = showerror_sy(ERROR_SY(comreport::NotRealsResult), label);
        }
    }
    a->unlock();
    return failure;
}
