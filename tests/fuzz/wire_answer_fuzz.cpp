// libFuzzer target: the database server's connect answer parser, and the
// reading of the answers to the three requests, on any bytes. Properties
// that can fail, not only crashes:
// - an answer read as its bytes arrive, however they are split, reads once
//   whole as the whole answer does, and bytes after it change nothing;
// - answers made by an encoder of its own (both forms of the version word,
//   every kind of status item) read back whole with their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "common/wire_handshake.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Same(const wire::ConnectAnswer& a, const wire::ConnectAnswer& b) {
    return a.state == b.state && a.operation == b.operation && a.version == b.version && a.flagged == b.flagged &&
           a.architecture == b.architecture && a.type == b.type && a.errorCodes == b.errorCodes &&
           a.errorText == b.errorText && a.plugin == b.plugin;
}

wire::ConnectAnswer Parse(const Bytes& b) { return wire::ParseConnectAnswer(b.data(), b.size()); }

void CheckSplits(const std::uint8_t* data, std::size_t size) {
    // The first length at which the answer is no longer a prefix: what a
    // reader reading as bytes arrive stops at.
    for (std::size_t n = 0; n <= size; ++n) {
        const wire::ConnectAnswer at = wire::ParseConnectAnswer(data, n);
        if (at.state == wire::ConnectAnswer::State::Incomplete) continue;
        if (at.state == wire::ConnectAnswer::State::Whole) {
            // Anything after it changes nothing.
            if (!Same(at, wire::ParseConnectAnswer(data, size))) std::abort();
        }
        return;
    }
}

// A small reader of the fuzzer's bytes for the encoder.
struct Source {
    const std::uint8_t* data;
    std::size_t size, pos = 0;
    std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

void Put(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutText(Bytes& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), (4 - text.size() % 4) % 4, 0);
}

void CheckEncoded(Source& s) {
    const int version = 10 + s.Byte() % 11;
    const bool flagged = version >= 11;
    const std::uint32_t word = (flagged ? 0x8000u : 0u) | static_cast<std::uint32_t>(version);
    const std::uint32_t versionWord = s.Byte() % 2 ? (word | 0xFFFF0000u) : word;  // sign-extended or not
    const std::string plugin = s.Byte() % 2 ? "Legacy_Auth" : "Srp";
    Bytes out;
    wire::ConnectAnswer expected;
    expected.state = wire::ConnectAnswer::State::Whole;
    switch (s.Byte() % 5) {
    case 0:
        Put(out, 3);
        Put(out, versionWord), Put(out, 1), Put(out, 5);
        expected = {expected.state, wire::Operation::Accept, version, flagged, 1, 5, {}, {}, {}};
        break;
    case 1:
    case 2: {
        const bool conditional = s.Byte() % 2;
        Put(out, conditional ? 98 : 94);
        Put(out, versionWord), Put(out, 1), Put(out, 5);
        PutText(out, ""), PutText(out, plugin), Put(out, 0), PutText(out, "");
        expected = {expected.state, conditional ? wire::Operation::ConditionalAccept : wire::Operation::AcceptWithData,
                    version, flagged, 1, 5, {}, {}, plugin};
        break;
    }
    case 3:
        Put(out, 92);
        PutText(out, ""), PutText(out, plugin), PutText(out, ""), PutText(out, "");
        expected = {expected.state, wire::Operation::ContinueAuthentication, 0, false, 0, 0, {}, {}, plugin};
        break;
    default: {
        Put(out, 9);
        Put(out, 0), Put(out, 0), Put(out, 0), PutText(out, "");
        expected.operation = wire::Operation::Response;
        const int items = s.Byte() % 6;
        for (int i = 0; i < items; ++i) {
            static const std::uint32_t kinds[] = {1, 2, 3, 4, 5, 7, 15, 17, 18, 19};
            const std::uint32_t kind = kinds[s.Byte() % 10];
            Put(out, kind);
            if (kind == 2 || kind == 3 || kind == 5 || kind == 19) {
                const std::string text = "t" + std::to_string(i);
                PutText(out, text);
                if (!expected.errorText.empty()) expected.errorText += ' ';
                expected.errorText += text;
            } else {
                const std::uint32_t value = 335544320u + s.Byte();
                Put(out, value);
                if (kind == 1) expected.errorCodes.push_back(value);
            }
        }
        Put(out, 0);
    }
    }
    if (!Same(Parse(out), expected)) std::abort();
    CheckSplits(out.data(), out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wire::ConnectAnswer a = wire::ParseConnectAnswer(data, size);
    if (a.state == wire::ConnectAnswer::State::Whole) {
        if (size == 0 || a.errorText.size() > 256 || a.plugin.size() > 256) std::abort();
        if (a.version < 0 || a.version > 0x7FFF) std::abort();
    } else if (a.version != 0 || !a.errorText.empty() || !a.plugin.empty()) {
        std::abort();
    }
    CheckSplits(data, size);
    Source source{data, size};
    CheckEncoded(source);
    // The same bytes as the three replies, cut at the first two bytes' values.
    const std::size_t cut1 = size ? data[0] % (size + 1) : 0;
    const std::size_t cut2 = size > 1 ? cut1 + data[1] % (size - cut1 + 1) : cut1;
    const TcpReply legacy{TcpReply::End::TimeUp, Bytes(data, data + cut1)};
    const TcpReply generation{TcpReply::End::Closed, Bytes(data + cut1, data + cut2)};
    const TcpReply login{TcpReply::End::Whole, Bytes(data + cut2, data + size)};
    if (const auto answer = ClassifyServerAnswer(legacy, generation, &login)) {
        if (ServerAnswerText(*answer).empty()) std::abort();
        // Only a server that speaks protocol 13 says anything of the login.
        if (answer->legacyLogin && answer->kind != ServerAnswer::Kind::Firebird3OrNewer &&
            answer->kind != ServerAnswer::Kind::RefusesLegacyClients)
            std::abort();
    }
    return 0;
}
