// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/Worker.h"

namespace lumaret {

namespace {

// Only A-Z are lowered, as routers write "Error", "ERROR" or "error".
QString lowerAsciiLetters(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            // Adding 32 maps each upper-case ASCII letter to its lower-case form ('A' is 65, 'a'
            // is 97); every other character, accented letters included, is left as it is.
            c = QChar(c.unicode() + 32);
        }
    }
    return text;
}

bool containsLowerError(const QString& text)
{
    return lowerAsciiLetters(text).contains(QStringLiteral("error"));
}

// What a router that hangs up on a wrong password says first ("Login
// incorrect", "Error: access denied").
bool saysLoginRejected(const QString& text)
{
    const QString lowered = lowerAsciiLetters(text);
    // Either word anywhere counts, so "Login incorrect" and "ERROR: access denied" both match.
    return lowered.contains(QStringLiteral("error")) || lowered.contains(QStringLiteral("incorrect"));
}

// Holds references only: the exchange and the client must outlive the call to operator().
class Run {
public:
    Run(Exchange& ex, TelnetClient& client) : ex_(ex), client_(client) {}

    void operator()()
    {
        // A relaxed store is enough here; the release store of true at the end is what makes every
        // output written below visible to a reader that acquires done.
        ex_.done.store(false, std::memory_order_relaxed);
        ex_.retakenAfterCut = false;
        // The one-off flags are saved before the first pass, so a retake can fetch QLN, Hlog and
        // vendor replies again even though the first pass marked them done.
        const bool qlnDone = ex_.qlnDone;
        const bool hlogDone = ex_.hlogDone;
        const bool vendorDone = ex_.vendorDone;
        once();
        // Only a sample (mode 0) is retaken, and only once. Cut replies occur only with fast
        // replies, so setting fastReplies back to true restores the client's setting.
        if (ex_.operationMode == 0 && client_.replyCut()) {
            // What was read may lack its tail: the whole sample again, the
            // one-off replies included, each reply read to its silence. The
            // samples after it wait the grace the client has learned.
            ex_.qlnDone = qlnDone;
            ex_.hlogDone = hlogDone;
            ex_.vendorDone = vendorDone;
            ex_.retakenAfterCut = true;
            client_.fastReplies = false;
            once();
            client_.fastReplies = true;
        }
        ex_.learnedGraceMs = client_.learnedGraceMs();
        // Must stay the last write: whoever waits reads the outputs once it sees done true.
        ex_.done.store(true, std::memory_order_release);
    }

private:
    void once()
    {
        ex_.statsEndedEarly = false;
        client_.loginDelay = ex_.insertDelay;
        client_.loginDelayTime = static_cast<quint16>(ex_.delayTime);
        client_.useCRLF = ex_.isThomson;
        // The Thomson prompts are set only here and are not set back for other routers.
        if (ex_.isThomson) {
            client_.loginPrompt = QStringLiteral("Username");
            client_.passwordPrompt = QStringLiteral("Password");
        }
        client_.promptAfterLogin = ex_.useSpecialLogin ? ex_.specialPrompts[0] : QString();

        ex_.connectResult = client_.connectAndLogin();
        ex_.hostKeyFingerprint = client_.hostKeyFingerprint();
        // The checks run in order. A hang-up after the password that names a rejection wins over
        // everything else. Host-key trouble, an SSH refusal and a refused port follow, and each
        // ends without logout because no session exists.
        if (ex_.connectResult != QStringLiteral("Connected")) {
            if (client_.hungUpAfterPassword() && saysLoginRejected(client_.loginReply())) {
                return end(rcWrongPassword);
            }
            switch (client_.hostKeyState()) {
            case HostKeyState::Changed:
                return endWithoutLogout(rcHostKeyChanged);
            case HostKeyState::Unknown:
                return endWithoutLogout(rcHostKeyUnknown);
            default:
                break;
            }
            if (client_.sshLoginRefused()) {
                return endWithoutLogout(rcWrongPassword);
            }
            return endWithoutLogout(client_.connectionRefused() ? rcConnectionRefused : rcNoResponse);
        }
        // "Connected" was returned but the client reports no session: the login itself did not
        // finish.
        if (!client_.connected()) {
            return endWithoutLogout(rcLoginFailed);
        }
        // Any "error" in the login text, in any ASCII case, is taken as a wrong password; this run
        // does log out.
        if (containsLowerError(client_.loginReply())) {
            return end(rcWrongPassword);
        }
        // Thomson routers skip the special-login script and the second stage altogether.
        if (!ex_.isThomson && !extraLoginSteps()) {
            return;
        }
        // Mode 1 types the configure command, keeps its reply in loginResponse and ends; no sample
        // is taken.
        if (ex_.operationMode == 1) {
            const auto r = client_.runCommand(ex_.configureCommand);
            if (!r.ok) {
                return end(rcTweakFailed);
            }
            ex_.loginResponse = r.value;
            return end(rcOk);
        }
        if (ex_.family != RouterFamily::Broadcom) {
            return familySample();
        }
        sample();
    }

