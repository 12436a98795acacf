// A started environment with the automation class registered and one `Application` made
// through the local activation route; members are invoked through the dispatch, and the
// trace lines of the calls are read back from the message log.
#pragma once

#include "ViewModel/ViewModel.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class ComMembersFixture : public StartedEnvFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn(); // as the program does: new nets come with a view
        StartedEnvFixture::SetUp();
        StartRecordHandles_fc();
        platform::registerClassObject(comids_fc::CLSID_Application, "Application", CreateApplication_fc);
        ASSERT_EQ(platform::createLocal(comids_fc::CLSID_Application, "", app), platform::result::Ok);
        LogMessagesTo(logdir.file("log.txt").c_str());
    }
    void TearDown() override {
        app.reset();
        platform::revokeAllClassObjects();
        FreeAutomationNets_fc();
        StartedEnvFixture::TearDown();
        UnregisterViewModel_vn();
    }
    platform::ResultCode call(const platform::ObjectRef& o, const char* member, uint8_t kind,
                              std::vector<platform::Value> args, platform::Value* out = nullptr) {
        platform::Value result;
        platform::clearErrorRecord();
        platform::ResultCode code = o->table().invokeNamed(*o.get(), member, kind, args, result);
        if (out) *out = result;
        return code;
    }
    // The result of a call that must succeed.
    platform::Value get(const platform::ObjectRef& o, const char* member, uint8_t kind = platform::Get,
                        std::vector<platform::Value> args = {}) {
        platform::Value result;
        EXPECT_EQ(call(o, member, kind, std::move(args), &result), platform::result::Ok) << member;
        return result;
    }
    platform::ObjectRef made(const platform::ObjectRef& o, const char* member, std::vector<platform::Value> args) {
        return get(o, member, platform::Method, std::move(args)).object;
    }
    // The description of the last failed call ("" for none).
    static std::string description() {
        std::optional<platform::ErrorRecord> r = platform::takeErrorRecord();
        return r ? r->description : "";
    }
    // The trace names logged since the last look.
    std::vector<std::string> traces() {
        std::string log = ReadWholeFile(logdir.file("log.txt"));
        std::vector<std::string> names;
        std::istringstream lines(log.substr(seen));
        seen = log.size();
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("COM: ", 0) == 0) names.push_back(line.substr(5));
        return names;
    }
    static platform::Value reals(std::vector<double> xs) {
        std::vector<platform::Value> v;
        for (double x : xs) v.push_back(platform::Value::real8(x));
        return platform::Value::arrayOf(platform::Kind::Double, std::move(v));
    }
    static platform::Value ints(std::vector<int32_t> xs) {
        std::vector<platform::Value> v;
        for (int32_t x : xs) v.push_back(platform::Value::int32(x));
        return platform::Value::arrayOf(platform::Kind::Int32, std::move(v));
    }
    platform::ObjectRef newnet(const char* name) { return made(app, "NewBNet", {platform::Value::utf8(name)}); }
    platform::ObjectRef newnode(const platform::ObjectRef& net, const char* name, int32_t states) {
        return made(net, "NewNode", {platform::Value::utf8(name), platform::Value::int32(states), platform::Value::int32(0)});
    }
    void link(const platform::ObjectRef& parent, const platform::ObjectRef& child) {
        ASSERT_EQ(call(child, "AddLink", platform::Method, {platform::Value::objectOf(parent)}), platform::result::Ok);
    }
    // The code of a call, as unsigned for readable failures, and that of a report number.
    uint32_t code(const platform::ObjectRef& o, const char* member, uint8_t kind, std::vector<platform::Value> args = {},
                  platform::Value* out = nullptr) {
        return static_cast<uint32_t>(call(o, member, kind, std::move(args), out));
    }
    static uint32_t report(int32_t number) { return static_cast<uint32_t>(ComResultOfReport_fc(number)); }
    static bnode* nodeof(const platform::ObjectRef& n) { return static_cast<BNodeObj_fc*>(n.get())->node.get<bnode>(); }
    static bnet* netof(const platform::ObjectRef& n) { return static_cast<BNetObj_fc*>(n.get())->net.get<bnet>(); }
    static std::string text(const platform::Value& v) { return platform::toUtf8(v.deref().text); }
    platform::ObjectRef app;
    TempDir logdir;
    size_t seen = 0;
};
