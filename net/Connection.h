#pragma once

#include "net/Protocol.h"
#include "net/Socket.h"
#include "net/Wake.h"
#include "net/Events.h"
#include "thread/Thread.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// Nothing leaves sooner than this after a text: a peer that takes one receive for one message
// would otherwise read what follows as the text's tail.
constexpr std::chrono::milliseconds textGap{100};
// How long a message that may be whole but may still go on (a text, "7 1" of "7 14") waits
// for more: the kernel's smoothed round trip of the connection plus four times its variation,
// as its retransmission timer counts them, within these bounds. A text waits at least 20 ms
// (the rest of a long one may follow in segments sent back to back), a move 3 ms, since it
// must reach the board without delay; neither waits longer than 300 ms, which a round trip
// across an ocean stays under. Whatever comes later than that is the rest of a text (see
// Cutter), or a new message.
constexpr std::chrono::milliseconds textPause{20};
constexpr std::chrono::milliseconds movePause{3};
constexpr std::chrono::milliseconds longestPause{300};
// A greeting with nothing after its kind byte waits this long for a name: a peer that writes
// the kind byte alone has the rest held by Nagle's algorithm for a round trip, or up to the
// receiver's delayed acknowledgement (500 ms at most), and an empty name is rare.
constexpr std::chrono::milliseconds barePause{1000};
// The wait for a held message of this kind, from the round trip and its variation in
// microseconds.
std::chrono::milliseconds holdTime(Kind kind, long rtt, long rttVariation);
// A peer's name is shown with at most this many characters (not bytes): room for any nickname people use,
// while a chat line keeps space for what was said.
constexpr std::size_t nameShown = 32;
// A send that makes no progress for this long ends the connection.
constexpr std::chrono::milliseconds sendLimit{30000};

// What differs between the hosting and the joining side of the connection.
struct Side {
    bool answersGreeting; // the host answers the first greeting with its own
};

// What a connection brought before it was served: the messages cut from it so far, in order,
// and its cutter, which may hold the start of the next one until `heldUntil`.
struct Arrival {
    Cutter cutter;
    std::vector<Message> messages;
    std::chrono::steady_clock::time_point heldUntil{};
};

// One game connection served in the background: the state shared with the window, the
// loop on the socket and the hand-offs. Made for one game and never reused. The thread waits
// only in poll, on its socket together with a wake-up that a queued message or the stop
// request signals, so both take effect at once.
class Connection : public tk::Thread {
public:
    // Mailboxes, written on the user-interface thread. Everything queued leaves in the
    // order it was queued.
    void queueChat(const std::string& text);
    void queueMove(const std::string& text);
    void requestRestart(); // a restart requested again before it has left is one request
    // The stop request: the thread ends at once, cutting short any wait.
    void stop() override;
    // Ends the connection once everything queued so far has been sent.
    void leave();
    // How long a send may make no progress before the connection is given up (`sendLimit`).
    void setSendLimit(std::chrono::milliseconds limit) { sendLimit_ = limit.count(); }

    std::atomic<bool> running{true};
    std::atomic<bool> connected{false};
    std::atomic<bool> restartRequest{false};

protected:
    Connection(Events& window, std::shared_ptr<tk::HandOff> ui);

    // A hand-off that changes the window: it runs only while this is the current connection.
    void handOff(const std::function<void()>& step);
    // The start hand-off: the side's colour, and black to move. False when the thread cannot
    // go on (no wake-up descriptor: the failure has been shown).
    bool begin(int myColor);
    // Reads the window's settings on the user-interface thread; false when the window is gone.
    bool readSettings(Settings& out);

    void showStatus();
    // The failure procedure: " Error: " + `error` on the status line, and the thread stops.
    void fail(const std::string& error);
    // A non-blocking IPv4 stream socket with address reuse on; invalid after the failure
    // procedure has run.
    Socket openSocket();
    // Waits until `fd` is ready for `events`, the wake-up is signalled or `ms` have passed
    // (-1: no limit); true when `fd` is ready.
    bool wait(int fd, short events, int ms);
    // The same for several descriptors: true when one of `fds` is ready.
    bool wait(std::vector<pollfd>& fds, int ms);
    // Sends one message; a failure clears `connected` and runs the failure procedure. False
    // also when a stop request cut it short.
    bool send(int fd, const Message& m);

    // Serves the connection until it ends, beginning with what `arrived` before.
    void serve(int fd, const std::string& peerAddress, const Side& side, Arrival arrived = {});
    // How long the message the cutter holds waits for more on the connection `fd`.
    static std::chrono::milliseconds holdFor(int fd, const Cutter& cutter);
    // On this thread, once the peer's first greeting has been handed to the window.
    virtual void greeted() {}
    Events& window() { return window_; }

    std::string errorText;
    std::string statusText;
    std::string chatLine;
    std::string peerName; // as the first greeting gave it

private:
    // Reads a text's bytes and hands on what was received.
    void receive(Message m, const Side& side);
    void dispatch(const Message& m, const Side& side);
    // The rest of the peer's last text, which came after that text was handed on.
    void joined(const Message& m, const Side& side);
    // Sends what may leave now; the milliseconds until the rest may leave, or -1.
    int outgoingPass(int fd);
    void push(Message m);

    Events& window_;
    Wake wake_;
    std::mutex outboxLock_;
    std::deque<Message> outbox_;
    std::chrono::steady_clock::time_point quietUntil_{}; // the gap after the last text
    std::atomic<long long> sendLimit_{sendLimit.count()};
    std::atomic<bool> leaving_{false};
    bool greeted_ = false; // the peer has greeted on this connection
    std::string text_;       // the bytes of the peer's last text, rest included
    bool namesPeer_ = false; // that text is the first greeting
};

} // namespace net