    void end(int code)
    {
        ex_.resultCode = code;
        client_.logout();
        ex_.replyEndedBySilence = client_.replyEndedBySilence();
    }

    // For paths with no session to close; it records the same silence flag as end().
    void endWithoutLogout(int code)
    {
        ex_.resultCode = code;
        ex_.replyEndedBySilence = client_.replyEndedBySilence();
    }

    // False when the run has ended.
    bool extraLoginSteps()
    {
        if (ex_.useSpecialLogin) {
            // n is the script's step number, 3 to 10. Step n sends specialResponses[n-3] and waits
            // for specialPrompts[n-2]: step 3 sends response 0 and waits for prompt 1. Step 10 has
            // no next prompt, and an empty response ends the script.
            for (int n = 3; n <= 10; ++n) {
                const QString& response = ex_.specialResponses[static_cast<size_t>(n - 3)];
                if (response.isEmpty()) {
                    break;
                }
                const QString next = n < 10 ? ex_.specialPrompts[static_cast<size_t>(n + 1 - 3)] : QString();
                const auto r = client_.runLoginStep(response, next);
                if (!r.ok) {
                    ex_.responseError = QStringLiteral("Error during response number ") + QString::number(n);
                    end(rcSpecialLoginFailed);
                    return false;
                }
                ex_.loginResponse = r.value;
                // After the first login, a step past maxResponseNo is still sent but ends the
                // script. With maxResponseNo 5, step 6 runs, and previousResponse keeps step 5's
                // reply.
                if (n > ex_.maxResponseNo && !ex_.firstLogin) {
                    break;
                }
                ex_.previousResponse = ex_.loginResponse;
            }
            ex_.firstLogin = false;
            // The last reply must show a root shell's '#'.
            if (!ex_.loginResponse.contains(QLatin1Char('#'))) {
                end(rcLoginFailed);
                return false;
            }
        } else if (ex_.useSecondStage) {
            const auto r = client_.runLoginStep(ex_.shellCommand);
            if (!r.ok) {
                end(rcSecondStageFailed);
                return false;
            }
            ex_.loginResponse = r.value;
            if (!ex_.loginResponse.contains(QLatin1Char('#'))) {
                end(rcSecondStageFailed);
                return false;
            }
        }
        return true;
    }

    // Runs one command; false (run ended with failCode) when it failed.
    bool fetch(const QString& command, QString& into, int failCode)
    {
        const auto r = client_.runCommand(command);
        // A cut reply fails even when the command succeeded, and `into` is left untouched then.
        if (!r.ok || client_.replyCut()) {
            // A cut reply: the run is taken again, so the rest need not wait.
            end(failCode);
            return false;
        }
        into = r.value;
        return true;
    }

