// Asks a database port on this machine's network (a test namespace) the three
// connect requests side by side, as the program does, with Linux sockets.
//   wire_capture capture HOST FOLDER   writes legacy.bin, generation.bin and
//                                      login.bin: the bytes answered to each request
//   wire_capture time HOST N           the exchange N times: its median and
//                                      slowest time in milliseconds, and the
//                                      column's text
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "common/wire_handshake.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int BoundMilliseconds = 500;

struct Connection {
    int fd = -1;
    const std::vector<std::uint8_t>* request = nullptr;
    bool sent = false;
    TcpReply reply;
    bool done = false;
};

void Finish(Connection& c, TcpReply::End end) {
    c.reply.end = end;
    c.done = true;
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
}

std::vector<TcpReply> Exchange(const std::string& host) {
    std::vector<Connection> cs(3);
    cs[0].request = &wire::LegacyConnectRequest();
    cs[1].request = &wire::GenerationConnectRequest();
    cs[2].request = &wire::LegacyLoginConnectRequest();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(3050);
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) {
        std::fprintf(stderr, "not an address: %s\n", host.c_str());
        std::exit(2);
    }
    for (Connection& c : cs) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
            Finish(c, TcpReply::End::NotConnected);
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(BoundMilliseconds);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Connection*> owners;
        for (Connection& c : cs) {
            if (c.done) continue;
            fds.push_back({c.fd, static_cast<short>(c.sent ? POLLIN : POLLOUT), 0});
            owners.push_back(&c);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (fds.empty()) break;
        if (left <= 0) {
            for (Connection* c : owners) Finish(*c, c->sent ? TcpReply::End::TimeUp : TcpReply::End::NotConnected);
            break;
        }
        if (poll(fds.data(), fds.size(), static_cast<int>(left)) < 0) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            Connection& c = *owners[i];
            if (!fds[i].revents) continue;
            if (!c.sent) {
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0 ||
                    send(c.fd, c.request->data(), c.request->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(c.request->size())) {
                    Finish(c, TcpReply::End::NotConnected);
                    continue;
                }
                c.sent = true;
                continue;
            }
            std::uint8_t buffer[wire::AnswerCapacity];
            const std::size_t room = wire::AnswerCapacity - c.reply.bytes.size();
            const ssize_t got = recv(c.fd, buffer, room, 0);
            if (got <= 0) {
                Finish(c, TcpReply::End::Closed);
                continue;
            }
            c.reply.bytes.insert(c.reply.bytes.end(), buffer, buffer + got);
            if (wire::IsWholeOrForeign(c.reply.bytes))
                Finish(c, TcpReply::End::Whole);
            else if (c.reply.bytes.size() >= wire::AnswerCapacity)
                Finish(c, TcpReply::End::Full);
        }
    }
    return {cs[0].reply, cs[1].reply, cs[2].reply};
}

const char* EndName(TcpReply::End end) {
    switch (end) {
    case TcpReply::End::NotConnected: return "not-connected";
    case TcpReply::End::Whole: return "whole";
    case TcpReply::End::Closed: return "closed";
    case TcpReply::End::Full: return "full";
    case TcpReply::End::TimeUp: return "time-up";
    case TcpReply::End::Stopped: return "stopped";
    }
    return "?";
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string Text(const std::vector<TcpReply>& r) {
    const auto answer = ClassifyServerAnswer(r[0], r[1], &r[2]);
    return answer ? ServerAnswerText(*answer) : "(stopped)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: wire_capture capture HOST FOLDER | time HOST N\n", stderr);
        return 2;
    }
    const std::string mode = argv[1], host = argv[2];
    if (mode == "capture") {
        const std::vector<TcpReply> r = Exchange(host);
        const char* names[] = {"legacy", "generation", "login"};
        for (int i = 0; i < 3; ++i) {
            std::ofstream(std::string(argv[3]) + "/" + names[i] + ".bin", std::ios::binary)
                .write(reinterpret_cast<const char*>(r[i].bytes.data()), static_cast<std::streamsize>(r[i].bytes.size()));
            std::printf("%s: %s %s\n", names[i], EndName(r[i].end), Hex(r[i].bytes).c_str());
        }
        std::printf("text: %s\n", Text(r).c_str());
        return 0;
    }
    const int n = std::atoi(argv[3]);
    std::vector<double> times;
    std::string text;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        const std::vector<TcpReply> r = Exchange(host);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        text = Text(r);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.2f ms, slowest %.2f ms over %d, \"%s\"\n", host.c_str(), times[times.size() / 2],
                times.back(), n, text.c_str());
    return 0;
}
