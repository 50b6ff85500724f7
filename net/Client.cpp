#include "net/Client.h"

#include "net/Socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace {
const net::Side joinSide{" has accepted your game.", false};
}

client::client(net::Window& window, std::shared_ptr<tk::HandOff> ui) : Connection(window, std::move(ui)) {}

client::~client()
{
    join();
}

void client::Execute()
{
    startHandOff(0);
    net::Settings settings;
    if (!readSettings(settings))
        return;

    net::Socket sock = openSocket();
    if (!sock.valid())
        return;

    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = ::inet_addr(settings.joinAddress.c_str());
    host.sin_port = htons(static_cast<std::uint16_t>(settings.joinPort));
    if (::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&host), sizeof host) != 0)
        return fail(net::lastError());

    const std::string address = net::dotted(host.sin_addr);
    statusText = "Connected to game " + address + ":" + std::to_string(settings.joinPort & 0xFFFF);
    showStatus();

    // The greeting carries the nickname as it is now, not as it was when joining began.
    if (!readSettings(settings) || !send(sock.fd(), net::greeting(settings.playerName)))
        return;
    serve(sock.fd(), address, joinSide);
}
