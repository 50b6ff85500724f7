#pragma once

#include <cstdint>
#include <string>

// What the dialogs read and change of the player's settings, and the one command they give.
class PlayerSettings {
public:
    virtual ~PlayerSettings() = default;

    virtual std::string playerName() const = 0;
    virtual void setPlayerName(const std::string& name) = 0;
    virtual std::int32_t serverPort() const = 0;
    virtual void setServerPort(std::int32_t port) = 0;
    // The game last joined, for the connect dialog to offer: no address before the first join.
    virtual std::string lastJoinAddress() const = 0;
    virtual std::int32_t lastJoinPort() const = 0;
    // Stops the current game and joins the one at this address and port.
    virtual void joinGame(const std::string& address, std::int32_t port) = 0;
};
