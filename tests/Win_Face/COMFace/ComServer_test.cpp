// The server's start: registration options as the command line's last word, registration
// over a temporary XDG home, and the idle monitor only for a server started for automation.
#include "Win_Face/COMFace/ComServer.h"

#include "Platform/automation/Objects.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/FaceState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

class ComServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        StartedByCom_fc = false;
    }
    void TearDown() override {
        StopComServer_fc(true);
        StartedByCom_fc = false;
    }
    bool registered() const { return std::filesystem::exists(serviceFilePath(comids_fc::BUS_NAME)); }
    TempDir home;
};

TEST_F(ComServerTest, OnlyAWholeLastWordIsAnOption) {
    struct Case {
        std::vector<std::string> words;
        int result;
        bool embedded;
    };
    const Case cases[] = {
        {{"-RegServer"}, 0, false},
        {{"/regserver"}, 0, false},
        {{"net.dne", "-REGSERVER"}, 0, false},
        {{"-RegServer", "x"}, 1, false},
        {{"/home/u/RegServer"}, 1, false},
        {{"/home/u/Embedding"}, 1, false},
        {{"-Embedding"}, 1, true},
        {{"-Embedding", "net.dne"}, 1, false},
        {{}, 1, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& w : c.words) joined += w + " ";
        SCOPED_TRACE(joined);
        std::string why;
        EXPECT_EQ(StartComServer_fc(c.words, &why), c.result);
        EXPECT_EQ(StartedByCom_fc.load(), c.embedded);
        EXPECT_EQ(serverModule().monitorRunning(), c.embedded); // a user-started server runs none
        EXPECT_TRUE(registered()); // every start registers
        StopComServer_fc(c.result == 1);
        StartedByCom_fc = false;
    }
}

// A name of its own is taken only below the common one, so that no start can make a
// program serve privately under the common name or another program's.
TEST(OwnBusName, OnlyANameBelowTheCommonOneIsTaken) {
    const struct {
        const char* given;
        const char* taken;
    } cases[] = {
        {"org.tarvek.Tarvek.Viewer.p42", "org.tarvek.Tarvek.Viewer.p42"},
        {"org.tarvek.Tarvek", ""},
        {"org.tarvek.Tarvek.", ""},
        {"org.tarvek.TarvekViewer", ""},
        {"org.tarvek.Exchange.Tarvek", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(OwnBusNameOf_fc(c.given), c.taken) << (c.given ? c.given : "(none)");
}

TEST_F(ComServerTest, UnregisteringRemovesWhatRegisteringWrote) {
    std::string why;
    ASSERT_EQ(StartComServer_fc({"-RegServer"}, &why), 0);
    EXPECT_EQ(busNameOfClass(comids_fc::CLSID_Application), comids_fc::BUS_NAME);
    EXPECT_EQ(busNameOfClass(comids_fc::CLSID_Sensitivity), comids_fc::BUS_NAME); // all seven classes
    ASSERT_EQ(StartComServer_fc({"-unregserver"}, &why), 0);
    EXPECT_FALSE(registered());
    EXPECT_EQ(busNameOfClass(comids_fc::CLSID_Application), "");
}

TEST_F(ComServerTest, AFailedRegistrationGivesMinusOne) {
    WriteWholeFile(home.file("data"), "a file where the folder should be");
    std::string why;
    EXPECT_EQ(StartComServer_fc({"-RegServer"}, &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(StartComServer_fc({}, &why), 1); // a normal start goes on without it
}

TEST_F(ComServerTest, OnlyTheApplicationClassCanBeCreated) {
    std::string why;
    ASSERT_EQ(StartComServer_fc({}, &why), 1);
    ObjectRef made;
    EXPECT_EQ(createLocal(comids_fc::CLSID_Application, "", made), result::Ok);
    EXPECT_EQ(createLocal(comids_fc::CLSID_Application, comids_fc::IID_IBNet, made), result::NoInterface);
    EXPECT_EQ(createLocal(comids_fc::CLSID_Streamer, "", made), result::ClassNotAvailable);
    StopComServer_fc(true);
    EXPECT_EQ(createLocal(comids_fc::CLSID_Application, "", made), result::ClassNotAvailable);
}

} // namespace
