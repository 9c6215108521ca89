#pragma once
// The ad client's network thread: every libcurl call of the HTTP backend's transfers is
// made here, so the network never costs the game's frame. The backend hands it transfers
// to start and kinds to abort through one queue, and takes back what finished through
// another; the lock is held only for those hand-overs, never while curl works. Nothing
// here logs or reads the backend's state: the backend judges the outcomes on its own
// thread, inside ADS_NetUpdate.
//
// Stopped (Stop), the thread is joined and the transfers stay; Turn then runs them on the
// caller's thread (the close's last report).
#include "kit/adclient/detail/transfer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kit::adclient::detail {

// A finished transfer, as the backend needs it.
struct TransferOutcome {
    Transfer::Kind kind = Transfer::Kind::kZone;
    uint32_t handle = 0;
    bool started = true; // false: curl would not take it (nothing was sent)
    Failure failure = Failure::kNone;
    long httpStatus = 0;
    std::vector<uint8_t> body;
};

class NetworkThread {
public:
    explicit NetworkThread(const Limits& limits) : limits(limits) {}
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Makes the transfers' multi handle and starts the thread; false when either fails.
    bool Start();
    // Joins the thread; the queued and running transfers stay for Turn.
    void Stop();

    // Queued for the thread, which starts them in the order given.
    void Submit(Transfer::Kind kind, uint32_t handle, TransferRequest request);
    void Abort(Transfer::Kind kind);
    // The transfers finished since the last call, oldest first.
    std::vector<TransferOutcome> TakeFinished();
    // The last error of the multi handle as text (empty while there is none), cleared.
    std::string TakeStall();

    // One turn of the transfers: the queued orders, the transfers' progress, then a wait
    // of at most waitMs for the network (a new order ends it early).
    void Turn(int waitMs);

private:
    struct Order {
        bool abort = false;
        Transfer::Kind kind = Transfer::Kind::kZone;
        uint32_t handle = 0;
        TransferRequest request;
    };

    void Run();
    void Carry(Order& order);
    void CollectFinished();
    void RemoveAll();

    const Limits limits;
    CURLM* multi = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Transfer>> running; // the thread's own

    std::mutex handOver; // guards the three below
    std::vector<Order> orders;
    std::vector<TransferOutcome> finished;
    std::string stall;
};

} // namespace kit::adclient::detail
