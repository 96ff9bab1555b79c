#pragma once
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <objbase.h>
#include <winhttp.h>
#include <winsvc.h>

#include <utility>

// One owner for every kind of system handle: the traits say which value is
// invalid and how to close it, so no logic ever calls a Close function itself.
// Every kind is listed here once, with its alias.
template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;
    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, Traits::Invalid());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::Invalid(); }
    void reset(Type h = Traits::Invalid()) {
        if (h_ != Traits::Invalid()) Traits::Close(h_);
        h_ = h;
    }
    // For a call that gives its handle through a pointer: what was held is
    // closed first, and what the call writes is owned from then on.
    Type* put() {
        reset();
        return &h_;
    }
    // Ownership passes to the caller; nothing is closed.
    [[nodiscard]] Type release() { return std::exchange(h_, Traits::Invalid()); }

private:
    Type h_ = Traits::Invalid();
};

struct KernelHandleTraits {  // CreateFile and friends: INVALID_HANDLE_VALUE
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};
// CreateProcess, the shell and CreateEvent give NULL, not INVALID_HANDLE_VALUE.
struct NullableKernelHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseHandle(h); }
};
struct ServiceHandleTraits {
    using Type = SC_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseServiceHandle(h); }
};
struct RegistryKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { RegCloseKey(h); }
};
struct LibraryTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};
struct FindHandleTraits {  // FindFirstFile: INVALID_HANDLE_VALUE, closed by FindClose
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};
struct GdiObjectTraits {
    using Type = HGDIOBJ;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { DeleteObject(h); }
};
struct IconTraits {
    using Type = HICON;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { DestroyIcon(h); }
};
struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() { return INVALID_SOCKET; }
    static void Close(Type s) { closesocket(s); }
};
struct InternetHandleTraits {  // WinHTTP's sessions, connections and requests
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { WinHttpCloseHandle(h); }
};
struct HashAlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashTraits {
    using Type = BCRYPT_HASH_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { BCryptDestroyHash(h); }
};

using unique_file = UniqueHandle<KernelHandleTraits>;
using unique_process = UniqueHandle<NullableKernelHandleTraits>;  // a process or a thread
using unique_event = UniqueHandle<NullableKernelHandleTraits>;
using unique_token = UniqueHandle<NullableKernelHandleTraits>;  // an access token
using unique_schandle = UniqueHandle<ServiceHandleTraits>;
using unique_hkey = UniqueHandle<RegistryKeyTraits>;
using unique_hmodule = UniqueHandle<LibraryTraits>;
using unique_gdiobj = UniqueHandle<GdiObjectTraits>;
using unique_find = UniqueHandle<FindHandleTraits>;
using unique_hicon = UniqueHandle<IconTraits>;
using unique_socket = UniqueHandle<SocketTraits>;
using unique_hinternet = UniqueHandle<InternetHandleTraits>;
using unique_bcrypt_algorithm = UniqueHandle<HashAlgorithmTraits>;
using unique_bcrypt_hash = UniqueHandle<HashTraits>;

// Memory the system allocated for the caller, for std::unique_ptr.
struct LocalFreeDeleter {
    void operator()(void* block) const { LocalFree(block); }
};
struct CoTaskMemDeleter {
    void operator()(void* block) const { CoTaskMemFree(block); }
};
