// Runs a program with an argument vector (no shell) and waits for it: the bus tests start
// the program under test and second clients of their own this way.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Its wait status, -1 when it could not be started; `started` gets its process id.
inline int RunAndWait(const std::vector<std::string>& words, pid_t* started = nullptr) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (started) *started = pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}
