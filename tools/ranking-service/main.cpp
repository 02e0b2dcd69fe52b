// vaults-ranking: the service side of the online ranking.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RankingService.h"
#include "platform/net/LogText.h"
#include "platform/net/MessagingSettings.h"
#include "platform/net/RedisLink.h"

namespace {

using namespace vaults;

// Turns the command line, environment and settings into the options of one RankingService, then
// runs it until SIGINT or SIGTERM arrives or the service returns by itself. Arguments are read
// first, because the settings path may be among them and the other values fill in or override what
// the settings hold. A problem in the arguments, URL, password or counts ends the process with 2
// before the service is built. Once it runs, a signal thread and the main thread share a stop
// waker and a done flag, and the exit code is the one Run returns.
constexpr const char* kUsage =
    "usage: vaults-ranking [--redis rediss://HOST[:PORT]] [--settings FILE] [--consumer NAME]\n"
    "                      [--max-names N] [--max-receipts N] [--claim-after-ms MS]\n"
    "\n"
    "Reads the best scores and announcements the games append to the stream vaults:inbox:my_channel,\n"
    "as one consumer of the group vaults-ranking, keeps the best score of the best N players in\n"
    "Redis and publishes the ten best on my_channel.\n"
    "\n"
    "  --redis URL          the Redis server (else VAULTS_MESSAGING_URL, else messaging.url of the\n"
    "                       settings, else rediss://127.0.0.1:6379); rediss:// is TLS, redis:// plain\n"
    "                       text, allowed to a loopback address with VAULTS_PLAINTEXT=1 or\n"
    "                       messaging.plaintext only\n"
    "  --settings FILE      a settings.json (else $VAULTS_SETTINGS)\n"
    "  --consumer NAME      this instance's name in the group (default: the host name); give each\n"
    "                       instance on one machine its own, and keep it across restarts\n"
    "  --max-names N        players kept (else ranking_service.max_names of the settings, else\n"
    "                       VAULTS_RANKING_MAX_NAMES, else 100000)\n"
    "  --max-receipts N     receipts kept for the games to find (default 100000; none is kept\n"
    "                       longer than 10 minutes)\n"
    "  --claim-after-ms MS  take over entries another instance read and left unacknowledged for\n"
    "                       this long (default 30000)\n"
    "\n"
    "The password of the Redis user comes from VAULTS_SERVICE_PASSWORD or ranking_service.password\n"
    "of the settings, the user from VAULTS_SERVICE_USER or ranking_service.user (default\n"
    "vaults-ranking). It is never accepted on the command line, where other users could read it.\n"
    "TLS: the server's certificate is checked against VAULTS_TLS_CA_FILE or messaging.ca_file (else\n"
    "the system's CAs) and must name the URL's host (or VAULTS_TLS_SERVER_NAME, messaging.server_name);\n"
    "a client certificate comes from VAULTS_SERVICE_CERT_FILE and VAULTS_SERVICE_KEY_FILE or\n"
    "ranking_service.cert_file and key_file (else messaging's).\n";

// A whole number from 1 up.
std::optional<std::size_t> Count(const std::string& text) {
    // The digit check comes before stoull, which would accept a leading minus and wrap it round to
    // a huge number. Twelve digits at most keep the value far below the 64-bit limit, so stoull
    // cannot throw: "007" gives 7, while "-5", "5s" and any 13-digit text give nullopt.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::size_t v = std::stoull(text);
    if (v == 0) return std::nullopt;
    return v;
}

// Lines may carry outside text (a server's error): escaped, so the terminal shows only text.
void Log(std::string_view raw) {
    const std::string line = LogText::Escape(raw, 4096);
    // The text goes in as an argument, not as the format, so a percent sign in a server's message
    // is printed as it is.
    std::fprintf(stderr, "vaults-ranking: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string url, settingsFile, consumer, maxNames, maxReceipts, claimAfter;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Points at the string the option fills, or is null for an unknown option. A repeated
        // option overwrites its earlier value.
        std::string* value = a == "--redis"            ? &url
                             : a == "--settings"       ? &settingsFile
                             : a == "--consumer"       ? &consumer
                             : a == "--max-names"      ? &maxNames
                             : a == "--max-receipts"   ? &maxReceipts
                             : a == "--claim-after-ms" ? &claimAfter
                                                       : nullptr;
        // An option in last place has no value to take, so it falls through to the same error as
        // an unknown one.
        if (value && i + 1 < args.size()) {
            *value = args[++i];
            continue;
        }
        std::fprintf(stderr, "vaults-ranking: unknown or incomplete argument %s\n\n%s", a.c_str(), kUsage);
        return 2;
    }

    // Lets --settings stand in for VAULTS_SETTINGS while every other name still comes from the
    // real environment. The pointer returned for it belongs to settingsFile, which must stay
    // unchanged while that pointer is in use.
    const auto env = [&settingsFile](const char* name) -> const char* {
        if (std::strcmp(name, "VAULTS_SETTINGS") == 0 && !settingsFile.empty()) return settingsFile.c_str();
        return std::getenv(name);
    };
    MessagingSettings settings = MessagingSettings::Load("", env);
    for (const auto& p : settings.problems) Log(p);
    // An empty --redis value counts as not given, so the settings' URL is tried next and the
    // loopback TLS address last.
    if (url.empty()) url = settings.url.empty() ? "rediss://127.0.0.1:6379" : settings.url;
    std::string error;
    const auto endpoint = ParseRedisUrl(url, settings.plaintext, error);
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
    options.tls = settings.serviceTls;
    options.user = settings.serviceUser;
    options.password = settings.servicePassword;
    options.consumer = consumer;
    options.maxNames = settings.maxNames;
    // The settings' value is already in place, so the option replaces it only when given:
    // --max-names 500 wins over any configured number.
    if (!maxNames.empty()) {
        const auto n = Count(maxNames);
        if (!n) {
            Log("--max-names wants a whole number from 1 up");
            return 2;
        }
        options.maxNames = *n;
    }
    if (!maxReceipts.empty()) {
        const auto n = Count(maxReceipts);
        if (!n) {
            Log("--max-receipts wants a whole number from 1 up");
            return 2;
        }
        options.maxReceipts = *n;
    }
    if (!claimAfter.empty()) {
        const auto n = Count(claimAfter);
        if (!n) {
            Log("--claim-after-ms wants a whole number from 1 up");
            return 2;
        }
        // The count is taken as milliseconds, so 30000 means half a minute; the largest value
        // Count lets through still fits.
        options.claimAfter = std::chrono::milliseconds(*n);
    }
    RankingService service(options, Log);

    // Signals are taken by a thread of their own, which raises the stop waker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the threads start, since a new thread inherits its creator's mask. With
    // either signal unblocked in some thread, its default action could end the process before
    // sigtimedwait took it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    Waker stop;
    std::atomic<bool> done{false};
    std::thread signals([&] {
        const timespec tick{0, 200'000'000};
        while (!done) {
            // A timeout returns -1, so the loop looks at done again at least about every 200 ms; a
            // signal number is positive and wakes the service.
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                stop.Wake();
                return;
            }
        }
    });
    const int code = service.Run(stop);
    // Set before the join: when Run returns without a signal, this flag is the only thing that
    // ends the thread's loop. The join also has to happen while stop, done and stopSignals, which
    // the thread uses by reference, still exist.
    done = true;
    signals.join();
    Log("stopped: " + service.Summary());
    return code;
}
