// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the UI thread and the worker share. The UI thread writes the inputs
// before it starts a worker and reads the outputs only after it has seen
// `done` true; the worker writes `done` last (release/acquire), so nothing
// else needs a lock.

#include "parsing/RouterFamily.h"

#include <QString>
#include <array>
#include <atomic>
#include <vector>

namespace lumaret {

// Worker and cycle result codes; each has its event-log message.
enum ResultCode : int {
    rcOk = 0,
    rcBusy = 1,
    rcNoShowtime = 2,
    rcNoResponse = 3,
    rcLoginFailed = 4,
    rcSecondStageFailed = 5,
    rcNoData = 7,
    rcNoStats = 8,
    rcNoBits = 9,
    rcNoSNR = 11,
    rcNoQLN = 12,
    rcNoHlog = 13,
    rcNoPbParams = 14,
    rcNoVendor = 15,
    rcNoUptime = 16,
    rcTweakFailed = 19,
    rcWrongPassword = 25,
    rcLoginException = 32,
    rcSpecialLoginFailed = 36,
    // Beyond the fixed table: its event text is the program's own.
    rcConnectionRefused = 150,
    // SSH: the router's host key differs from the one known, or is new and
    // was not accepted; nothing was sent to it.
    rcHostKeyChanged = 155,
    rcHostKeyUnknown = 156,
};

// The worker's results after which the stats reply was whole enough to
// parse: a good sample, or one that lacked only something beyond the stats.
inline bool statsUsable(int code)
{
    switch (code) {
    case rcOk:
    case rcNoBits:
    case rcNoSNR:
    case rcNoQLN:
    case rcNoHlog:
    case rcNoPbParams:
    case rcNoVendor:
    case rcNoUptime:
        return true;
    default:
        return false;
    }
}

struct Exchange {
    // Inputs.
    int operationMode = 0; // 0 = take a sample, 1 = run configureCommand
    QString statsCommand, bitsCommand, snrCommand, qlnCommand, hlogCommand, pbParamsCommand,
        vendorCommand, uptimeCommand, configureCommand, shellCommand;
    QString loginPort = QStringLiteral("23");
    QString specialPort = QStringLiteral("23");
    std::array<QString, 8> specialResponses; // responses 3..10
    // Prompts 3..10 of the special login: prompt n is what the router shows
    // before response n, so it ends the reply to response n - 1.
    std::array<QString, 8> specialPrompts;
    bool useSpecialLogin = false;
    bool useSecondStage = false;
    // A family read into a LineReading types these instead of the
    // statistics and per-tone commands; its replies come back in
    // familyReplies, in order.
    RouterFamily family = RouterFamily::Broadcom;
    QStringList familyCommands;
    std::vector<FamilyReply> familyReplies;
    bool isThomson = false;
    bool insertDelay = false;
    int delayTime = 100;
    int maxResponseNo = 10;
    bool firstLogin = true;
    bool wantBits = false, wantSNR = false, wantQLN = false, wantHlog = false;
    bool wantStatsPerBand = false;
    int lineType = -1; // -1 unknown, 0 ADSL/other, 1 ADSL2+, 2 VDSL2
    bool bandPlanKnown = false;

    // Kept by the worker across runs: fetched once per program run.
    bool qlnDone = false;
    bool hlogDone = false;
    bool vendorDone = false;

    // Outputs.
    int resultCode = 0;
    // SSH: the fingerprint of the router's host key ("SHA256:..."), known
    // or not, from the last connect.
    QString hostKeyFingerprint;
    QString connectResult, loginResponse, previousResponse, responseError;
    QString statsOutput, bitsOutput, snrOutput, qlnOutput, hlogOutput, pbParamsOutput, vendorOutput,
        uptimeOutput;
    // Replies were read up to the prompt, but one ended by silence: this
    // router's prompt was not found. The cycle reacts; the worker never logs.
    bool replyEndedBySilence = false;
    // The stats reply ended at something that looked like the prompt and was
    // too short or lacked its status: a line of the reply may have been taken
    // for the prompt, so the cycle takes the sample again by the silence.
    bool statsEndedEarly = false;
    // A reply went on after what ended it, so the worker took the sample
    // again; every prompt now waits learnedGraceMs of quiet on this router.
    bool retakenAfterCut = false;
    int learnedGraceMs = 0;

    std::atomic<bool> done{true};
};

} // namespace lumaret
