// vendrix-server: the backend of the Vendrix office client.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "auth.h"
#include "backup.h"
#include "db.h"
#include "db_copy.h"
#include "demo.h"
#include "logger.h"
#include "options.h"
#include "record_log.h"
#include "seed.h"
#include "server.h"

namespace {

using namespace vx;

// Every descriptor the system allows: each connection takes one.
std::int64_t raiseDescriptorLimit()
{
    rlimit r {};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return 1024;
    if (r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    return r.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<std::int64_t>(r.rlim_cur);
}

// The password of a PostgreSQL address ("postgresql://USER:PASSWORD@..."):
// where it starts and how long it is, or a length of 0.
std::pair<char *, std::size_t> addressPassword(char *address)
{
    char *start = std::strstr(address, "://");
    if (!start)
        return {nullptr, 0};
    start += 3;
    char *at = std::strchr(start, '@');
    char *slash = std::strchr(start, '/');
    char *colon = std::strchr(start, ':');
    if (!at || (slash && slash < at) || !colon || colon > at)
        return {nullptr, 0};
    return {colon + 1, static_cast<std::size_t>(at - colon - 1)};
}

// A password given as NAME:PASSWORD, or in a --db address, is visible to
// everyone in the process list; it is blanked in the arguments at once
// (a --db address with a password is then refused, or --add-user goes on),
// and the user warned.
void hidePasswordArguments(int argc, char **argv)
{
    bool warned = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            const auto [password, length] = addressPassword(argv[i + 1]);
            if (length > 0)
                std::memset(password, 'x', length);
            continue;
        }
        if (std::strcmp(argv[i], "--add-user") != 0)
            continue;
        char *colon = std::strchr(argv[i + 1], ':');
        if (!colon)
            continue;
        std::memset(colon + 1, 'x', std::strlen(colon + 1));
        if (!warned)
            std::fprintf(stderr,
                "vendrix-server: a password on the command line can be seen by other users; give --add-user the "
                "name only and the password on standard input or with --password-file\n");
        warned = true;
    }
}

