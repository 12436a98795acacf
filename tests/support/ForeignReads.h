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
        net = ReadForeignNet_bn(path.c_str(), type, false);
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

    TempDir dir;
    bnet* net = nullptr;
    bnet* twin = nullptr;
};
