// The ad client's network thread (kit/adclient/detail/network.h).
#include "kit/adclient/detail/network.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace kit::adclient::detail {

namespace {

// How long the thread sleeps in curl's wait with nothing to do; a new order, a socket
// or one of curl's own timers wakes it sooner.
constexpr int kIdleWaitMs = 100;

} // namespace

// The order matters: Stop joins the thread first, since the thread uses running without a lock;
// RemoveAll then detaches each transfer; the multi handle goes last, and is null when Start was
// never called.
NetworkThread::~NetworkThread() {
    Stop();
    RemoveAll();
    if (multi)
        curl_multi_cleanup(multi);
}

bool NetworkThread::Start() {
    multi = curl_multi_init();
    if (!multi)
        return false;
    try {
        // If the thread cannot be created, the multi handle stays for the destructor to free.
        thread = std::thread(&NetworkThread::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void NetworkThread::Stop() {
    // Lets the destructor call Stop again after an explicit one; joining a thread twice would
    // throw.
    if (!thread.joinable())
        return;
    // Set before the wakeup, so the thread sees it once its wait returns instead of sleeping
    // through another one.
    stopping = true;
    curl_multi_wakeup(multi);
    thread.join();
}

void NetworkThread::Submit(Transfer::Kind kind, uint32_t handle, TransferRequest request) {
    {
        std::lock_guard<std::mutex> lock(handOver);
        orders.push_back({false, kind, handle, std::move(request)});
    }
    curl_multi_wakeup(multi);
}

// Shares the queue with Submit, so the order holds: submit, abort, submit of one kind leaves only
// the second transfer running. Outcomes already in finished are not withdrawn.
void NetworkThread::Abort(Transfer::Kind kind) {
    {
        std::lock_guard<std::mutex> lock(handOver);
        orders.push_back({true, kind, 0, {}});
    }
    curl_multi_wakeup(multi);
}

std::vector<TransferOutcome> NetworkThread::TakeFinished() {
    std::vector<TransferOutcome> taken;
    std::lock_guard<std::mutex> lock(handOver);
    taken.swap(finished);
    return taken;
}

std::string NetworkThread::TakeStall() {
    std::string taken;
    std::lock_guard<std::mutex> lock(handOver);
    taken.swap(stall);
    return taken;
}

void NetworkThread::Run() {
    while (!stopping)
        Turn(kIdleWaitMs);
}

void NetworkThread::Turn(int waitMs) {
    std::vector<Order> taken;
    {
        std::lock_guard<std::mutex> lock(handOver);
        // Emptied by a swap so that Carry runs unlocked: it takes handOver itself when curl
        // refuses a transfer, and locking a std::mutex twice on one thread would deadlock.
        taken.swap(orders);
    }
    for (Order& order : taken)
        Carry(order);
    int stillRunning = 0;
    const CURLMcode code = curl_multi_perform(multi, &stillRunning);
    CollectFinished();
    if (code != CURLM_OK) {
        std::lock_guard<std::mutex> lock(handOver);
        stall = curl_multi_strerror(code);
    }
    // An order queued after the swap above is not left waiting: its wakeup ends this wait, and the
    // next turn picks it up.
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
}

void NetworkThread::Carry(Order& order) {
    if (order.abort) {
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->GetKind() != order.kind) {
                ++it;
                continue;
            }
            // Detached before the erase, which destroys the Transfer and its easy handle. An
            // aborted transfer leaves no outcome.
            curl_multi_remove_handle(multi, (*it)->Easy());
            it = running.erase(it);
        }
        return;
    }
    auto transfer = std::make_unique<Transfer>(order.kind, order.handle, limits, order.request);
    if (!transfer->Started() || curl_multi_add_handle(multi, transfer->Easy()) != CURLM_OK) {
        // A refused order is answered through finished as well, so the backend learns of it from
        // TakeFinished.
        TransferOutcome refused;
        refused.kind = order.kind;
        refused.handle = order.handle;
        refused.started = false;
        refused.failure = Failure::kTransport;
        std::lock_guard<std::mutex> lock(handOver);
        finished.push_back(std::move(refused));
        return;
    }
    running.push_back(std::move(transfer));
}

void NetworkThread::CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto it = std::find_if(running.begin(), running.end(), [&](const std::unique_ptr<Transfer>& t) {
            return t->Easy() == message->easy_handle;
        });
        if (it == running.end())
            continue;
        // Moved out before the erase, so the transfer lives until its outcome is built.
        std::unique_ptr<Transfer> done = std::move(*it);
        running.erase(it);
        // Copied before the handle is removed, because curl's message does not outlive
        // curl_multi_remove_handle.
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, done->Easy());
        TransferOutcome outcome;
        outcome.kind = done->GetKind();
        outcome.handle = done->Handle();
        outcome.failure = done->Finish(result);
        outcome.httpStatus = done->HttpStatus();
        outcome.body = std::move(done->TakeBody());
        std::lock_guard<std::mutex> lock(handOver);
        finished.push_back(std::move(outcome));
    }
}

void NetworkThread::RemoveAll() {
    for (auto& transfer : running)
        curl_multi_remove_handle(multi, transfer->Easy());
    running.clear();
}

} // namespace kit::adclient::detail
