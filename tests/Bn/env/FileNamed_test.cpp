/*
 * Exercises FileNamed_pz, which turns a name into a file spec listed in an environment's filespecs
 * array. The first tests follow a good call: the name is copied, the spec takes the next index,
 * and freeing one lowers numfilespecs. The others follow refusals, which take two routes. A bad
 * environment can hold no report, so that fault goes to the log, while a bad name is reported on
 * the environment under the function's name. Both give null and add nothing to the list.
 */
#include "Bn/env/FileNamed.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "support/ApiFixture.h"

namespace {

class FileNamedTest : public ApiFixture {};

TEST_F(FileNamedTest, MakesAListedFileSpecOverACopy) {
    char name[] = "nets/Asia.dne";
    filespec* fs = FileNamed_pz(name, env);
    ASSERT_NE(fs, nullptr);
    // Changing the caller's buffer after the call shows that the spec owns a copy. Had it kept the
    // pointer, its name would now read "Xets/Asia.dne".
    name[0] = 'X';
    EXPECT_EQ(fs->type, FILESPEC_TYPE);
    EXPECT_STREQ(fs->name, "nets/Asia.dne");
    EXPECT_STREQ(fs->namepart, "Asia.dne");
    EXPECT_EQ(fs->env, env);
    EXPECT_EQ(fs->chan, nullptr);
    EXPECT_EQ(fs->filenum, -1);
    ASSERT_EQ(env->numfilespecs, 1);
    EXPECT_EQ(fs->index, 0);
    EXPECT_EQ(env->filespecs[0], fs);
    EXPECT_EQ(apiname_pz, nullptr);
    EXPECT_EQ(lasterror_sy(env), nullptr);

    filespec* second = FileNamed_pz("other.cas", env);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->index, 1);
    // With two specs listed, freeing the first must also take it out of the environment, so the
    // count goes from 2 to 1.
    freefilespec_ut(fs);
    EXPECT_EQ(env->numfilespecs, 1);
}

// A file spec can name a file of the running application, so a link record is accepted.
TEST_F(FileNamedTest, AcceptsALinkEnvironment) {
    // The flag is raised only around the call and lowered before the asserts, so the rest of the
    // test sees a local environment again.
    env->isappl = true;
    filespec* fs = FileNamed_pz("remote.dne", env);
    env->isappl = false;
    EXPECT_NE(fs, nullptr);
    EXPECT_EQ(lasterror_sy(env), nullptr);
}

TEST_F(FileNamedTest, EnvironmentFaultsAreLoggedAndGiveNull) {
    // The faults are put on copies by value, so env itself stays usable and can be asked below
    // whether anything was reported on it.
    environ_pz damaged = *env;
    damaged.type = DELETED_TYPE;
    environ_pz unstarted = *env;
    unstarted.startstage = 30;
    struct Case {
        environ_pz* record;
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "NULL passed for >-enviro (error 5100)"},
        {&damaged, "damaged or deleted >-enviro passed (error 5139)"},
        {&unstarted, "this function called before InitTarvek_bn (error 5101)"},
    };
    for (const Case& c : cases) {
        // The start value is a pointer that is not null, so the null checked below must have come
        // from the call.
        filespec* fs = reinterpret_cast<filespec*>(1);
        std::string log = LoggedBy([&] { fs = FileNamed_pz("a.dne", c.record); });
        EXPECT_EQ(fs, nullptr) << c.logged;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    EXPECT_EQ(lasterror_sy(env), nullptr);
    EXPECT_EQ(env->numfilespecs, 0);
    EXPECT_EQ(apiname_pz, nullptr);
}

TEST_F(FileNamedTest, BadNamesAreShownUnderTheFunctionsName) {
    ShowMessages(true);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "bad file name passed; it is NULL"},
        {"", "bad file name passed; it is empty"},
    };
    // Reported from QuickCheck up: a NULL or empty name would make a file spec over nothing.
    for (CheckingLevel level : {QuickCheck, RegularCheck, CompleteCheck}) {
        ArgumentChecking_pz(level, env);
        for (const Case& c : cases) {
            EXPECT_EQ(FileNamed_pz(c.name, env), nullptr) << c.text;
            rept* report = lasterror_sy(env);
            ASSERT_NE(report, nullptr) << c.text;
            EXPECT_EQ(report->number, -5537);
            EXPECT_STREQ(report->text, c.text);
            EXPECT_STREQ(report->apiname, "FileNamed_pz");
            EXPECT_EQ(report->displayed, DIALOG_BOX);
            // Each report is deleted so that lasterror_sy in the next round can only find one made
            // by that round.
            deleterept_sy(report);
        }
    }
    EXPECT_EQ(env->numfilespecs, 0);
}

// The frame of the function, seen from a call made inside another.
TEST_F(FileNamedTest, NestedInsideAnotherCall) {
    ShowMessages(true);
    // ApiCall_bn makes Outer_bn the function in progress while the lambda calls FileNamed_pz. The
    // overlap is reported as -5114, yet the inner call still does its work, and apiname_pz is null
    // again once both have ended.
    filespec* fs = ApiCall_bn<filespec*>("Outer_bn", FULL_FRAME, nullptr, [] { return true; },
                                         [&] { return FileNamed_pz("inner.dne", env); });
    ASSERT_NE(fs, nullptr);
    EXPECT_STREQ(fs->name, "inner.dne");
    EXPECT_EQ(apiname_pz, nullptr);
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5114);
    EXPECT_STREQ(report->text,
                 "Calling a Tarvek API function FileNamed_pz before the previous one Outer_bn is "
                 "finished.  If multi-threading, must wait before calling");
}

// Without checking nothing is reported, but nothing unsafe is made either.
TEST_F(FileNamedTest, NoCheckRefusesSilently) {
    ArgumentChecking_pz(NoCheck, env);
    std::string log = LoggedBy([&] {
        EXPECT_EQ(FileNamed_pz("a.dne", nullptr), nullptr);
        EXPECT_EQ(FileNamed_pz(nullptr, env), nullptr);
        EXPECT_EQ(FileNamed_pz("", env), nullptr);
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(lasterror_sy(env), nullptr);
    EXPECT_NE(FileNamed_pz("a.dne", env), nullptr);
}

// A light-frame function: it still answers once the memory reserve is spent.
TEST_F(FileNamedTest, RunsWithTheReserveSpent) {
    // Only a request of exactly MEMRESERVE_SIZE_UT bytes fails, so the reserve cannot be had while
    // the small allocations for the spec still succeed.
    memsystemfails_ut = [](size_t size) { return size == MEMRESERVE_SIZE_UT; };
    initmemory_ut(false);
    EXPECT_NE(FileNamed_pz("a.dne", env), nullptr);
    EXPECT_EQ(lasterror_sy(env), nullptr);
}

}  // namespace
