/*
 * Adapts a connection thread to the peer interface by forwarding calls to the thread it owns and
 * reading its state flags.
 */
#pragma once

#include "net/Connection.h"
#include "table/Peer.h"
#include "thread/Thread.h"

// A copy of the game across the network, through a connection thread (hosting or joining).
class NetworkPeer : public Peer {
public:
    explicit NetworkPeer(tk::Running<net::Connection> thread) : thread_(std::move(thread)) {}

    bool connected() const override { return thread_->connected; }
    // Both flags must be down: a thread still running without a connection has not ended, so
    // Table::gameOn() counts it as a game.
    bool ended() const override { return !thread_->running && !thread_->connected; }
    void sendMove(int column, int row) override;
    void sendChat(const std::string& text) override { thread_->queueChat(text); }
    void askNext() override { thread_->requestRestart(); }
    void leave() override { thread_->leave(); }
    void stop() override { thread_->stop(); }
    bool finished() const override { return thread_->finished(); }
    net::Connection* connection() const override { return thread_.get(); }

private:
    tk::Running<net::Connection> thread_;
};
