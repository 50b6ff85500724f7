/*
 * Runs a brain program as a child process and lets it play as a Player by exchanging lines of
 * text. A start forks the program onto one end of a socket pair; lines then go out without
 * blocking and come in under a deadline, until the child is killed and reaped. On top of this,
 * External holds the dialogue: START once, BEGIN or TURN for a move, and RESTART before another
 * match. It keeps its own record of taken cells, to refuse a repeated move from either side.
 * Cancelling combines an atomic flag with a pipe that wakes a waiting poll.
 */
#include "player/ExternalBrain.h"

#include "player/Gomocup.h"
#include "player/Player.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

namespace bot {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto StartTime = 5s;          // for a brain to load and answer START
constexpr auto Grace = 500ms;           // past its turn time before a brain counts as silent
constexpr auto EndTime = 300ms;         // for a brain to leave on END before it is killed

// Leaves -1 behind, so closing the same variable again does nothing; the clean-up paths rely on
// that.
void closeFd(int& f)
{
    if (f >= 0)
        ::close(f);
    f = -1;
}

// The meaning of si_status depends on si_code: an exit status in the first case, a signal number
// in the second.
std::string describe(const siginfo_t& end)
{
    if (end.si_code == CLD_EXITED)
        return "exit status " + std::to_string(end.si_status);
    if (end.si_code == CLD_KILLED || end.si_code == CLD_DUMPED)
        return std::string("signal ") + strsignal(end.si_status);
    return "unknown status";
}

} // namespace

std::vector<std::string> splitCommand(const std::string& command, std::string& error)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from `word`, so that an empty pair of quotes still counts as a word: a '' gives
    // two words, the second one empty. Quoted and plain parts that touch join up: a'b c'd is the
    // one word ab cd.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                word += command[++i];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // A backslash that ends the command has nothing to escape; it fails this test and is
            // kept as an ordinary character below.
            inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) {
        error = "unclosed quote in \"" + command + "\"";
        return {};
    }
    if (inWord)
        words.push_back(word);
    if (words.empty())
        error = "no brain command given";
    return words;
}

ExternalBrain::~ExternalBrain()
{
    stop();
}

