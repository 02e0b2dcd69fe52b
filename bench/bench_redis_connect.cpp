// What TLS costs a connection to Redis on loopback, beside plain text: a new connection made,
// authenticated and answering one PING (as each client thread does at a main menu start: 0
// plain, 1 TLS with the context kept, 2 TLS with a new context read from the CA file, as a new
// client makes), and one command's round trip on an open connection. Each run starts its own
// Redis with the shipped configuration, as the tests do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../tests/net/RedisTestServer.h"
#include "platform/net/TlsContext.h"

namespace {

using namespace std::chrono_literals;
using namespace vaults;

enum Mode { kPlain = 0, kTls = 1, kTlsNewContext = 2 };

std::unique_ptr<test::RedisTestServer> StartServer(bool tls, benchmark::State& state) {
    auto server = std::make_unique<test::RedisTestServer>(tls ? test::Transport::Tls : test::Transport::Plain);
    if (!server->Start()) {
        state.SkipWithError(server->why().c_str());
        return nullptr;
    }
    return server;
}

void BM_ConnectAuthPing(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    auto server = StartServer(mode != kPlain, state);
    if (!server) return;
    const TlsSettings settings = server->ClientTls();
    std::string error;
    auto kept = mode == kTls ? TlsContext::Create(settings, error) : nullptr;
    for (auto _ : state) {
        RedisLink link;
        if (mode != kPlain) {
            auto ctx = mode == kTls ? kept : TlsContext::Create(settings, error);
            if (!ctx) return state.SkipWithError(error.c_str());
            link.UseTls(std::move(ctx), "127.0.0.1");
        }
        const auto deadline = RedisLink::After(5000ms);
        if (!link.Connect(server->endpoint(), deadline) || !link.Auth(MessagingSettings::kPublishUser, server->publishKey, deadline))
            return state.SkipWithError(link.error().c_str());
        auto pong = link.Command({"PING"}, deadline);
        if (!pong || pong->IsError()) return state.SkipWithError("no PONG");
    }
}
BENCHMARK(BM_ConnectAuthPing)->Arg(kPlain)->Arg(kTls)->Arg(kTlsNewContext)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PingOnAnOpenLink(benchmark::State& state) {
    auto server = StartServer(state.range(0) != kPlain, state);
    if (!server) return;
    auto link = server->Publisher();
    if (!link) return state.SkipWithError("cannot connect");
    for (auto _ : state) {
        auto pong = link->Command({"PING"}, RedisLink::After(5000ms));
        if (!pong || pong->IsError()) return state.SkipWithError("no PONG");
    }
}
BENCHMARK(BM_PingOnAnOpenLink)->Arg(kPlain)->Arg(kTls)->Iterations(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
