// A STUN server reduced to what a router's self-check needs: every Binding Request on UDP port
// 3478 of the given address is answered from the same socket with the XOR-MAPPED-ADDRESS it
// came from. Runs until killed. For the simulated home network only.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(3478);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (argc != 2 || ::inet_pton(AF_INET, argv[1], &at.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        std::perror("stun_responder ADDRESS");
        return 1;
    }
    for (;;) {
        unsigned char in[1024], out[32];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 20 || in[0] != 0x00 || in[1] != 0x01)
            continue; // not a Binding Request
        std::memcpy(out, in, 20);
        out[0] = 0x01; // Binding Success Response
        out[1] = 0x01;
        out[2] = 0;
        out[3] = 12; // one attribute of 4 + 8 bytes
        const unsigned char attribute[4] = {0x00, 0x20, 0x00, 0x08}; // XOR-MAPPED-ADDRESS
        std::memcpy(out + 20, attribute, 4);
        const std::uint16_t port = ntohs(from.sin_port) ^ 0x2112;
        const std::uint32_t address = ntohl(from.sin_addr.s_addr) ^ 0x2112A442;
        const unsigned char value[8] = {0, 1, std::uint8_t(port >> 8), std::uint8_t(port), std::uint8_t(address >> 24),
                                        std::uint8_t(address >> 16), std::uint8_t(address >> 8), std::uint8_t(address)};
        std::memcpy(out + 24, value, 8);
        ::sendto(fd, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&from), size);
    }
}
