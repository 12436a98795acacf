// The automation objects' records and the checked handles they hold. A handle names a
// program record (net, node or placeholder, node list, setting, measurer, file spec) until
// the engine frees that record: the free routines' notice marks every handle of it gone, so
// an object never reads a freed or reused block. A `BNodes` object owns its list or lends
// one that it reaches through its net or node on every call.
#pragma once

#include "Platform/automation/Objects.h"

#include <cstdint>
#include <memory>
#include <vector>

struct bnet;
struct bnode;
struct bndlist;
struct environ_pz;
struct filespec;
struct setting_bn;

// What every handle of one record shares with the table of live records.
struct RecordCell_fc {
    const void* record = nullptr;
    bool gone = false;
    int32_t keepers = 0; // objects handed to clients that keep the record (a net)
};

class RecordHandle_fc {
  public:
    RecordHandle_fc() = default;
    // A handle of `record` (none for NULL).
    static RecordHandle_fc of(const void* record);
    // The record while it lives, else NULL.
    template <class T>
    T* get() const {
        return cell_ && !cell_->gone ? static_cast<T*>(const_cast<void*>(cell_->record)) : nullptr;
    }
    bool held() const { return cell_ != nullptr; }
    bool gone() const { return cell_ && cell_->gone; }
    void clear() { cell_.reset(); }
    void addKeeper() const {
        if (cell_) ++cell_->keepers;
    }
    // One keeper fewer: the count left.
    int32_t dropKeeper() const { return cell_ ? --cell_->keepers : 0; }

  private:
    std::shared_ptr<RecordCell_fc> cell_;
};

// Listens to the engine's free notices (once per process).
void StartRecordHandles_fc();

// ---- Records

// Every object of this server: its class name gives its interface and dispatch table.
// Once handed to a client, an object keeps the net it reaches: when the last such object
// goes, a net that a client made and that has no window goes with it.
class ComObject_fc : public platform::Object {
  public:
    explicit ComObject_fc(const char* classname) : classname_(classname) {}
    ~ComObject_fc() override;
    const char* classname() const { return classname_; }
    const platform::InterfaceInfo& interfaceInfo() const override;
    const platform::DispatchTable& table() const override;
    void handedOut() override;
    // The net the object reaches now, if any.
    virtual const bnet* reachedNet() const { return nullptr; }

  private:
    const char* classname_;
    RecordHandle_fc kept_;
};

struct ApplicationObj_fc : ComObject_fc {
    ApplicationObj_fc() : ComObject_fc("Application") {}
    environ_pz* env = nullptr;
};

struct StreamerObj_fc : ComObject_fc {
    StreamerObj_fc() : ComObject_fc("Streamer") {}
    RecordHandle_fc filespec;
};

struct BNetObj_fc : ComObject_fc {
    BNetObj_fc() : ComObject_fc("BNet") {}
    RecordHandle_fc net;
    bool deleted = false; // its Delete ran: it wraps no net, and says that its net is gone

  protected:
    const bnet* reachedNet() const override { return net.get<bnet>(); }
};

struct BNodeObj_fc : ComObject_fc {
    BNodeObj_fc() : ComObject_fc("BNode") {}
    RecordHandle_fc node;
    bool deleted = false; // its Delete ran: it wraps no node, and says that its node is gone

  protected:
    const bnet* reachedNet() const override;
};

constexpr uint32_t BNODES_MARKER_fc = 0xC2AF037Fu;

// Where a lent list comes from: it is asked of its owner on every call.
enum class LentList_fc : uint8_t { None, NetNodes, NetElimOrder, NodeParents, NodeChildren, ConstantEmpty };

struct BNodesObj_fc : ComObject_fc {
    BNodesObj_fc() : ComObject_fc("BNodes") {}
    ~BNodesObj_fc() override;
    uint32_t marker = BNODES_MARKER_fc;
    bndlist* owned = nullptr;
    LentList_fc lent = LentList_fc::None;
    RecordHandle_fc lender; // the net or node that lends the list
    RecordHandle_fc net;
    std::vector<RecordHandle_fc> entries; // the owned list's nodes as last noted
    // The owned list, else the lent list while its owner lives; NULL for none.
    bndlist* list() const;

  protected:
    const bnet* reachedNet() const override { return net.get<bnet>(); }
};

// A condition and a measurer are their object's alone: the object that goes without
// `Delete` frees them.
struct ConditionObj_fc : ComObject_fc {
    ConditionObj_fc() : ComObject_fc("Condition") {}
    ~ConditionObj_fc() override;
    RecordHandle_fc setting;
    RecordHandle_fc net;
    std::vector<RecordHandle_fc> nodes; // the setting's nodes as last noted

  protected:
    const bnet* reachedNet() const override { return net.get<bnet>(); }
};

struct SensitivityObj_fc : ComObject_fc {
    SensitivityObj_fc() : ComObject_fc("Sensitivity") {}
    ~SensitivityObj_fc() override;
    RecordHandle_fc measurer;
    RecordHandle_fc node;

  protected:
    const bnet* reachedNet() const override;
};

// The record of an object of this server of class `classname`, else NULL.
template <class T>
T* ComObjectOf_fc(const platform::Value& value, const char* classname) {
    const platform::Value& v = value.deref();
    if (v.kind != platform::Kind::Object || v.array || !v.object) return nullptr;
    auto* object = dynamic_cast<ComObject_fc*>(v.object.get());
    if (!object || std::string_view(object->classname()) != classname) return nullptr;
    return static_cast<T*>(object);
}

// Refuses a gone handle with the report of a deleted record of its kind, at every checking
// level; a net or node never held is refused as NULL. True when the record is there (other
// kinds never held are passed on as NULL for the programming interface to report).
bool ComNetThere_fc(const RecordHandle_fc& net);
bool ComNetThere_fc(const BNetObj_fc& object);
bool ComNodeThere_fc(const RecordHandle_fc& node);
// The same for a BNode object's own node, refused as deleted once the object's Delete ran.
bool ComNodeThere_fc(const BNodeObj_fc& object);
bool ComSettingThere_fc(const RecordHandle_fc& setting);
bool ComMeasurerThere_fc(const RecordHandle_fc& measurer);
bool ComFileSpecThere_fc(const RecordHandle_fc& filespec);
// Whether a node (or placeholder) is still in its net: one that deleting took out of it is
// deleted for clients, though an undo step may keep its record.
bool NodeInItsNet_fc(const bnode* node);
// A lent list whose owner is gone is no list: -5110; a list whose net is gone is refused
// with the net's report.
bool ComListThere_fc(const BNodesObj_fc& list);
// Notes the nodes of an owned list, so that one freed or deleted later is noticed; and
// refuses an owned list holding such a node (-5144) before anything reads its entries.
void NoteListEntries_fc(BNodesObj_fc& list);
bool ComEntriesThere_fc(const BNodesObj_fc& list);
// Notes the nodes the condition's setting lists, so that one freed later is noticed.
void NoteConditionNodes_fc(ConditionObj_fc& condition);
// The condition's setting while it, its net and every node it lists are there, after the
// report of what is gone otherwise; none (after Delete) is passed on as NULL.
bool ComConditionThere_fc(const ConditionObj_fc& condition);
