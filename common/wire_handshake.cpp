#include "common/wire_handshake.h"

#include <iterator>

namespace wire {
namespace {

constexpr std::uint32_t op_connect = 1;
constexpr std::uint32_t op_attach = 19;
constexpr std::uint32_t connect_version2 = 2;
constexpr std::uint32_t arch_generic = 1;
constexpr std::uint32_t ptype_rpc = 2;
constexpr std::uint32_t ptype_batch_send = 3;
constexpr std::uint32_t ptype_lazy_send = 5;
constexpr std::uint32_t version_flag = 0x8000;
// The user identification's items: a tag byte, a length byte, the data.
constexpr std::uint8_t cnct_user = 1;
constexpr std::uint8_t cnct_host = 4;
constexpr std::uint8_t cnct_user_verification = 6;
constexpr std::uint8_t cnct_plugin_name = 8;
constexpr std::uint8_t cnct_plugin_list = 10;
constexpr std::uint8_t cnct_client_crypt = 11;
// The client's wire encryption level, a little-endian word: a 2.5 client
// cannot encrypt at all.
constexpr std::uint8_t WireCryptDisabled[] = {0, 0, 0, 0};
// A plugin name that no server has: the server never runs a check for it,
// so nothing is tried, failed or counted against this machine.
constexpr const char* NoSuchPlugin = "Ustawnik";
constexpr const char* LegacyPlugin = "Legacy_Auth";
constexpr int FirstCurrentVersion = 13;
constexpr int LastCurrentVersion = 20;
// Plainly this program, never a real account or machine.
constexpr const char* ProbeUser = "ustawnik";
constexpr const char* ProbeHost = "ustawnik";
// An error response carries at most this many status items.
constexpr int MaxStatusItems = 64;
constexpr std::size_t MaxErrorText = 200;

struct Offer {
    std::uint32_t version, minType, maxType, weight;
};

void PutInt(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutBuffer(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data) {
    PutInt(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), (4 - data.size() % 4) % 4, 0);
}

void PutItem(std::vector<std::uint8_t>& out, std::uint8_t tag, const std::string& text) {
    out.push_back(tag);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

using Items = std::vector<std::uint8_t>;

std::vector<std::uint8_t> ConnectRequest(const std::vector<Offer>& offers, const Items& more = {}) {
    std::vector<std::uint8_t> identification;
    PutItem(identification, cnct_user, ProbeUser);
    PutItem(identification, cnct_host, ProbeHost);
    PutItem(identification, cnct_user_verification, "");
    identification.insert(identification.end(), more.begin(), more.end());
    std::vector<std::uint8_t> out;
    PutInt(out, op_connect);
    PutInt(out, op_attach);
    PutInt(out, connect_version2);
    PutInt(out, arch_generic);
    PutBuffer(out, {});  // no database
    PutInt(out, static_cast<std::uint32_t>(offers.size()));
    PutBuffer(out, identification);
    for (const Offer& o : offers) {
        PutInt(out, o.version);
        PutInt(out, arch_generic);
        PutInt(out, o.minType);
        PutInt(out, o.maxType);
        PutInt(out, o.weight);
    }
    return out;
}

// Reads big-endian words and padded buffers, never past the bytes given;
// `short_` is set once the bytes ran out, `foreign` once a length cannot be.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Int(std::uint32_t& v) {
        if (size_ - pos_ < 4) return Short();
        v = std::uint32_t{data_[pos_]} << 24 | std::uint32_t{data_[pos_ + 1]} << 16 |
            std::uint32_t{data_[pos_ + 2]} << 8 | data_[pos_ + 3];
        pos_ += 4;
        return true;
    }
    // A buffer's bytes, appended to `text` as printable ASCII when asked.
    bool Buffer(std::string* text = nullptr) {
        std::uint32_t length = 0;
        if (!Int(length)) return false;
        if (length > AnswerCapacity) {
            foreign = true;
            return false;
        }
        const std::size_t padded = length + (4 - length % 4) % 4;
        if (size_ - pos_ < padded) return Short();
        if (text) {
            for (std::size_t i = 0; i < length && text->size() < MaxErrorText; ++i) {
                const std::uint8_t c = data_[pos_ + i];
                text->push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
            }
        }
        pos_ += padded;
        return true;
    }
    std::size_t Position() const { return pos_; }
    bool short_ = false;
    bool foreign = false;

private:
    bool Short() {
        short_ = true;
        return false;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

bool KnownOperation(std::uint32_t op) {
    switch (static_cast<Operation>(op)) {
    case Operation::Accept:
    case Operation::Reject:
    case Operation::Response:
    case Operation::ContinueAuthentication:
    case Operation::AcceptWithData:
    case Operation::ConditionalAccept:
        return true;
    }
    return false;
}

// The version word is a 16-bit value, sign-extended by some servers.
bool ReadAccept(Reader& r, ConnectAnswer& a) {
    std::uint32_t version = 0;
    if (!r.Int(version) || !r.Int(a.architecture) || !r.Int(a.type)) return false;
    const std::uint32_t high = version >> 16;
    a.version = static_cast<int>(version & 0x7FFF);
    a.flagged = (version & version_flag) != 0;
    if ((high != 0 && high != 0xFFFF) || a.version == 0) r.foreign = true;
    return !r.foreign;
}

bool ReadStatus(Reader& r, ConnectAnswer& a) {
    for (int item = 0; item < MaxStatusItems; ++item) {
        std::uint32_t kind = 0, value = 0;
        if (!r.Int(kind)) return false;
        switch (kind) {
        case 0:  // the end
            return true;
        case 1:  // an error code
            if (!r.Int(value)) return false;
            a.errorCodes.push_back(value);
            break;
        case 2:   // a text
        case 3:   // a text the client gave
        case 5:   // a text already interpreted
        case 19:  // an SQL state
            if (!a.errorText.empty() && a.errorText.size() < MaxErrorText) a.errorText += ' ';
            if (!r.Buffer(&a.errorText)) return false;
            break;
        case 4:   // a number
        case 7:   // an operating system's error number (Unix)
        case 15:  // the same (NeXT)
        case 17:  // the same (Windows)
        case 18:  // a warning's code
            if (!r.Int(value)) return false;
            break;
        default:
            r.foreign = true;
            return false;
        }
    }
    r.foreign = true;  // no status is that long
    return false;
}

bool ReadBody(Reader& r, ConnectAnswer& a) {
    std::uint32_t ignored = 0;
    switch (a.operation) {
    case Operation::Reject:
        return true;
    case Operation::Accept:
        return ReadAccept(r, a);
    case Operation::AcceptWithData:
    case Operation::ConditionalAccept:
        // The accept, then the authentication's data, plugin, whether done, keys.
        return ReadAccept(r, a) && r.Buffer() && r.Buffer(&a.plugin) && r.Int(ignored) && r.Buffer();
    case Operation::ContinueAuthentication:
        // Data, plugin, the server's plugin list, keys.
        return r.Buffer() && r.Buffer(&a.plugin) && r.Buffer() && r.Buffer();
    case Operation::Response:
        // The object's handle, a blob identifier, data, then the status.
        return r.Int(ignored) && r.Int(ignored) && r.Int(ignored) && r.Buffer() && ReadStatus(r, a);
    }
    return false;
}

}  // namespace

const std::vector<std::uint8_t>& LegacyConnectRequest() {
    static const std::vector<std::uint8_t> request = ConnectRequest({
        {8, ptype_rpc, ptype_batch_send, 2},
        {10, ptype_rpc, ptype_batch_send, 4},
        {version_flag | 11, ptype_rpc, ptype_lazy_send, 6},
        {version_flag | 12, ptype_rpc, ptype_lazy_send, 8},
    });
    return request;
}

namespace {
std::vector<Offer> CurrentOffers() {
    std::vector<Offer> offers;
    for (int v = FirstCurrentVersion; v <= LastCurrentVersion; ++v)
        offers.push_back({version_flag | static_cast<std::uint32_t>(v), ptype_rpc, ptype_lazy_send,
                          static_cast<std::uint32_t>(2 * (v - FirstCurrentVersion + 1))});
    return offers;
}

Items CryptItem() {
    Items items;
    items.push_back(cnct_client_crypt);
    items.push_back(sizeof WireCryptDisabled);
    items.insert(items.end(), std::begin(WireCryptDisabled), std::end(WireCryptDisabled));
    return items;
}
}  // namespace

const std::vector<std::uint8_t>& GenerationConnectRequest() {
    static const std::vector<std::uint8_t> request = ConnectRequest(CurrentOffers(), CryptItem());
    return request;
}

const std::vector<std::uint8_t>& LegacyLoginConnectRequest() {
    static const std::vector<std::uint8_t> request = [] {
        Items items;
        PutItem(items, cnct_plugin_name, NoSuchPlugin);
        PutItem(items, cnct_plugin_list, LegacyPlugin);
        const Items crypt = CryptItem();
        items.insert(items.end(), crypt.begin(), crypt.end());
        return ConnectRequest(CurrentOffers(), items);
    }();
    return request;
}

bool OffersVersion(const std::vector<std::uint8_t>& request, int version) {
    if (&request == &LegacyConnectRequest() || request == LegacyConnectRequest())
        return version == 8 || version == 10 || version == 11 || version == 12;
    return version >= FirstCurrentVersion && version <= LastCurrentVersion;
}

std::string ErrorCodeText(std::uint32_t code) {
    switch (code) {
    case LoginFailed: return "nieznany użytkownik lub złe hasło";
    case NoMatchingAuthentication: return "logowanie odrzucone: brak pasującej metody uwierzytelniania";
    case WireCryptIncompatible: return "niezgodne wymagania szyfrowania połączenia";
    }
    return "kod błędu " + std::to_string(code);
}

ConnectAnswer ParseConnectAnswer(const std::uint8_t* data, std::size_t size) {
    ConnectAnswer a;
    // Every operation code here fits in the word's last byte: a first byte
    // that is not zero (a text, a greeting) is no answer at once.
    const std::size_t head = size < 4 ? size : 4;
    for (std::size_t i = 0; i < head; ++i) {
        const bool last = i == 3;
        if ((!last && data[i] != 0) || (last && !KnownOperation(data[i]))) {
            a.state = ConnectAnswer::State::NotThisProtocol;
            return a;
        }
    }
    Reader r(data, size);
    std::uint32_t op = 0;
    if (!r.Int(op)) return a;
    a.operation = static_cast<Operation>(op);
    const bool whole = ReadBody(r, a);
    if (r.foreign || (!whole && size >= AnswerCapacity) || r.Position() > AnswerCapacity)
        a.state = ConnectAnswer::State::NotThisProtocol;
    else
        a.state = whole ? ConnectAnswer::State::Whole : ConnectAnswer::State::Incomplete;
    if (a.state != ConnectAnswer::State::Whole) {
        a.version = 0;
        a.flagged = false;
        a.errorCodes.clear();
        a.errorText.clear();
        a.plugin.clear();
    }
    return a;
}

}  // namespace wire
