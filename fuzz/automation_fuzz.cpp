// Fuzz target: the automation members, driven through their dispatch tables with no bus in
// between. The input is a program of calls: each picks an object made so far (the
// Application first), one of its members and arguments of any kind (numbers, texts from a
// small vocabulary, objects made so far, arrays of them, references), and an object a call
// returns joins the pool. The members that name a file are given one in a folder of the
// process's own, removed at its end, so that nothing is written elsewhere. Each input ends
// with every net freed and the folder emptied.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ViewModel/ViewModel.h"
#include "Platform/automation/Dispatch.h"
#include "Platform/automation/Objects.h"
#include "Platform/automation/Value.h"
#include "Bn/env/ApiFrame.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "fuzz/FuzzEnv.h"

namespace pf = platform;

namespace {

constexpr size_t MAX_OBJECTS = 24;
constexpr int MAX_CALLS = 48;
constexpr size_t MAX_ARRAY = 8;

// Node and state names, lists of them, equations, numbers as text and file names.
const char* const WORDS[] = {
    "",      "A",         "B",       "C",       "N1",        "x",           "y",          "yes",
    "no",    "state0",    "s0",      "a0",      "*",         "A,B",         "yes,no",     "x, y, z",
    "bad name", "Net",    "0.3",     "-1",      "1e300",     "#2",          "cases.cas",  "net.dne",
    "P (A | ) = 0.5",     "A = B + 1",           "P (B | A) = A == 0 ? 0.9 : 0.2",     "source",
    "P (C | A, B) = NoisyOrDist (C, 0.1, A, 0.6, B, 0.5)", "x = NormalDist (x, 0, 1)", "\t"};

const double REALS[] = {0,    1,    0.5, -1,  0.25, 10,   1e300, -1e300, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN(), 2147483648.0, 1e-30, 3};

const int32_t INTS[] = {0, 1, 2, 3, -1, -2, 5, 10, 100, 10000, 10001, 32767, -32768, 2147483647, INT32_MIN};

// Members left out: the program's quitting and its windows.
bool leftout(std::string_view member) { return member == "Quit" || member == "UserControl" || member == "Visible"; }

// Members whose first argument names a file.
bool namesfile(std::string_view member) { return member == "FileNamed" || member == "SaveAs"; }

const char* const FILENAMES[] = {"net.dne", "cases.cas", "A", "no extension.", "x.net"};

// The folder of the files the members write, made at the first call and removed with the process.
class FileFolder {
  public:
    FileFolder() {
        char made[] = "/tmp/tarvek-automation-fuzz-XXXXXX";
        if (!mkdtemp(made)) std::abort();
        path_ = made;
    }
    ~FileFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FileFolder(const FileFolder&) = delete;
    FileFolder& operator=(const FileFolder&) = delete;
    std::string file(const char* name) const { return path_ + "/" + name; }
    // Empties the folder, so that no input reads what an earlier one wrote and each input
    // found replays on its own.
    void clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

