// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program as a whole process, against routersim answering at
// once: start to exit of a one-sample run (target <= 0.09 s), and the peak
// resident memory of a 100-sample recording. Both are also given as a ratio
// to a bare Qt program that builds its application object on the offscreen
// platform and exits, measured in the same run, so the figures say how much
// the program adds to what any Qt program costs on this machine.

#include "BenchSupport.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <vector>

using namespace lumaret::bench;
using lumaret::test::RouterSim;

namespace {

constexpr const char* kBare = "--bare";

// The same environment for the program and the floor: offscreen, no keyring,
// and a runtime folder of our own so neither warns about a missing one.
QProcessEnvironment childEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMARET_NO_KEYRING"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

struct Run {
    double seconds = -1;
    int exitCode = -1;
    QByteArray err;
};

Run timeOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "did not end in time";
        return r;
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = p.readAllStandardError();
    return r;
}

struct Peak {
    long maxRssKiB = -1;
    int exitCode = -1;
    double seconds = -1;
};

// wait4 hands back the peak of this one child, whatever else we started
// before; QProcess reaps its children itself, so the child is spawned here.
Peak peakRss(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString& a : args) {
        argStore.push_back(a.toStdString());
    }
    std::vector<std::string> envStore;
    for (const QString& e : env.toStringList()) {
        envStore.push_back(e.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& s : argStore) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& s : envStore) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    // The program's own report goes nowhere; only its cost is of interest.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Peak peak;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return peak;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return peak;
    }
    peak.seconds = t.nsecsElapsed() / 1e9;
    peak.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    peak.maxRssKiB = usage.ru_maxrss; // kibibytes on Linux
    return peak;
}

bool writeIni(const QString& dir, const QString& port)
{
    QFile ini(dir + QStringLiteral("/lumaret.ini"));
    if (!ini.open(QIODevice::WriteOnly)) {
        return false;
    }
    ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                             "TelnetPort=%1\n[stats]\nCommandindex=6\n[misc]\nCheck updates=0\n")
                  .arg(port)
                  .toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == kBare) {
        QGuiApplication app(argc, argv);
        return exitAfterFirstTurn(app);
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString lumaret = lumaretProgram();
    QTemporaryDir work;
    const QString runtimeDir = work.filePath(QStringLiteral("runtime"));
    const QString configDir = work.filePath(QStringLiteral("config"));
    if (!work.isValid() || !QDir().mkpath(runtimeDir) || !QDir().mkpath(configDir)) {
        std::fprintf(stderr, "cannot make the work folders\n");
        return 1;
    }
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QProcessEnvironment env = childEnvironment(runtimeDir);

    RouterSim router({});
    if (router.port().isEmpty()) {
        std::fprintf(stderr, "routersim did not start (%s)\n", LUMARET_ROUTERSIM_PATH);
        return 1;
    }
    if (!writeIni(configDir, router.port())) {
        std::fprintf(stderr, "cannot write the settings file\n");
        return 1;
    }

    // One sample, start to exit. The warm-up also makes the recording store,
    // so the measured runs open an existing one, as a scheduled run would.
    const QStringList oneSample = {QStringLiteral("--headless"), QStringLiteral("--samples"),
                                   QStringLiteral("1"), QStringLiteral("--config-dir"), configDir};
    const QStringList bareArgs = {QString::fromLatin1(kBare)};
    constexpr int kRuns = 9;
    auto failed = [](const char* what, const Run& r) {
        std::fprintf(stderr, "%s failed: exit %d, %s\n", what, r.exitCode, r.err.constData());
        return 1;
    };
    for (const auto& [program, args, what] : {std::tuple{self, bareArgs, "bare Qt program"},
                                              std::tuple{lumaret, oneSample, "headless one-sample run"}}) {
        const Run r = timeOnce(program, args, env);
        if (r.exitCode != 0) {
            return failed(what, r);
        }
    }
    const qsizetype statsBefore = router.commands().count(QStringLiteral("xdslctl info --stats"));
    std::vector<double> bare;
    std::vector<double> ours;
    for (int i = 0; i < kRuns; ++i) {
        const Run b = timeOnce(self, bareArgs, env);
        if (b.exitCode != 0) {
            return failed("bare Qt program", b);
        }
        bare.push_back(b.seconds);
        const Run o = timeOnce(lumaret, oneSample, env);
        if (o.exitCode != 0) {
            return failed("headless one-sample run", o);
        }
        ours.push_back(o.seconds);
    }
    const qsizetype statsTaken =
        router.commands().count(QStringLiteral("xdslctl info --stats")) - statsBefore;
    if (statsTaken != kRuns) {
        std::fprintf(stderr, "the one-sample runs asked for %lld stats, not %d\n",
                     static_cast<long long>(statsTaken), kRuns);
        return 1;
    }
    const double b = median(bare);
    const double o = median(ours);
    std::printf("headless one-sample run, start to exit (median of %d): %.3f s, bare Qt program %.3f s, "
                "ratio %.2f\n",
                kRuns, o, b, o / b);
    std::printf("target: <= 0.09 s whole process\n");
    std::fflush(stdout);

    // A 100-sample recording at the shortest interval the program takes.
    constexpr int kSamples = 100;
    const QStringList recording = {QStringLiteral("--headless"),
                                   QStringLiteral("--samples"),
                                   QString::number(kSamples),
                                   QStringLiteral("--test-interval-seconds"),
                                   QStringLiteral("1"),
                                   QStringLiteral("--config-dir"),
                                   configDir};
    const Peak bareRss = peakRss(self, bareArgs, env);
    const qsizetype statsBeforeRecording = router.commands().count(QStringLiteral("xdslctl info --stats"));
    const Peak ourRss = peakRss(lumaret, recording, env);
    const qsizetype recorded =
        router.commands().count(QStringLiteral("xdslctl info --stats")) - statsBeforeRecording;
    if (bareRss.exitCode != 0 || ourRss.exitCode != 0) {
        std::fprintf(stderr, "peak memory run failed: bare exit %d, lumaret exit %d\n", bareRss.exitCode,
                     ourRss.exitCode);
        return 1;
    }
    if (recorded != kSamples) {
        std::fprintf(stderr, "the recording asked for %lld stats, not %d\n", static_cast<long long>(recorded),
                     kSamples);
        return 1;
    }
    std::printf("headless recording of %d samples, 1 s apart (%.1f s): peak RSS %.1f MiB, bare Qt program "
                "%.1f MiB, ratio %.2f\n",
                kSamples, ourRss.seconds, ourRss.maxRssKiB / 1024.0, bareRss.maxRssKiB / 1024.0,
                static_cast<double>(ourRss.maxRssKiB) / bareRss.maxRssKiB);
    return 0;
}