// Passwords of the users given without one: the lines of --password-file,
// or else lines of standard input, in the order of the --add-user options.
bool readPasswords(Options &options, std::string &error)
{
    std::ifstream file;
    if (!options.passwordFile.empty()) {
        file.open(options.passwordFile);
        if (!file) {
            error = "cannot read --password-file " + options.passwordFile;
            return false;
        }
    }
    std::istream &in = options.passwordFile.empty() ? std::cin : file;
    for (auto &user : options.addUsers) {
        if (user.password)
            continue;
        std::string line;
        if (!std::getline(in, line)) {
            error = "no password for --add-user " + user.name + " on "
                + (options.passwordFile.empty() ? std::string("standard input") : options.passwordFile);
            return false;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        user.password = line;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    // A file size limit makes writes fail (503 with a reason, or a backup
    // that reports it) instead of killing the server.
    signal(SIGXFSZ, SIG_IGN);
    const auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    hidePasswordArguments(argc, argv);
    if (!parsed.options) {
        if (parsed.error.empty()) {
            std::cout << usage();
            return 0;
        }
        std::cerr << "vendrix-server: " << parsed.error << "\n\n" << usage();
        return 2;
    }
    Options options = *parsed.options;
    Logger::setFormat(options.logFormat == "json" ? LogFormat::Json : LogFormat::Text);
    if (!options.dbFile.empty()) {
        std::ifstream file(options.dbFile);
        std::string line;
        if (!file || !std::getline(file, line)) {
            std::cerr << "vendrix-server: cannot read the database address from --db-file " << options.dbFile
                      << std::endl;
            return 2;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        options.dbPath = line;
        if (options.dbPath.empty() || (!options.copyFrom.empty() && !isPostgresTarget(options.dbPath))) {
            std::cerr << "vendrix-server: --db-file " << options.dbFile
                      << " must hold the database address on its first line"
                      << (options.copyFrom.empty() ? "" : " (a postgresql:// address for --copy-from)") << std::endl;
            return 2;
        }
    }
    if (!options.backupPath.empty()) {
        if (isPostgresTarget(options.dbPath)) {
            Logger::error("--backup copies an SQLite database; a PostgreSQL database is backed up with pg_dump "
                          "(see the manual)");
            return 2;
        }
        try {
            const BackupResult b = backupDatabase(options.dbPath, options.backupPath, options.backupKeep);
            Logger::info("backup of " + options.dbPath + " written to " + b.file,
                {{"records", b.records}, {"tables", b.tables}, {"bytes", b.bytes}, {"check", "integrity ok"},
                    {"seconds", std::round(b.seconds * 100) / 100}, {"removed_backups", b.removed.size()}});
            for (const auto &name : b.removed)
                Logger::info("removed the older backup " + name);
            return 0;
        } catch (const std::exception &e) {
            Logger::error("backup of " + options.dbPath + " failed; nothing was written under " + options.backupPath,
                {{"cause", e.what()}});
            return 1;
        }
    }

    DbSettings dbSettings;
    dbSettings.cacheKiB = options.dbCacheMiB * 1024;
    dbSettings.addressIsPrivate = !options.dbFile.empty();

    const std::int64_t descriptors = raiseDescriptorLimit();
    const std::int64_t reserve = 64 + options.workers * 4;
    if (options.maxConnections > descriptors - reserve) {
        options.maxConnections = std::max<std::int64_t>(16, descriptors - reserve);
        Logger::warning("only " + std::to_string(descriptors) + " file descriptors; at most "
            + std::to_string(options.maxConnections) + " connections");
    }
    std::string error;
    if (!readPasswords(options, error)) {
        Logger::error(error);
        return 2;
    }

    if (!options.copyFrom.empty()) {
        // Opening a missing file would create an empty database and copy
        // nothing, reported as success.
        if (::access(options.copyFrom.c_str(), R_OK | W_OK) != 0) {
            Logger::error("cannot copy " + options.copyFrom + ": " + std::strerror(errno));
            return 1;
        }
        try {
            Db from(options.copyFrom);
            Db to(options.dbPath, dbSettings);
            const auto started = std::chrono::steady_clock::now();
            const CopyResult copied = copyDatabase(from, to);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            char text[128];
            std::snprintf(text, sizeof text, "copied %lld records of %lld tables", static_cast<long long>(copied.rows),
                static_cast<long long>(copied.tables));
            Logger::info(text + (" from " + options.copyFrom), {{"seconds", std::round(took.count() * 100) / 100}});
            return 0;
        } catch (const std::exception &e) {
            Logger::error("copy failed, nothing was copied", {{"cause", e.what()}});
            return 1;
        }
    }

    // A start that fails takes a database it has just created with it.
    const bool postgres = isPostgresTarget(options.dbPath);
    const bool created = !postgres && prepareDatabaseFile(options.dbPath);
    bool serving = false;
    try {
        WriteGate gate;
        {
            DbSettings settings = dbSettings;
            settings.writeGate = &gate;
            Db db(options.dbPath, settings);
            for (const auto &user : options.addUsers) {
                Transaction tx(db);
                setUser(db, user.name, *user.password, user.name, "");
                tx.commit();
            }
            if (options.demo)
                seedDemo(db);
            if (options.seedCustomers > 0 || options.seedOrders > 0) {
                const auto started = std::chrono::steady_clock::now();
                const SeedResult seeded = seedDatabase(db,
                    SeedRequest {options.seedCustomers, options.seedOrders, static_cast<std::uint64_t>(options.seed)});
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
                char text[160];
                if (seeded.seeded)
                    std::snprintf(text, sizeof text,
                        "seeded %lld customers (%lld business) and %lld orders in %.2f s (seed %lld)",
                        static_cast<long long>(seeded.customers), static_cast<long long>(seeded.businessCustomers),
                        static_cast<long long>(seeded.orders), took.count(), static_cast<long long>(options.seed));
                else
                    std::snprintf(text, sizeof text, "seed %lld was applied to this database before; nothing added",
                        static_cast<long long>(options.seed));
                Logger::info(text);
            }
        }

        std::unique_ptr<RecordLog> record;
        if (!options.recordPath.empty())
            record = std::make_unique<RecordLog>(
                options.recordPath, options.recordCredentials, options.recordMaxMiB * 1024 * 1024);

        Server server(options, record.get(), gate);
        const int port = server.bind();
        serving = true;
        // The port comes first and alone on its line: scripts and tests wait
        // for it to know where to connect.
        std::printf("%d\n", port);
        if (options.demo)
            std::printf("demo login: user \"%s\" password \"%s\"\n", kDemoUser, kDemoPassword);
        std::printf("vendrix-server listening on %s://%s:%d\n", options.tlsCert.empty() ? "http" : "https",
            options.host.c_str(), port);
        if (server.metricsPort() > 0)
            std::printf("vendrix-server metrics on http://%s:%d/metrics\n",
                options.metricsHost.find(':') == std::string::npos ? options.metricsHost.c_str()
                                                                   : ("[" + options.metricsHost + "]").c_str(),
                server.metricsPort());
        std::fflush(stdout);
        Logger::info("links point to " + server.publicUrl());

        server.run();
        Logger::info("stopped");
    } catch (const std::exception &e) {
        Logger::error(e.what());
        if (created && !serving)
            removeDatabaseFiles(options.dbPath);
        return 1;
    }
    return 0;
}