    // A family read into a LineReading: its commands in order, the first
    // saying whether the line is up. The replies are kept whole for the
    // views; the statistics view shows them all.
    void familySample()
    {
        ex_.familyReplies.clear();
        ex_.statsOutput.clear();
        // A copy, because the fallback below may replace the whole list.
        QStringList commands = ex_.familyCommands;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            FamilyReply reply{commands[i], {}};
            if (!fetch(reply.command, reply.text, rcNoStats)) {
                return;
            }
            if (i == 0) {
                std::optional<bool> up = readFamilyReplies(ex_.family, {reply}).showtime;
                const QString fallback = familyFallbackCommand(ex_.family);
                if (!up && !fallback.isEmpty()) {
                    // Not understood: older firmware's own way, and only that.
                    reply.command = fallback;
                    if (!fetch(reply.command, reply.text, rcNoStats)) {
                        return;
                    }
                    up = readFamilyReplies(ex_.family, {reply}).showtime;
                    // A one-entry list makes the loop stop after this reply: the fallback replaces
                    // the family's other commands.
                    commands = QStringList{fallback};
                }
                // No answer from either command gives rcNoStats; a line known to be down gives
                // rcNoShowtime. statsOutput then holds only this reply.
                if (!up || !*up) {
                    ex_.statsOutput = reply.text;
                    return end(up ? rcNoShowtime : rcNoStats);
                }
            }
            ex_.statsOutput += reply.text;
            ex_.familyReplies.push_back(std::move(reply));
        }
        end(rcOk);
    }

    void sample()
    {
        if (!fetch(ex_.statsCommand, ex_.statsOutput, rcNoStats)) {
            return;
        }
        // Read before the next command, which would overwrite it.
        const bool atPrompt = client_.lastReplyEndedAtPrompt();
        // A reply under 100 characters has no statistics; statsEndedEarly records whether it
        // stopped at a prompt rather than by silence.
        if (ex_.statsOutput.size() < 100) {
            ex_.statsEndedEarly = atPrompt;
            return end(rcNoStats);
        }
        if (!ex_.isThomson && !ex_.statsOutput.contains(QStringLiteral("Showtime"))) {
            ex_.statsEndedEarly = atPrompt;
            return end(rcNoShowtime);
        }
        if (ex_.wantBits && !fetch(ex_.bitsCommand, ex_.bitsOutput, rcNoBits)) {
            return;
        }
        // Thomson samples stop after the bit table; the commands below are never sent to them.
        if (ex_.isThomson) {
            return end(rcOk);
        }
        if (ex_.wantSNR && !fetch(ex_.snrCommand, ex_.snrOutput, rcNoSNR)) {
            return;
        }
        // QLN, Hlog and vendor replies are fetched once per run of samples: their flags stay set
        // in the exchange, and only a retake restores them.
        if (ex_.wantQLN && !ex_.qlnDone) {
            if (!fetch(ex_.qlnCommand, ex_.qlnOutput, rcNoQLN)) {
                return;
            }
            ex_.qlnDone = true;
        }
        if (ex_.wantHlog && !ex_.hlogDone) {
            if (!fetch(ex_.hlogCommand, ex_.hlogOutput, rcNoHlog)) {
                return;
            }
            ex_.hlogDone = true;
        }
        // Band parameters are fetched when the line type is unknown (-1), or for type 2 when
        // per-band statistics are wanted or the band plan is not yet known.
        if (ex_.lineType == -1 || (ex_.lineType == 2 && (ex_.wantStatsPerBand || !ex_.bandPlanKnown))) {
            if (!fetch(ex_.pbParamsCommand, ex_.pbParamsOutput, rcNoPbParams)) {
                return;
            }
        }
        if (!ex_.vendorDone) {
            if (!fetch(ex_.vendorCommand, ex_.vendorOutput, rcNoVendor)) {
                return;
            }
            ex_.vendorDone = true;
        }
        if (!fetch(ex_.uptimeCommand, ex_.uptimeOutput, rcNoUptime)) {
            return;
        }
        end(rcOk);
    }

    Exchange& ex_;
    TelnetClient& client_;
};

} // namespace

void runWorker(Exchange& ex, TelnetClient& client)
{
    Run run(ex, client);
    run();
}

WorkerLauncher::~WorkerLauncher()
{
    // Joining on destruction means the launcher never destroys a thread that is still joinable.
    join();
}

void WorkerLauncher::join()
{
    // The check makes join safe to call twice or before any start.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerLauncher::start(Exchange& ex, TelnetClient& client)
{
    // Assigning a new thread to a joinable std::thread would call std::terminate, so the previous
    // one is joined first.
    join();
    // The port is written here, on the starting thread, before the worker exists.
    client.targetPort = ex.useSpecialLogin ? ex.specialPort : ex.loginPort;
    // Cleared before the thread starts, so a waiter cannot see the previous run's true.
    ex.done.store(false, std::memory_order_release);
    // The handler is copied now, so a later setFinishedHandler leaves a running worker's handler
    // as it was. ex and client are captured by reference and must outlive the thread.
    thread_ = std::thread([&ex, &client, finished = finished_] {
        runWorker(ex, client);
        if (finished) {
            finished();
        }
    });
}

} // namespace lumaret