  private:
    std::string path_;
};

const FileFolder& files() {
    static const FileFolder folder;
    return folder;
}

class Program {
  public:
    Program(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T, size_t N>
    const T& pick(const T (&table)[N]) {
        return table[byte() % N];
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class Run {
  public:
    Run(Program& program, const pf::ObjectRef& app) : program_(program) { objects_.push_back(app); }

    void call() {
        const pf::ObjectRef target = objects_[program_.byte() % objects_.size()];
        const std::vector<pf::MemberInfo>& functions = target->table().info().functions;
        if (functions.empty()) return;
        const pf::MemberInfo& f = functions[program_.byte() % functions.size()];
        if (leftout(f.name)) return;
        std::vector<pf::Value> args;
        for (const pf::ParamInfo& param : f.params) {
            if (param.optional && program_.byte() % 8 == 0) break;
            pf::Value v = args.empty() && namesfile(f.name) ? pf::Value::utf8(files().file(program_.pick(FILENAMES)))
                                                            : value(0);
            args.push_back(param.inOut ? pf::Value::reference(std::move(v)) : std::move(v));
        }
        pf::Value result;
        pf::clearErrorRecord();
        target->table().invoke(*target.get(), f.id, f.access, args, result);
        keep(result);
    }

    // What the client owns and would delete: conditions, sensitivity measures and lists.
    void deleteowned() {
        for (const pf::ObjectRef& object : objects_) deleteifowned(object);
    }

  private:
    pf::Value value(int depth) {
        switch (program_.byte() % 13) {
            case 0: return pf::Value::empty();
            case 1: return pf::Value::null();
            case 2: return pf::Value::int16(static_cast<int16_t>(program_.pick(INTS)));
            case 3: return pf::Value::int32(program_.pick(INTS));
            case 4: return pf::Value::int32(static_cast<int8_t>(program_.byte()));
            case 5: return pf::Value::real8(program_.pick(REALS));
            case 6: return pf::Value::real4(static_cast<float>(program_.byte()) / 16);
            case 7: return pf::Value::utf8(program_.pick(WORDS));
            case 8: return pf::Value::boolean(program_.byte() & 1);
            case 9: return pf::Value::objectOf(objects_[program_.byte() % objects_.size()]);
            case 10: return pf::Value::objectOf(pf::ObjectRef());
            case 11: return depth == 0 ? array() : pf::Value::int32(0);
            default: return depth == 0 ? pf::Value::variantReference(value(depth + 1)) : pf::Value::empty();
        }
    }

    pf::Value array() {
        static const pf::Kind kinds[] = {pf::Kind::Int16, pf::Kind::Int32, pf::Kind::Float, pf::Kind::Double,
                                         pf::Kind::Text,  pf::Kind::Object, pf::Kind::Any};
        const pf::Kind element = program_.pick(kinds);
        const size_t count = program_.byte() % (MAX_ARRAY + 1);
        std::vector<pf::Value> items;
        for (size_t i = 0; i < count; ++i) items.push_back(element == pf::Kind::Any ? value(1) : item(element));
        return pf::Value::arrayOf(element, std::move(items));
    }

    pf::Value item(pf::Kind element) {
        switch (element) {
            case pf::Kind::Int16: return pf::Value::int16(static_cast<int16_t>(static_cast<int8_t>(program_.byte())));
            case pf::Kind::Int32: return pf::Value::int32(program_.pick(INTS));
            case pf::Kind::Float: return pf::Value::real4(static_cast<float>(program_.pick(REALS)));
            case pf::Kind::Double: return pf::Value::real8(program_.pick(REALS));
            case pf::Kind::Text: return pf::Value::utf8(program_.pick(WORDS));
            default: return pf::Value::objectOf(objects_[program_.byte() % objects_.size()]);
        }
    }

    // An object past the pool's room is let go as a client would, deleted when it owns a record.
    void keep(const pf::Value& result) {
        const pf::Value& v = result.deref();
        if (v.kind != pf::Kind::Object || v.array || !v.object) return;
        if (objects_.size() < MAX_OBJECTS)
            objects_.push_back(v.object);
        else
            deleteifowned(v.object);
    }

    static void deleteifowned(const pf::ObjectRef& object) {
        const std::string_view kind = object->table().info().name;
        if (kind != "ICondition" && kind != "ISensitivity" && kind != "IBNodes") return;
        std::vector<pf::Value> none;
        pf::Value result;
        object->table().invokeNamed(*object.get(), "Delete", pf::Method, none, result);
    }

    Program& program_;
    std::vector<pf::ObjectRef> objects_;
};

// The program started once: the automation class registered and the Application made.
pf::ObjectRef& application() {
    static pf::ObjectRef app = [] {
        RegisterViewModel_vn();  // before the start, as the program does: new nets come with a view
        FuzzEnviron();
        StartRecordHandles_fc();
        files();
        pf::registerClassObject(comids_fc::CLSID_Application, "Application", CreateApplication_fc);
        pf::ObjectRef made;
        if (pf::failed(pf::createLocal(comids_fc::CLSID_Application, "", made))) std::abort();
        return made;
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::ObjectRef& app = application();
    ClearFuzzReports();
    {
        Program program(data, size);
        Run run(program, app);
        for (int i = 0; i < MAX_CALLS && program.more(); ++i) run.call();
        run.deleteowned();
    }
    FreeAutomationNets_fc();
    files().clear();
    ArgumentChecking_pz(RegularCheck, FuzzEnviron());
    pf::clearErrorRecord();
    ClearFuzzReports();
    return 0;
}
