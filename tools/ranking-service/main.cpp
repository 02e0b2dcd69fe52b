// vaults-ranking: the service side of the online ranking.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RankingService.h"
#include "platform/net/MessagingSettings.h"
#include "platform/net/RedisLink.h"

namespace {

using namespace vaults;

constexpr const char* kUsage =
    "usage: vaults-ranking [--redis redis://HOST[:PORT]] [--settings FILE]\n"
    "\n"
    "Listens on my_channel and my_channel:fire, keeps the best score of every player in Redis\n"
    "and publishes the ten best on my_channel.\n"
    "\n"
    "  --redis URL      the Redis server (else messaging.url of the settings, else\n"
    "                   VAULTS_MESSAGING_URL, else redis://127.0.0.1:6379)\n"
    "  --settings FILE  a settings.json (else $VAULTS_SETTINGS)\n"
    "\n"
    "The password of the Redis user comes from VAULTS_SERVICE_PASSWORD or ranking_service.password\n"
    "of the settings, the user from VAULTS_SERVICE_USER or ranking_service.user (default\n"
    "vaults-ranking). It is never accepted on the command line, where other users could read it.\n";

void Log(std::string_view line) {
    std::fprintf(stderr, "vaults-ranking: %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string url, settingsFile;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        if ((a == "--redis" || a == "--settings") && i + 1 < args.size()) {
            (a == "--redis" ? url : settingsFile) = args[++i];
            continue;
        }
        std::fprintf(stderr, "vaults-ranking: unknown or incomplete argument %s\n\n%s", a.c_str(), kUsage);
        return 2;
    }

    const auto env = [&settingsFile](const char* name) -> const char* {
        if (std::strcmp(name, "VAULTS_SETTINGS") == 0 && !settingsFile.empty()) return settingsFile.c_str();
        return std::getenv(name);
    };
    MessagingSettings settings = MessagingSettings::Load("", env);
    for (const auto& p : settings.problems) Log(p);
    if (url.empty()) url = settings.url.empty() ? "redis://127.0.0.1:6379" : settings.url;
    std::string error;
    const auto endpoint = ParseRedisUrl(url, error);
    if (!endpoint) {
        Log(error);
        return 2;
    }
    if (settings.servicePassword.empty()) {
        Log("no password for the Redis user " + settings.serviceUser +
            ": set VAULTS_SERVICE_PASSWORD or ranking_service.password in the settings");
        return 2;
    }

    RankingService::Options options;
    options.endpoint = *endpoint;
    options.user = settings.serviceUser;
    options.password = settings.servicePassword;
    RankingService service(options, Log);

    // Signals are taken by a thread of their own, which raises the stop waker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    Waker stop;
    std::atomic<bool> done{false};
    std::thread signals([&] {
        const timespec tick{0, 200'000'000};
        while (!done) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                stop.Wake();
                return;
            }
        }
    });
    const int code = service.Run(stop);
    done = true;
    signals.join();
    Log("stopped: " + service.Summary());
    return code;
}
