#include "platform/win32/process_token.h"

#include "platform/win32/system_error.h"

unique_token OwnToken(DWORD access) {
    unique_token token;
    if (!OpenProcessToken(GetCurrentProcess(), access, token.put())) ThrowLastError();
    return token;
}

std::vector<BYTE> ProcessUserSid() {
    const unique_token token = OwnToken(TOKEN_QUERY);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) ThrowLastError();
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
}
