#pragma once

#include "net/Protocol.h"
#include "net/Socket.h"
#include "net/Window.h"
#include "toolkit/Thread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// The longest a connection thread waits for its peer before it looks at its own mailboxes and
// its stop request again.
constexpr int pollMs = 100;

// What differs between the hosting and the joining side of the poll loop.
struct Side {
    const char* greetingWording;  // " has joined your game." or " has accepted your game."
    bool answersGreeting;         // the host answers every greeting with its own
};

// One game connection served in the background: the state shared with the window, the
// poll loop and the hand-offs. Made for one game and never reused.
class Connection : public tk::Thread {
public:
    ~Connection() override;

    // Mailboxes, written on the user-interface thread. Everything queued leaves in the
    // order it was queued.
    void queueChat(const std::string& text);
    void queueMove(const std::string& text);
    void requestRestart(); // a restart requested again before it has left is one request
    // What waits to be sent, in order.
    std::vector<Message> queued();
    // The stop request: the thread ends by itself within about 100 ms.
    virtual void stop();

    std::atomic<bool> running{true};
    std::atomic<bool> connected{false};
    std::atomic<bool> restartRequest{false};

protected:
    Connection(Window& window, std::shared_ptr<tk::HandOff> ui);

    // A hand-off that changes the window: it runs only while this is the current connection.
    void handOff(const std::function<void()>& step);
    // The start hand-off: the side's colour, and black to move.
    void startHandOff(int myColor);
    // Reads the window's settings on the user-interface thread; false when the window is gone.
    bool readSettings(Settings& out);

    void showError();
    void showStatus();
    void showChat();
    // The failure procedure: `error` on the status line, and the loop stops.
    void fail(const std::string& error);
    // An IPv4 stream socket with address reuse on; invalid after the failure procedure has run.
    Socket openSocket();
    // Sends one message; a failure clears `connected` and runs the failure procedure.
    bool send(int fd, const Message& m);

    void serve(int fd, const std::string& peerAddress, const Side& side);

    std::string errorText;
    std::string statusText;
    std::string chatLine;
    std::string peerName;

private:
    void dispatch(int fd, const Message& m, const Side& side);
    void outgoingPass(int fd);
    void applyMove(const std::string& payload);

    Window& window_;
    std::mutex outboxLock_;
    std::deque<Message> outbox_;
};

} // namespace net