bool ExternalBrain::start(const std::string& command, std::string& error)
{
    const std::vector<std::string> words = splitCommand(command, error);
    if (words.empty())
        return false;
    // The pointers lead into `words`, which must stay unchanged until exec. The array is built
    // before the fork because the child may not allocate memory.
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    int pair[2] = {-1, -1}, failure[2] = {-1, -1};
    // The reason is read from errno before the closes, which could overwrite it.
    const auto giveUp = [&](const char* what) {
        error = std::string(what) + std::strerror(errno);
        for (int* f : {&pair[0], &pair[1], &failure[0], &failure[1], &wake[0], &wake[1]})
            closeFd(*f);
        return false;
    };
    // Close-on-exec keeps these descriptors out of the brain; the copies that dup2 makes on 0 and
    // 1 do not carry the flag and stay open.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return giveUp("cannot make a socket pair: ");
    if (::pipe2(failure, O_CLOEXEC) != 0 || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return giveUp("cannot make a pipe: ");
    pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls here. Its own process group, so that whatever it starts
        // is killed with it.
        ::setpgid(0, 0);
        ::dup2(pair[1], 0);
        ::dup2(pair[1], 1);
        ::execvp(argv[0], argv.data());
        // Reached only when exec failed; the error number goes to the parent through the pipe.
        const int e = errno;
        ssize_t ignored = ::write(failure[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    if (pid < 0)
        return giveUp("cannot start a process: ");
    closeFd(pair[1]);
    // The parent's own writing end must go before the read below, which would otherwise never see
    // the end of the pipe.
    closeFd(failure[1]);
    fd = pair[0];
    // Set on both sides, so that it holds whichever runs first.
    ::setpgid(pid, pid);
    int e = 0;
    ssize_t n;
    // Waits for the outcome of exec: success closes the child's writing end and gives 0 bytes,
    // failure gives a whole error number.
    do
        n = ::read(failure[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    closeFd(failure[0]);
    if (n == sizeof e) {
        release();
        error = "cannot start \"" + words[0] + "\": " + std::strerror(e);
        return false;
    }
    return true;
}

// Loops because the socket may take only part of the line. MSG_NOSIGNAL makes a closed peer an
// error here instead of a SIGPIPE that would end the program.
bool ExternalBrain::send(const std::string& line, std::string& error)
{
    const std::string data = line + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
        // Never blocks: a brain that does not read its input is as broken as a silent one.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // A full socket and a closed one both come here, so the process itself is asked first
            // whether it has ended.
            if (!ended(error))
                error = "the brain does not read its input";
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool ExternalBrain::receive(std::string& line, std::chrono::milliseconds limit, std::string& error)
{
    // One fixed deadline for the whole call, so that skipped lines, wake-ups and pieces of a line
    // do not extend the limit.
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        // Comes before the checks for cancelling and time: one recv may bring several lines, and
        // one already held is handed out even then.
        if (std::optional<std::string> next = lines.next()) {
            line = std::move(*next);
            return true;
        }
        if (lines.overlong()) {
            error = "the brain wrote a line longer than " + std::to_string(LineReader::Longest) + " characters";
            return false;
        }
        // Rounded up, since with 0.4 ms left rounding down would give 0 and end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (cancelled) {
            error = "cancelled";
            return false;
        }
        if (left <= 0ms) {
            error = "the brain gave no answer within " + std::to_string(limit.count()) + " ms";
            return false;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        const int r = ::poll(p, 2, int(left.count()));
        if (r < 0 && errno != EINTR) {
            error = std::string("cannot wait for the brain: ") + std::strerror(errno);
            return false;
        }
        if (r <= 0)
            continue;
        // The pipe is emptied, or poll would return at once each time. The flag decides at the top
        // of the loop, so a byte left from an earlier cancel costs just one extra round.
        if (p[1].revents) {
            char drain[16];
            while (::read(wake[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        std::array<char, 1024> chunk;
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the other end is closed; `ended` replaces the plain message with how the
        // process went, if it can.
        if (n <= 0) {
            if (!ended(error))
                error = "the brain closed its output";
            return false;
        }
        lines.feed(chunk.data(), std::size_t(n));
    }
}

// Until this runs the flag stays set, and a receive that finds no line ready gives up at once.
void ExternalBrain::resume()
{
    cancelled = false;
    char drain[16];
    while (wake[0] >= 0 && ::read(wake[0], drain, sizeof drain) > 0) {
    }
}

void ExternalBrain::cancel()
{
    // The flag is set before the byte is written, so a woken receive finds it. If the receive has
    // checked the flag but not yet reached poll, the byte waits in the pipe and poll returns at
    // once. A full pipe loses nothing, as it is readable already.
    cancelled = true;
    if (wake[1] >= 0) {
        ssize_t ignored = ::write(wake[1], "x", 1);
        (void)ignored;
    }
}

bool ExternalBrain::exited(siginfo_t& end) const
{
    // With WNOHANG, waitid also returns 0 when the child still runs; the cleared si_pid then
    // differs from pid. WNOWAIT leaves the child for release() to reap.
    end = {};
    return pid > 0 && ::waitid(P_PID, pid, &end, WEXITED | WNOHANG | WNOWAIT) == 0 && end.si_pid == pid;
}

// Looks up to 20 times, 5 ms apart, so about 100 ms. On false `error` is untouched, and the caller
// fills in its own reason.
bool ExternalBrain::ended(std::string& error)
{
    // The brain may still be on its way out when its end of the socket closes.
    for (int i = 0; i < 20 && pid > 0; ++i) {
        siginfo_t end;
        if (exited(end)) {
            error = "the brain ended (" + describe(end) + ")";
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

void ExternalBrain::stop()
{
    if (pid > 0) {
        std::string ignored;
        siginfo_t end;
        // Waiting makes sense only if END went out; a brain that has left early ends the wait.
        // After release() pid is -1, so a second stop(), as from the destructor, sends nothing.
        if (send("END", ignored)) {
            const Clock::time_point deadline = Clock::now() + EndTime;
            while (!exited(end) && Clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
        }
    }
    release();
}

void ExternalBrain::release()
{
    // The whole group, even when the brain has ended by itself: whatever it started goes too.
    // The brain is reaped only after: until then its id, which is the group's, cannot pass to
    // another process.
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
    closeFd(fd);
    closeFd(wake[0]);
    closeFd(wake[1]);
}

namespace {

class External : public Player {
public:
    bool open(const std::string& command, std::chrono::milliseconds turn, std::string& error)
    {
        turnTime = turn;
        std::string answer;
        if (!brain.start(command, error) || !brain.send("START 15", error) || !brain.receive(answer, StartTime, error))
            return false;
        if (answer != "OK") {
            error = "the brain did not accept START 15: \"" + answer + "\"";
            return false;
        }
        // No answer is read for INFO; the next line expected is the reply to a move or to RESTART.
        return brain.send("INFO timeout_turn " + std::to_string(turn.count()), error);
    }

    bool newMatch(std::string& error) override
    {
        taken.fill(false);
        // Must come before the receive below, which would fail at once if the last match ended in
        // a cancel.
        brain.resume();
        // A brain that has had no BEGIN or TURN since its START or last RESTART still has an empty
        // board.
        if (!begun)
            return true;
        begun = false;
        if (!brain.send("RESTART", error))
            return false;
        // A move the brain was still thinking about when cancelled may come first.
        std::string answer;
        // Shared by all the lines skipped below; once it has passed, a limit of 0 still lets a
        // line already read through.
        const Clock::time_point deadline = Clock::now() + turnTime + Grace;
        do {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (!brain.receive(answer, std::max(left, 0ms), error))
                return false;
        } while (answer != "OK" && answer.find(',') != std::string::npos);
        // A line with a comma, such as 7,8, was passed over as a late move; anything else that is
        // not OK ends the loop and fails here.
        if (answer != "OK") {
            error = "the brain did not accept RESTART: \"" + answer + "\"";
            return false;
        }
        return true;
    }

    bool reply(std::optional<engine::Move> peer, engine::Move& ours, std::string& error) override
    {
        // Set before anything is sent, so that a turn that fails or is cancelled midway still
        // leads to a RESTART.
        begun = true;
        if (peer) {
            // onBoard() is tested first because it guards the index into `taken`.
            if (!peer->onBoard() || taken[at(*peer)]) {
                error = "the peer's move " + cellText(*peer) + " is not legal";
                return false;
            }
            taken[at(*peer)] = true;
        }
        std::string answer;
        // Without a move from the peer the brain is asked to open the game.
        if (!brain.send(peer ? "TURN " + cellText(*peer) : "BEGIN", error) || !brain.receive(answer, turnTime + Grace, error))
            return false;
        if (!readCell(answer, ours)) {
            error = "the brain answered \"" + answer + "\" instead of a move";
            return false;
        }
        if (taken[at(ours)]) {
            error = "the brain chose " + cellText(ours) + ", which is taken";
            return false;
        }
        taken[at(ours)] = true;
        return true;
    }

    void cancel() override { brain.cancel(); }

private:
    static int at(engine::Move m) { return m.x * engine::Size + m.y; }

    ExternalBrain brain;
    std::chrono::milliseconds turnTime{};
    std::array<bool, engine::Size * engine::Size> taken{};
    bool begun = false;
};

} // namespace

std::unique_ptr<Player> externalPlayer(const std::string& command, std::chrono::milliseconds turnTime, std::string& error)
{
    auto p = std::make_unique<External>();
    // On failure `p` is destroyed here, and its brain's destructor stops a child that was already
    // running.
    if (!p->open(command, turnTime, error))
        return nullptr;
    return p;
}

} // namespace bot
