// Message delivery: one broadcast reaching 1,000 registered listeners, as a level full
// of game elements sees at "race start" or "reset".
#include "core/MessageNames.h"
#include "core/MessageServer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Each listener only counts what reaches it, so the measured time is nearly all the server's own
// delivery work. Listeners are registered before the timed loop and unregistered before their
// vector is destroyed.
class Counter : public MessageListener {
public:
    intptr_t OnMessage(int, void*) override {
        ++received;
        return 0;
    }
    long received = 0;
};

void BroadcastToListeners(benchmark::State& state) {
    MessageServer* server = MessageServer::Instance();
    server->Init();
    // Sized once and never grown, so the listeners' addresses stay valid while registered.
    std::vector<Counter> listeners(static_cast<size_t>(state.range(0)));
    for (Counter& listener : listeners) {
        listener.Register();
    }
    int message = messages::kRaceStart.Id();
    for (auto _ : state) {
        server->SendMessage(0, message, nullptr);
    }
    for (Counter& listener : listeners) {
        server->UnregisterListener(&listener);
    }
    server->Shutdown();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Inverting the rate gives seconds per delivery: a 10 us broadcast to 1,000 listeners shows as
    // 10 ns.
    state.counters["per_listener"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BroadcastToListeners)->Arg(1000);

BENCHMARK_MAIN();
