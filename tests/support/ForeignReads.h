// Reading foreign net files in tests: a fixture that writes a text to a file in a fresh
// folder, reads it with the common entry and keeps the net and the messages it gave.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "support/SharedNetTwins.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

// Two node names of a file that make one legal name, `a` declared before `b` or after it:
// `a` has the table (0.2, 0.8), `b` (0.6, 0.4), and C is b's child with the rows (0.9, 0.1)
// and (0.3, 0.7), so that by hand C is (0.6 x 0.9 + 0.4 x 0.3, 0.6 x 0.1 + 0.4 x 0.7).
struct SameLegalNameCase {
    const char* a;
    const char* b;
    bool bfirst;
};
inline const SameLegalNameCase SAME_LEGAL_NAMES[] = {
    {"Resp_Rate", "Resp.Rate", false},
    {"Resp_Rate", "Resp.Rate", true},
    {"Impaired_Swallow_and_Aspiration_Left", "Impaired_Swallow_and_Aspiration_Right", false},
    {"Impaired_Swallow_and_Aspiration_Left", "Impaired_Swallow_and_Aspiration_Right", true},
};

class ForeignReadTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        FreeTestNet(net);
        FreeTestNet(twin);
        net = twin = nullptr;
        StartedEnvFixture::TearDown();
    }

    // Reads `text` written to `filename` as a file of `type`; the messages start empty.
    bnet* ReadText(const std::string& text, const std::string& filename, int32_t type) {
        const std::string path = dir.file(filename);
        WriteWholeFile(path, text);
        return ReadPath(path, type);
    }
    bnet* ReadPath(const std::string& path, int32_t type) {
        FreeTestNet(net);
        env->rootgroup->clearmembers();
        net = ReadForeignNet_bn(path.c_str(), type);
        return net;
    }

    // Message numbers, in order, and the text of the first with a number.
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    bool Has(int32_t number) const {
        for (int32_t n : Numbers())
            if (n == number) return true;
        return false;
    }
    std::string TextOf(int32_t number) const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            if (env->rootgroup->members[i]->number == number) return env->rootgroup->members[i]->text;
        return "";
    }
    int32_t Count(int32_t number) const {
        int32_t count = 0;
        for (int32_t n : Numbers()) count += n == number;
        return count;
    }
    // No report of error severity or worse among the messages.
    void PrintMessages() const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            printf("%d %s\n", env->rootgroup->members[i]->number, env->rootgroup->members[i]->text);
    }
    void ExpectNoErrors() const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i) {
            const rept* r = env->rootgroup->members[i];
            EXPECT_LT(r->severity, ERROR_SEV) << r->number << " " << r->text;
        }
    }
    bnode* Node(const char* name) const { return FindNodeNamed_bn(name, net); }
    // The node made from `text` in the file: the one titled with it where the name had to
    // differ, else the one it names.
    bnode* NodeFromText(const char* text) const {
        for (int32_t i = 0; i < net->nodes.count; ++i) {
            bnode* node = net->nodes.items[i];
            if (node->title && std::string(node->title) == text) return node;
        }
        return Node(text);
    }
    // The beliefs of the node made from `text`, the net compiled as read; empty when the
    // net does not compile.
    std::vector<float> Beliefs(const char* text) {
        bnode* node = NodeFromText(text);
        if (!node || CompileJunctionTree_bn(net, false, true, false)) return {};
        const float* beliefs = ComputeNodeBeliefs_bn(node);
        return beliefs ? std::vector<float>(beliefs, beliefs + node->var.numstates) : std::vector<float>{};
    }

    // Each text's table and parents are on the node made from that text.
    void ExpectEachNameItsOwnNode(const SameLegalNameCase& c) {
        SCOPED_TRACE(std::string(c.a) + (c.bfirst ? " after " : " before ") + c.b);
        ExpectNoErrors();
        ASSERT_NE(NodeFromText(c.a), NodeFromText(c.b));
        const std::vector<float> a = Beliefs(c.a), b = Beliefs(c.b), child = Beliefs("C");
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 2u);
        ASSERT_EQ(child.size(), 2u);
        EXPECT_NEAR(a[0], 0.2, 1e-6);
        EXPECT_NEAR(b[0], 0.6, 1e-6);
        EXPECT_NEAR(child[0], 0.6 * 0.9 + 0.4 * 0.3, 1e-6);
        EXPECT_NEAR(child[1], 0.6 * 0.1 + 0.4 * 0.7, 1e-6);
    }

    TempDir dir;
    bnet* net = nullptr;
    bnet* twin = nullptr;
};

