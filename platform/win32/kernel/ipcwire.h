// The records exchanged over a process's message socket, and which messages may cross.
// Sender and receiver run on the same machine, so fields are in the machine's byte order.
#pragma once
#include "ipc.h"

#include <cstdint>

namespace win32::ipc::wire
{

constexpr uint32_t kRequestMagic = 0x514D5642u; // "BVMQ"
constexpr uint32_t kReplyMagic = 0x524D5642u;   // "BVMR"
constexpr uint16_t kVersion = 1;

// One message to one window; the COPYDATA bytes (payloadSize of them) follow the header.
struct RequestHeader
{
    uint32_t magic;
    uint16_t version;
    uint16_t headerSize; // sizeof(RequestHeader): lets a later version grow the header
    uint32_t target;     // window handle value
    uint32_t msg;
    uint64_t wParam;
    int64_t lParam;       // 0 for WM_COPYDATA: the receiver points it at its own copy
    uint64_t copyDataTag; // COPYDATASTRUCT::dwData
    uint32_t payloadSize; // COPYDATASTRUCT::cbData; 0 for every other message
    uint32_t senderPid;
    uint32_t flags;
    uint32_t reserved0;
    uint64_t reserved1;
};
static_assert(sizeof(RequestHeader) == 64);

constexpr uint32_t kFlagCopyData = 1u;

enum class Status : uint16_t
{
    Handled = 0,
    AccessDenied = 1, // the peer runs as another user
    BadRequest = 2,   // malformed header or lengths that do not fit the message
    TooLarge = 3,     // payload above kMaxCopyDataBytes
    NotCarried = 4,   // a message whose parameters cannot cross processes
    NoSuchWindow = 5, // the target is not a live window of the receiving process
    NoHandler = 6,    // the receiver has no window system to deliver to
    Busy = 7,         // too many requests at once, or no memory for the payload
    Failed = 8,       // the handler failed
};

struct ReplyHeader
{
    uint32_t magic;
    uint16_t version;
    uint16_t status;
    uint32_t reserved;
    int64_t result;
};
static_assert(sizeof(ReplyHeader) == 24);

// True when a message can be sent to another process. Messages whose parameters point to data
// never cross, since the receiver would take a foreign address for its own: WM_COPYDATA is
// rebuilt, the layer's private messages and the application ranges (WM_APP and registered
// messages) carry plain values, and so do the few system messages below (WM_SYSCOMMAND's lParam
// is a screen point). The class-defined range from WM_USER is refused: the standard controls put
// pointer-carrying messages there.
inline bool IsCarriedMessage(UINT msg)
{
    constexpr UINT kWmNull = 0x0000, kWmClose = 0x0010, kWmSysCommand = 0x0112;
    constexpr UINT kWmApp = 0x8000;
    if (msg == WM_COPYDATA || (msg >= kFirstPrivateMessage && msg <= kLastPrivateMessage))
        return true;
    if (msg == kWmNull || msg == kWmClose || msg == kWmSysCommand)
        return true;
    return msg >= kWmApp && msg <= 0xFFFFu;
}

} // namespace win32::ipc::wire
