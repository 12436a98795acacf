// What the case-file tests share: the started system with a temporary folder, the
// process-wide format settings put back after each test, a small net of every kind of node
// a case file holds (named states, unnamed states, thresholds, state values, a bare real),
// file specs freed with the test, and node lists by name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/env/Environ.h"
#include "support/ApiFixture.h"
#include "support/TempDir.h"

// A: yes, no. B: Low, High, "Very high". C: three unnamed states. R: real with thresholds
// 0, 1, 3, 10. V: off, on with the state values 0 and 1. X: real without thresholds.
inline const char* const CASE_NET_TEXT = R"(// ~->[DNET-1]->~
bnet Cases {
node A { kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); };
node B { kind = NATURE; discrete = TRUE; states = (Low, High, Very_high); parents = (); };
node C { kind = NATURE; discrete = TRUE; numstates = 3; parents = (); };
node R { kind = NATURE; discrete = FALSE; levels = (0, 1, 3, 10); parents = (); };
node V { kind = NATURE; discrete = TRUE; states = (off, on); levels = (0, 1); parents = (); };
node X { kind = NATURE; discrete = FALSE; parents = (); };
};
)";

class CaseFileFixture : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        ReloadNet();
    }
    // The net afresh, as the file gives it.
    void ReloadNet() {
        if (net) FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(CASE_NET_TEXT, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
        // A state name no net file could hold, as case files may quote.
        char** states = Node("B")->var.states;
        freemem_ut(states[2]);
        states[2] = newstr_ut("Very high");
    }
    void TearDown() override {
        for (filespec* fs : specs_) freefilespec_ut(fs);
        for (bndlist* list : lists_) {
            list->freearray();
            delete list;
        }
        if (net) FreeNetWithViews_bn(net);
        CaseFileDelimChar_pz = '\t';
        MissingDataChar_pz = '*';
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name) const { return FindNodeNamed_bn(name, net); }

    // A list of the named nodes; "" stands for a NULL entry.
    bndlist* List(std::initializer_list<const char*> names) {
        auto* list = new bndlist();
        for (const char* name : names) list->add(*name ? Node(name) : nullptr);
        lists_.push_back(list);
        return list;
    }

    // A file spec of the path (in the temporary folder when relative).
    filespec* Spec(const std::string& name) {
        const std::string path = name[0] == '/' ? name : dir.file(name);
        filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env);
        specs_.push_back(fs);
        return fs;
    }

    std::string Path(const std::string& name) const { return dir.file(name); }

    TempDir dir;
    bnet* net = nullptr;

  private:
    std::vector<filespec*> specs_;
    std::vector<bndlist*> lists_;
};
