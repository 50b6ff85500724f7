/*
 * Turns a host name into an IPv4 address, either blocking in the calling thread or on a detached
 * thread. The background look-up writes its result into a shared state under a lock, then signals
 * the wake whose descriptor the caller can poll. The caller then fetches the result with answer().
 */
#include "net/Lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace net {

namespace {

bool underInvalid(std::string name)
{
    // Case and one trailing dot don't count: "Foo.INVALID." becomes "foo.invalid" and matches.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.ends_with('.'))
        name.pop_back();
    return name == "invalid" || name.ends_with(".invalid");
}

} // namespace

bool resolveIPv4(const std::string& name, in_addr& address, std::string& error)
{
    // c_str() would end at an embedded NUL, so a different, shorter name would be looked up.
    if (name.find('\0') != std::string::npos || underInvalid(name)) {
        error = ::gai_strerror(EAI_NONAME);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        // EAI_SYSTEM means the reason is in errno.
        error = code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
        return false;
    }
    // The AF_INET hint makes this cast valid; the first result is copied out before the list is
    // freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

bool numeric(const std::string& text)
{
    // Also true for empty text and for "1.2", so it does not prove a valid address.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

struct NameLookup::State {
    Wake wake;
    mutable std::mutex lock;
    bool done = false;
    bool found = false;
    in_addr address{};
    std::string error;
};

NameLookup::NameLookup(const std::string& name, const NameResolver& resolver) : state_(std::make_shared<State>())
{
    const auto finish = [](State& state, bool found, in_addr address, const std::string& error) {
        std::lock_guard lock(state.lock);
        state.done = true;
        state.found = found;
        state.address = address;
        state.error = error;
        state.wake.signal();
    };
    if (!state_->wake.valid()) {
        finish(*state_, false, {}, std::strerror(state_->wake.error()));
        return;
    }
    try {
        // Captures copies, since the thread may outlive both the caller's arguments and this
        // object.
        std::thread([state = state_, name, resolver, finish] {
            in_addr address{};
            std::string error;
            const bool found = resolver(name, address, error);
            finish(*state, found, address, error);
        }).detach();
    } catch (const std::system_error& e) {
        // No thread started, so the failure itself becomes the answer.
        finish(*state_, false, {}, std::strerror(e.code().value()));
    }
}

NameLookup::~NameLookup() = default;

int NameLookup::fd() const
{
    return state_->wake.fd();
}

bool NameLookup::answer(bool& found, in_addr& address, std::string& error) const
{
    std::lock_guard lock(state_->lock);
    // The outputs stay untouched until then.
    if (!state_->done)
        return false;
    found = state_->found;
    address = state_->address;
    error = state_->error;
    return true;
}

} // namespace net
