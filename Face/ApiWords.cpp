// The message vocabularies and the marker expansion.
#include "Face/ApiWords.h"

#include <cctype>
#include <cstring>

namespace {

// Turns the markers in a message's text into words fit for its reader. ExpandApiMarkers_fc copies
// ordinary text through and hands each marker's word to ApiWordFor_fc, which asks FindApiWord_fc
// first in the wanted vocabulary and then in plain words. A replacement is appended to the output
// without being scanned again. The table is constant, so the calls share no changing state and
// need no order.
struct ApiWordRow {
    const char* marker;
    const char* words[3]; // automation, programming interface, plain; NULL for none
};

// The first 27 rows have a word in all three vocabularies and the last nine only a plain one. A
// new three-word row therefore belongs above "net", and the counts in API_VOCABULARY_ROWS_fc must
// change with the table.
const ApiWordRow ApiWordPairs_fc[] = {
    {"probtype", {"probability", "prob_bn", "probability"}},
    {"detvtype", {"value", "value_bn", "value"}},
    {"utiltype", {"utility", "util_bn", "utility"}},
    {"intstate", {"state", "state_bn", "state"}},
    {"leveltype", {"level", "level_bn", "level"}},
    {"bool", {"Boolean", "bool_pz", "boolean"}},
    {"enviro", {"Application", "environ_pz", "internal environment"}},
    {"rept", {"error", "report_pz", "error report"}},
    {"filespec", {"Streamer", "stream_pz", "file"}},
    {"bnet", {"BNet", "net_bn", "net"}},
    {"bnode", {"BNode", "node_bn", "node"}},
    {"bndlist", {"BNodes", "nodelist_bn", "nodes"}},
    {"icase", {"Condition", "setting_bn", "condition"}},
    {"nettest", {"BNet tester", "test_bn", "net tester"}},
    {"sensv", {"Sensitivity", "sensv_bn", "sensitivity"}},
    {"ENerrcond", {"errcond_pz", "errcond_pz", "condition resulting in an error"}},
    {"ENerrdanger", {"errdanger_pz", "errdanger_pz", "severity of an error"}},
    {"ENcheckAPI", {"CheckingLevel", "checking_pz", "degree of checking Tarvek API calls"}},
    {"ENnodekind", {"NodeKind", "nodekind_bn", "kind of node"}},
    {"undef_state_int", {"UndefState", "UNDEF_STATE", "\"undefined state\" ID"}},
    {"every_state_int", {"EveryState", "EVERY_STATE", "\"every state\" ID"}},
    {"imposs_cond_int", {"ImpossState", "IMPOSS_STATE", "\"impossible condition\" ID"}},
    {"nature_node_int", {"NatureNode", "NATURE_NODE", "nature node ID"}},
    {"constant_node_int", {"ConstantNode", "CONSTANT_NODE", "constant node ID"}},
    {"decision_node_int", {"DecisionNode", "DECISION_NODE", "decision node ID"}},
    {"utility_node_int", {"UtilityNode", "UTILITY_NODE", "utility node ID"}},
    {"disconnected_node_int", {"DisconnectedNode", "DISCONNECTED_NODE", "disconnected node ID"}},
    {"net", {nullptr, nullptr, "net"}},
    {"node", {nullptr, nullptr, "node"}},
    {"nature_node", {nullptr, nullptr, "nature node"}},
    {"constant_node", {nullptr, nullptr, "constant node"}},
    {"decision_node", {nullptr, nullptr, "decision node"}},
    {"utility_node", {nullptr, nullptr, "utility node"}},
    {"undef_state_indicator", {nullptr, nullptr, "\"undefined state\" indicator"}},
    {"every_state_indicator", {nullptr, nullptr, "\"every state\" indicator"}},
    {"imposs_cond_indicator", {nullptr, nullptr, "\"impossible condition\" indicator"}},
};

// The longest marker in the table has 21 characters, so this cut loses no match.
constexpr size_t MAX_MARKER_WORD = 30;
constexpr int32_t PLAIN_WORDS = 2;

bool iswordchar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

const char* FindApiWord_fc(const char* word, int32_t vocabulary) {
    if (!word || vocabulary < 0 || vocabulary > 2) return nullptr;
    for (int32_t row = 0; row < API_VOCABULARY_ROWS_fc[vocabulary]; ++row)
        if (std::strcmp(ApiWordPairs_fc[row].marker, word) == 0) return ApiWordPairs_fc[row].words[vocabulary];
    return nullptr;
}

const char* ApiWordFor_fc(const char* word, int32_t vocabulary) {
    const char* found = FindApiWord_fc(word, vocabulary);
    // Vocabulary 1 has no "net" within its 27 rows, for instance, so the plain words answer for
    // it.
    if (!found || !*found) found = FindApiWord_fc(word, PLAIN_WORDS);
    // May hand back the caller's own pointer, which must then stay valid while the result is used.
    return found && *found ? found : word;
}

std::string ExpandApiMarkers_fc(const char* text, int32_t vocabulary) {
    std::string out;
    if (!text) return out;
    for (const char* pos = text; *pos;) {
        // Reading pos[1] stays inside the text: after a '>' it is at worst the closing NUL.
        if (pos[0] != '>' || pos[1] != '-') {
            out += *pos++;
            continue;
        }
        pos += 2;
        while (*pos && !iswordchar(*pos)) ++pos;
        std::string word;
        // Characters past the limit are consumed though not kept, so they do not reappear as
        // ordinary text.
        for (; iswordchar(*pos); ++pos)
            if (word.size() < MAX_MARKER_WORD) word += *pos;
        out += ApiWordFor_fc(word.c_str(), vocabulary);
        // The closing '-' lets letters follow directly: in vocabulary 1, ">-bnode-s" gives
        // "node_bns".
        if (*pos == '-') ++pos;
    }
    return out;
}

void ExpandApiMarkers_fc(char* dest, size_t size, const char* text, int32_t vocabulary) {
    if (!dest || size == 0) return;
    std::string out = ExpandApiMarkers_fc(text, vocabulary);
    // One byte is held back for the NUL, so a size of 10 keeps at most nine characters.
    size_t n = std::min(out.size(), size - 1);
    std::memcpy(dest, out.data(), n);
    dest[n] = '\0';
}
