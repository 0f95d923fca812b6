/*
 * Tests AuthorizationExecuteWithPrivileges on the simulated machine. A tool installed in the
 * process table runs after a prompt that sim::MacAuthorization records; it keeps the user's real
 * uid and gets euid 0, and its output is read back through the returned pipe. The answer set on
 * the service decides between success, cancel and deny. A missing tool, a user who is not an
 * administrator and a failure injected into AuthorizationCreate each give their own status. The
 * fixture's Execute creates a reference, executes, drains and closes the pipe, then frees the
 * reference in that order, and returns only the execute status.
 */
#include "host/mac/Authorization.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "host/mac/posix_process.h"
#include "host/mac/posix_stdio.h"
#include "host/sim/MacAuthorization.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacAuthorizationCalls : public mactest::MacTest {
protected:
    sim::MacAuthorization& service() { return machine->State<sim::MacAuthorization>(); }
    // Passes two arguments, the second with a space in it, to show that each argument reaches the
    // tool whole. Output is kept only when a string is given.
    OSStatus Execute(const char* tool, std::string* output = nullptr) {
        AuthorizationRef reference = nullptr;
        EXPECT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &reference), errAuthorizationSuccess);
        char* arguments[] = {const_cast<char*>("one"), const_cast<char*>("two words"), nullptr};
        FILE* pipe = nullptr;
        OSStatus status = AuthorizationExecuteWithPrivileges(reference, tool, kAuthorizationFlagDefaults, arguments, &pipe);
        // The pipe is read and closed only on success; a failed call leaves no pipe behind.
        if (status == errAuthorizationSuccess && pipe) {
            char buffer[256];
            size_t got;
            // Reads until fread returns 0, so the tool's whole output is taken before the pipe is
            // closed.
            while ((got = posix::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                if (output) output->append(buffer, got);
            posix::fclose(pipe);
        }
        // Runs on every path, failed execute included, so no reference is left behind.
        AuthorizationFree(reference, kAuthorizationFlagDestroyRights);
        return status;
    }
};

TEST_F(MacAuthorizationCalls, TheToolRunsWithEffectiveRootAfterThePrompt) {
    processes().Install("/usr/libexec/tool", [](sim::ProgramContext& context) {
        context.Write(1, "uid " + std::to_string(posix::getuid()) + " euid " + std::to_string(posix::geteuid()) + " " +
                             context.arguments()[1] + "|" + context.arguments()[2]);
        return 0;
    });
    std::string output;
    EXPECT_EQ(Execute("/usr/libexec/tool", &output), errAuthorizationSuccess);
    // uid 501 is the logged-in tester and euid 0 is root; "one|two words" shows each argument
    // arrived as a single word.
    EXPECT_EQ(output, "uid 501 euid 0 one|two words");
    auto prompts = service().Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].user, "tester");
    EXPECT_EQ(prompts[0].tool, "/usr/libexec/tool");
}

TEST_F(MacAuthorizationCalls, CancelDenyNonAdministratorsAndMissingTools) {
    processes().Install("/usr/libexec/tool", [](sim::ProgramContext&) { return 0; });
    service().SetAnswer(sim::MacAuthorization::Answer::Cancel);
    EXPECT_EQ(Execute("/usr/libexec/tool"), errAuthorizationCanceled);
    service().SetAnswer(sim::MacAuthorization::Answer::Deny);
    EXPECT_EQ(Execute("/usr/libexec/tool"), errAuthorizationDenied);
    service().SetAnswer(sim::MacAuthorization::Answer::Allow);
    EXPECT_EQ(Execute("/usr/libexec/none"), errAuthorizationToolExecuteFailure);
    // The guest is added with false, and is then refused with errAuthorizationDenied below, unlike
    // the tester.
    machine->State<sim::MacIdentity>().AddUser({"guest", 502, sim::MacIdentity::kStaff, "Guest", "/Users/guest"}, false);
    BecomeUser(502, sim::MacIdentity::kStaff, {sim::MacIdentity::kStaff});
    EXPECT_EQ(Execute("/usr/libexec/tool"), errAuthorizationDenied);
    // Each of the four Execute calls above prompted once, including the missing tool and the
    // guest's attempt.
    EXPECT_EQ(service().Prompts().size(), 4u);
    // Arms the failure table so a following AuthorizationCreate returns this status. It is cast to
    // uint32_t for the table and compared back as an OSStatus.
    machine->failures().Fail("AuthorizationCreate", static_cast<uint32_t>(-60008), 1);
    AuthorizationRef reference = nullptr;
    EXPECT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &reference), -60008);
}

}  // namespace
