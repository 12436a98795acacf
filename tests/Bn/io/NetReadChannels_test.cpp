// The net reader over a string channel, which has the whole text at hand, over a file
// channel, which has it in blocks, and over a file channel that reads a byte at a time, as
// it reads a pipe, so that the readers that take plain tokens straight from what is at hand
// fall back to the character-by-character reading: every input the net reader's fuzzing
// kept, hostile ones included, gives the same messages, line numbers and all, and the same
// net, tables bit for bit, on all three.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/StartedEnvFixture.h"

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> paths;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') paths.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class NetReadChannelsTest : public StartedEnvFixture {
  protected:
    // The reports the read made, one line each, and the nodes of the net it gave.
    enum class Channel { STRING, FILE, BYTEWISE };

    std::string Read(const std::string& path, const std::string& text, Channel kind) {
        // Reports like one already made are not made again: each read starts with none.
        env->rootgroup->clearmembers();
        inchanrec_sy* chan = kind == Channel::STRING ? openinchan_sy(text.c_str(), nullptr, FROM_STRING)
                                                     : openinchan_sy(path.c_str(), "rb", FROM_FILE);
        EXPECT_NE(chan, nullptr) << path;
        if (chan && kind == Channel::BYTEWISE) chan->bytewise = true;
        bnet* net = chan ? ReadNetText_bn(chan, "input.dne") : nullptr;
        closeinchan_sy(&chan);
        std::ostringstream out;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i) {
            const rept* report = env->rootgroup->members[i];
            out << report->number << ' ' << (report->text ? report->text : "") << '\n';
        }
        if (net) {
            for (int32_t i = 0; i < net->nodes.count; ++i) {
                const bnode* node = net->nodes.items[i];
                out << "node " << node->var.name << ' ' << node->var.numstates;
                const auto text = [](const char* t) { return t ? t : "-"; };
                out << " title " << text(node->title);
                for (int32_t s = 0; s < node->var.numstates; ++s)
                    out << " state " << text(node->var.states ? node->var.states[s] : nullptr) << ' '
                        << text(node->var.statetitles ? node->var.statetitles[s] : nullptr);
                for (int32_t p = 0; p < node->preds.count; ++p)
                    out << " parent " << (node->preds.items[p] ? node->preds.items[p]->var.name : "-");
                // The table's cells bit for bit, so that numbers taken apart alike show.
                const Potential& probs = node->rel.probs;
                if (probs.table) {
                    uint64_t hash = 1469598103934665603ull;
                    for (int c = 0; c < probs.size; ++c) {
                        uint32_t bits = 0;
                        std::memcpy(&bits, &probs.table[c], sizeof bits);
                        hash = (hash ^ bits) * 1099511628211ull;
                    }
                    out << " table " << probs.size << ' ' << hash;
                }
                out << '\n';
            }
            FreeBNet_bn(net);
            freemem_ut(net);
        }
        return out.str();
    }
};

TEST_F(NetReadChannelsTest, StringFileAndBytewiseChannelsReadTheFuzzInputsAlike) {
    const std::string fuzz = std::string(TARVEK_FIXTURES_DIR) + "/../../fuzz";
    std::vector<std::string> inputs = FilesIn(fuzz + "/corpus/netread");
    const std::vector<std::string> fixed = FilesIn(fuzz + "/regressions/netread");
    inputs.insert(inputs.end(), fixed.begin(), fixed.end());
    ASSERT_GT(inputs.size(), 100u);
    size_t compared = 0;
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find('\0') != std::string::npos) continue;  // a string channel ends at its NUL
        SCOPED_TRACE(path);
        // A file channel names its file where a string channel has no name.
        const auto unnamed = [&path](std::string reports) {
            for (size_t at = reports.find(path); at != std::string::npos; at = reports.find(path))
                reports.erase(at, path.size());
            return reports;
        };
        const std::string bytewise = unnamed(Read(path, text, Channel::BYTEWISE));
        ASSERT_EQ(Read(path, text, Channel::STRING), bytewise);
        ASSERT_EQ(unnamed(Read(path, text, Channel::FILE)), bytewise);
        ++compared;
    }
    EXPECT_GT(compared, inputs.size() / 2);
}

// The real nets: long state lists, tables of thousands of rows, the files the quick ways
// were made for.
TEST_F(NetReadChannelsTest, SharedNetsReadAlikeOnEveryChannel) {
    size_t compared = 0;
    for (const std::string& path : FilesIn(TARVEK_NETS_DIR)) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".dne") != 0) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(path);
        const std::string bytewise = Read(path, text, Channel::BYTEWISE);
        ASSERT_NE(bytewise.find("node "), std::string::npos);
        ASSERT_EQ(Read(path, text, Channel::STRING), bytewise);
        ASSERT_EQ(Read(path, text, Channel::FILE), bytewise);
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace
