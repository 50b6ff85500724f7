#pragma once

// A brain program run as a child process, spoken to over a socket pair that is its standard
// input and output. Every read is bounded by a time-out and can be cancelled from another
// thread; the child (and anything it started) is killed and reaped when this object goes.

#include "player/Gomocup.h"

#include <sys/types.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace bot {

// Splits a command line into words as a shell would for plain words, 'single' and "double"
// quotes and backslashes, without running one; empty with `error` set when quotes are open.
std::vector<std::string> splitCommand(const std::string& command, std::string& error);

class ExternalBrain {
public:
    ExternalBrain() = default;
    ~ExternalBrain();
    ExternalBrain(const ExternalBrain&) = delete;
    ExternalBrain& operator=(const ExternalBrain&) = delete;

    bool start(const std::string& command, std::string& error);
    bool send(const std::string& line, std::string& error);
    // The next line the brain writes, without its line end, skipping MESSAGE and DEBUG lines.
    bool receive(std::string& line, std::chrono::milliseconds limit, std::string& error);
    void cancel();                                  // any thread: a waiting receive() gives up
    void resume();                                  // receive() waits again after a cancel()
    void stop();                                    // says END, then kills and reaps the child

private:
    // Whether the brain has ended, how in `end`; it is left unreaped.
    bool exited(siginfo_t& end) const;
    bool ended(std::string& error);
    void release();                                 // kills the group, reaps, closes

    pid_t pid = -1;                                 // the brain, also its process group's id, until reaped
    int fd = -1;
    int wake[2] = {-1, -1};
    LineReader lines;
    std::atomic<bool> cancelled{false};
};

} // namespace bot
